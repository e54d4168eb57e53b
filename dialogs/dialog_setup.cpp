/*
 * Shared set-up for the panel's modal dialogs: frameless flags at construction, then creation, DPI
 * scaling and centring, plus the click helper that every dialog's Notify uses.
 */
#include "dialogs/dialog_setup.h"

#include "ui/screens.h"
#include "ui/skin_pass.h"

namespace kx {

void UseDialogFlags(WindowImplBase &dialog)
{
    dialog.setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
}

bool CreateDialog(WindowImplBase &dialog, QWidget *owner, const QString &title)
{
    if (!dialog.Create(owner, title))
        return false;
    // An owned dialog takes its owner's DPI; one without an owner takes the display's.
    dialog.GetPaintManager().SetDPI(owner ? WindowDpi(owner) : QueryDisplayScale().dpi);
    dialog.CenterWindow();
    return true;
}

QString ClickedName(const TNotifyUI &msg)
{
    if (msg.sType != QLatin1String(DUI_MSGTYPE_CLICK) || !msg.pSender)
        return {};
    return msg.pSender->objectName();
}

} // namespace kx
