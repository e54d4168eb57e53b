/*
 * Builds the panel's modal message box from the msgwnd layout, fills in the title, text and up to
 * three button labels, and maps button clicks to results. Prepare creates the dialog once per box
 * and can be called again to refill it. The static MessageBox helpers build a box on the stack,
 * prepare it and return ShowModal's result, which is whatever Notify passed to Close.
 */
#include "app/msg_wnd.h"

#include "dialogs/dialog_setup.h"
#include "ui/control_ops.h"

namespace kx {

CMsgWnd::CMsgWnd(QWidget *owner) : WindowImplBase(owner)
{
    UseDialogFlags(*this);
}

void CMsgWnd::Prepare(const QString &title, const QString &text)
{
    // If the layout fails to build, created_ stays false and nothing is filled in. A later Prepare
    // tries again.
    if (!created_) {
        if (!CreateDialog(*this, parentWidget(), QStringLiteral("msgwnd")))
            return;
        created_ = true;
    }
    if (!title.isEmpty())
        SetText(GetPaintManager().FindControl("MessageTitle"), title);
    if (!text.isEmpty())
        SetText(GetPaintManager().FindControl("MessageText"), text);
}

void CMsgWnd::Prepare(const QString &title, const QString &text, const QString buttons[3], int count)
{
    Prepare(title, text);
    CPaintManagerUI &pm = GetPaintManager();
    SetText(pm.FindControl("confirm_btn"), buttons[0]);
    if (QWidget *cancel = pm.FindControl("cancel_btn")) {
        if (count < 2)
            cancel->hide();
        else
            SetText(cancel, buttons[1]);
    }
    if (count >= 3) {
        if (QWidget *third = pm.FindControl("third_btn")) {
            SetText(third, buttons[2]);
            third->show();
        }
        // thirdInUse_ is set for a count of 3 or more even when the layout has no third_btn.
        thirdInUse_ = true;
    }
}

int CMsgWnd::MessageBox(QWidget *owner, const QString &title, const QString &text)
{
    CMsgWnd box(owner);
    box.Prepare(title, text);
    return box.ShowModal();
}

int CMsgWnd::MessageBox(QWidget *owner, const QString &title, const QString &text, const QString buttons[3],
                        int count)
{
    CMsgWnd box(owner);
    box.Prepare(title, text, buttons, count);
    return box.ShowModal();
}

void CMsgWnd::Notify(TNotifyUI &msg)
{
    const QString name = ClickedName(msg);
    if (name == QLatin1String("confirm_btn"))
        Close(1);
    else if (name == QLatin1String("cancel_btn") || name == QLatin1String("closebtn"))
        Close(0);
    else if (name == QLatin1String("third_btn"))
        Close(2);
}

} // namespace kx
