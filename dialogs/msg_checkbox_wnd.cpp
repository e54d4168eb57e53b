/*
 * Asks for one of two choices in a modal panel and returns which was confirmed. Prepare builds the
 * window from its layout and fills in the title, text and choice labels. OpenChoice runs it with
 * ShowModal, and Notify closes it with the code that ShowModal then returns.
 */
#include "dialogs/msg_checkbox_wnd.h"

#include "dialogs/dialog_setup.h"
#include "ui/control_ops.h"

namespace kx {

CMsgCheckBoxWnd::CMsgCheckBoxWnd(QWidget *owner) : WindowImplBase(owner)
{
    UseDialogFlags(*this);
}

bool CMsgCheckBoxWnd::Prepare(const QString &title, const QString &text, const QString &choice0,
                              const QString &choice1)
{
    // When the window cannot be built it is never shown, and OpenChoice returns 0, the same as a
    // cancel.
    if (!CreateDialog(*this, parentWidget(), QStringLiteral("msgcbwnd")))
        return false;
    CPaintManagerUI &pm = GetPaintManager();
    if (!title.isEmpty())
        SetText(pm.FindControl("MessageTitle"), title);
    if (!text.isEmpty())
        SetText(pm.FindControl("MessageText"), text);
    if (!choice0.isEmpty() && !choice1.isEmpty()) {
        SetText(pm.FindControl("check_box_0"), choice0);
        SetText(pm.FindControl("check_box_1"), choice1);
    }
    return true;
}

int CMsgCheckBoxWnd::OpenChoice(QWidget *owner, const QString &title, const QString &text, const QString &choice0,
                                const QString &choice1)
{
    CMsgCheckBoxWnd box(owner);
    if (!box.Prepare(title, text, choice0, choice1))
        return 0;
    return box.ShowModal();
}

void CMsgCheckBoxWnd::Notify(TNotifyUI &msg)
{
    const QString name = ClickedName(msg);
    if (name == QLatin1String("confirm_btn")) {
        CPaintManagerUI &pm = GetPaintManager();
        // The first choice is checked first, so if both options report selected the result is 1.
        if (IsSelected(pm.FindControl("check_box_0")))
            Close(1);
        else if (IsSelected(pm.FindControl("check_box_1")))
            Close(2);
        // Neither chosen: the question stays open.
    } else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn")) {
        Close(0);
    }
}

} // namespace kx
