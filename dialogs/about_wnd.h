#pragma once
// The About box: the amplifier's model and firmware, the program's version
// and the firmware version it carries, and a link to the web site.
#include "controls/control_factory.h"
#include "ui/window_impl_base.h"

#include <QUrl>
#include <cstdint>
#include <functional>

namespace kx {

// What the amplifier said of itself in the handshake; model -1 until then.
struct AmplifierIdentity {
    int32_t model = -1;
    int32_t mainVersion = -1;
    int32_t slaveVersion = -1;
};

class CAboutWnd : public WindowImplBase {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl &)>;

    CAboutWnd(QWidget *owner, AmplifierIdentity identity);

    QString GetWindowClassName() const override { return QStringLiteral("AboutWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_ABOUT"); }

    [[nodiscard]] bool Prepare();
    // Replaces the desktop's "open" action (tests).
    void SetUrlOpener(UrlOpener opener) { openUrl_ = std::move(opener); }

    static int OpenAbout(QWidget *owner, AmplifierIdentity identity);

    // Only web addresses open: a button text that is anything else (a
    // file, a command) must never reach the desktop's "open".
    static bool IsWebAddress(const QUrl &url);

    void Notify(TNotifyUI &msg) override;

protected:
    // The panel's own controls (the busy ring, selected-state buttons).
    QWidget *CreateControl(const QString &className, QWidget *parent) override
    {
        return CreateCustomControl(className, parent);
    }
    void InitWindow() override;

private:
    AmplifierIdentity identity_;
    UrlOpener openUrl_;
};

} // namespace kx
