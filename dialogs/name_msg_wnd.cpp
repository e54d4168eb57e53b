/*
 * Asks for a scene name in a modal window and hands back the text. InitWindow finds the field and
 * Prepare fills it. The show and key handlers keep the focus on the field, and Notify ends the run
 * through Confirm or Close. EnterName copies the name out only on result 1.
 */
#include "dialogs/name_msg_wnd.h"

#include "dialogs/dialog_setup.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <QLineEdit>
#include <QTimer>

namespace kx {

CNameMsgWnd::CNameMsgWnd(QWidget *owner) : WindowImplBase(owner)
{
    UseDialogFlags(*this);
}

bool CNameMsgWnd::Prepare(const QString &initial)
{
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("namemsgwnd")))
        return false;
    if (auto *edit = qobject_cast<QLineEdit *>(field_)) {
        // The layout says 7; the limit is the slot's, so it holds whatever the layout says.
        edit->setMaxLength(kMaxChars);
        edit->setText(initial.left(kMaxChars));
    }
    return true;
}

void CNameMsgWnd::InitWindow()
{
    field_ = GetPaintManager().FindControl("name_edt");
    if (!field_)
        KX_LOG("CNameMsgWnd: the layout has no name_edt\n");
}

void CNameMsgWnd::showEvent(QShowEvent *e)
{
    WindowImplBase::showEvent(e);
    // A zero-delay timer sets the focus after the show has finished. Because the field is the
    // timer's context, the call is dropped if the field is gone by then.
    if (field_)
        QTimer::singleShot(0, field_, [f = field_] { f->setFocus(Qt::OtherFocusReason); });
}

void CNameMsgWnd::keyPressEvent(QKeyEvent *e)
{
    // A key the field did not take (it had lost the focus) gives it back.
    if (field_)
        field_->setFocus(Qt::OtherFocusReason);
    WindowImplBase::keyPressEvent(e);
}

void CNameMsgWnd::Confirm()
{
    // The text is cut again on reading, so a longer text in the field still yields at most seven
    // characters. With no field the name is empty.
    name_ = field_ ? Text(field_).left(kMaxChars) : QString();
    Close(1);
}

void CNameMsgWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == QLatin1String(DUI_MSGTYPE_RETURN)) {
        Confirm();
        return;
    }
    const QString name = ClickedName(msg);
    if (name == QLatin1String("confirm_btn"))
        Confirm();
    else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn"))
        Close(0);
    else if (name == QLatin1String("third_btn"))
        Close(2);
}

int CNameMsgWnd::EnterName(QWidget *owner, QString &name)
{
    CNameMsgWnd window(owner);
    if (!window.Prepare(name))
        return 0;
    const int result = window.ShowModal();
    if (result == 1)
        name = window.Name();
    return result;
}

} // namespace kx
