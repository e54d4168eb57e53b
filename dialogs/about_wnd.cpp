/*
 * Shows the About box. OpenAbout builds it from the "msgwnd" skin and runs it modally. InitWindow
 * fills the firmware label from the handshake identity and shows the version labels. Clicks on
 * buttons whose names start with "web_btn" open the button's translated text, but only when
 * IsWebAddress accepts it as a web address. Every other notification goes to the base window.
 */
#include "dialogs/about_wnd.h"

#include "dialogs/dialog_setup.h"
#include "dialogs/version_labels.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QDesktopServices>

namespace kx {

CAboutWnd::CAboutWnd(QWidget *owner, AmplifierIdentity identity) : WindowImplBase(owner), identity_(identity)
{
    UseDialogFlags(*this);
    // The default opener hands the URL to the desktop and only logs a failure. SetUrlOpener can
    // replace it.
    openUrl_ = [](const QUrl &url) {
        if (!QDesktopServices::openUrl(url))
            KX_LOG("about: the desktop could not open %s\n", qUtf8Printable(url.toString()));
    };
}

bool CAboutWnd::Prepare()
{
    return CreateDialog(*this, parentWidget(), QStringLiteral("msgwnd"));
}

int CAboutWnd::OpenAbout(QWidget *owner, AmplifierIdentity identity)
{
    CAboutWnd about(owner, identity);
    // When the skin cannot be built, nothing is shown and 0 is returned.
    if (!about.Prepare())
        return 0;
    return about.ShowModal();
}

void CAboutWnd::InitWindow()
{
    CPaintManagerUI &pm = GetPaintManager();
    const QString model = QString::fromLatin1(kModelName);
    if (QWidget *fw = pm.FindControl("fw_version")) {
        // Model -1 means no handshake has happened yet, so only the model name and a space are
        // shown.
        if (identity_.model == -1) {
            SetText(fw, model + QLatin1Char(' '));
        } else {
            SetText(fw, QStringLiteral("%1%2 v%3.%4")
                            .arg(model, Tr(QStringLiteral("${version}")))
                            .arg(identity_.mainVersion)
                            .arg(identity_.slaveVersion));
            fw->show();
        }
    }
    ShowVersionLabels(pm);
    if (QWidget *company = pm.FindControl("company_title")) {
        // The company title gets its text but stays hidden.
        company->hide();
        SetText(company, QString::fromLatin1(kMainWindowTitle));
    }
}

bool CAboutWnd::IsWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

void CAboutWnd::Notify(TNotifyUI &msg)
{
    const QString name = ClickedName(msg);
    if (name.startsWith(QLatin1String("web_btn"))) {
        const QString text = Tr(Text(msg.pSender)).trimmed();
        // In StrictMode a malformed text yields an invalid URL, which IsWebAddress then rejects.
        const QUrl url(text, QUrl::StrictMode);
        if (IsWebAddress(url))
            openUrl_(url);
        else
            KX_LOG("about: %s is no web address, not opened\n", qUtf8Printable(text));
        return;
    }
    WindowImplBase::Notify(msg);
}

} // namespace kx
