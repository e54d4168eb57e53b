#pragma once
// The panel's main window: start-up part (init hook, languages, scale,
// single instance) and closing. The routing of its controls builds on this.
#include "platform/qt/settings.h"
#include "ui/window_impl_base.h"

#include <functional>
#include <memory>

namespace kx {

class SingleInstance;

struct MainWndOptions {
    QString settingsPath = DefaultSettingsPath();
    QString lockDir;          // empty: the per-user runtime folder
    bool demo = false;        // simulated amplifier instead of USB
    // Shows a one-button "${tips}" box; replaced by tests.
    std::function<void(QWidget *owner, const QString &text)> showTips;
};

class CMainWnd : public WindowImplBase {
    Q_OBJECT
public:
    explicit CMainWnd(MainWndOptions options = {});
    ~CMainWnd() override;

    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    QString GetSkinFile() const override { return QStringLiteral("XML_MAIN"); }

    // Builds, sizes and centres the window (not shown yet).
    [[nodiscard]] bool CreateMainWindow();

    // Switches the interface language and stores `settingsValue` as "lan";
    // picking the language already in use and stored changes nothing.
    void ChangeLanguage(const QString &name, const QString &settingsValue);

    // What a click on the window's close button does (used for SIGINT/SIGTERM).
    void CloseLikeCloseButton();

    bool IsSecondInstance() const { return secondInstance_; }
    int Dpi() const;
    Settings &GetSettings() { return settings_; }

protected:
    void InitWindow() override;
    QWidget *CreateControl(const QString &className, QWidget *parent) override;
    void OnClose() override;

private:
    // Hooks the controller and the connection lifecycle fill in; nothing
    // to do until they exist.
    void InitController() {}
    void StartFirstConnection() {}
    void RegisterDeviceNotifications() {}
    void DisconnectDevice() {}
    void RerenderControllerTexts() {}

    MainWndOptions options_;
    Settings settings_;
    std::unique_ptr<SingleInstance> instance_;
    bool secondInstance_ = false;
};

} // namespace kx
