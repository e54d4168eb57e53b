#pragma once
// The panel's main window: start-up (init hook, languages, scale, single
// instance), the router between the controls and the controller, the
// messages of the device link and its workers, pop-up menus, the
// main-volume poll, plug notices, and closing.
#include "app/device_setup.h"
#include "app/routing/main_actions.h"
#include "app/routing/main_router.h"
#include "control/equalizer_manager.h"
#include "platform/qt/settings.h"
#include "ui/window_impl_base.h"
#include "update/force_update_wnd.h"
#include "update/update_fw_wnd.h"
#include "update/update_services.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

namespace kx {

class CLoadingWnd;
class CMenuWnd;
class CMixerWnd;
class DeviceWatcher;
class SingleInstance;

struct MainWndOptions {
    QString settingsPath = DefaultSettingsPath();
    QString lockDir;          // empty: the per-user runtime folder
    bool demo = false;        // simulated amplifier instead of USB
    DemoOptions demoOptions;
    QString markerDir;        // where "debug.ini" is looked for; empty: the current directory
    bool watchDevices = true; // USB: follow plug notices of the hidraw nodes
    int pollPeriodMs = MainVolumePoll::kPeriodMs;
    // Shows a one-button "${tips}" box; replaced by tests.
    std::function<void(QWidget *owner, const QString &text)> showTips;
    // Asks a "${tips}" question with the layout's buttons; only 1 is consent.
    // Replaced by tests.
    std::function<int(QWidget *owner, const QString &text)> askQuestion;
    // Offers two exclusive choices under a "${tips}" text: 1 or 2, 0 when
    // cancelled. Replaced by tests.
    std::function<int(QWidget *owner, const QString &text, const QString &first, const QString &second)> askChoice;
    // A "${tips}" box with three buttons: 1 the first, 0 the second, 2 the
    // third. Replaced by tests.
    std::function<int(QWidget *owner, const QString &text, const std::array<QString, 3> &buttons)> askThree;
    // Starts a new copy of the program after a display change; replaced by tests.
    std::function<bool(const QStringList &arguments)> startProgram;
    // The firmware update's archives, password, tool time-out and file
    // chooser; an empty password is read from the settings.
    UpdateServices update;
    // Wraps the maker of the handles the link opens (the latency benchmark
    // times the wire through it); empty: handles as made.
    std::function<HidDeviceFactory(HidDeviceFactory)> wrapDevice;
};

// Receiver of the notifications of controls inside a container marked
// "mainpage"; it only logs them.
class CMainPage : public INotifyUI {
public:
    void Notify(TNotifyUI &msg) override;
};

class CMainWnd : public WindowImplBase, public MainActions {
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
    EqualizerManager &Controller() { return manager_; }
    DeviceSetup &Device() { return device_; }
    const MainRouter &Router() const { return router_; }
    // The pop-up menu currently open, nullptr when none.
    CMenuWnd *OpenMenu() const { return menu_.get(); }
    // The busy window currently shown, nullptr when none.
    CLoadingWnd *LoadingWindow() const { return loading_; }
    // The update windows while they are open, nullptr otherwise.
    CForceUpdateWnd *ForceUpdateWindow() const { return forceWnd_; }
    CUpdateFwWnd *ManualUpdateWindow() const { return manualWnd_; }
    // The input mixer while it is open, nullptr otherwise.
    CMixerWnd *MixerWindow() const;
    int PollCounter() const { return poll_.counter(); }
    bool PollRunning() const { return pollRunning_; }
    // A main-volume reply arrived: no need to ask again (the count stays).
    void StopVolumePoll();

    void Notify(TNotifyUI &msg) override;

    // --- MainActions: window actions ---
    void MinimiseWindow() override;
    void OpenOutputMenu(int channel) override;
    void OpenOptionMenu() override;
    void OpenSceneMenu() override;
    void OpenMixerDialog() override;
    void OpenAutoEqDialog() override;
    void OpenMemoryWindow() override;
    void OpenAboutWindow() override;
    void OpenFirmwareUpdateWindow() override;
    void FocusControl(const std::string &name) override;
    void ShowChannelDelaySlider(int channel) override;
    void SwitchLanguage(const std::string &name, const std::string &settingsValue) override;
    std::string CurrentLanguage() const override;
    int CurrentBandCount() const override;
    bool EqFreqRowHidden() const override;
    bool EqQRowHidden() const override;
    bool OutputPairBridged(int pair) const override;
    int CurrentOutputRole() const override;

    // --- MainActions: controller operations ---
    void ConnectDevice(bool reportFailure) override;
    void ResetMcuFactoryDefault() override;
    void ToggleAmp() override;
    void ToggleRemOut1() override;
    void ToggleRemOut2() override;
    void ToggleSpkOhm() override;
    void SetMainVolumeSlider() override;
    void SetMainVolumeEdit() override;
    void SetMainVolumeUp(bool up) override;
    void ToggleMainMute(bool on) override;
    void SetAccSlider() override;
    void SetAccEdit() override;
    void SetAccUp(bool up) override;
    void SetCurChannelChange(int channel) override;
    void ShowOutputCurve(int channel, bool shown) override;
    void ToggleChannelMute(int channel, bool on) override;
    void ToggleChannelPhase(int channel, bool on) override;
    void ToggleChannelSynchronize(int channel, bool on) override;
    void SetChVolumeSlider(int channel) override;
    void SetChVolumeEdit(int channel) override;
    void SetChVolumeUp(int channel, bool up) override;
    void SetChDelaySlider(int channel) override;
    void SetChDelayEdit(int channel) override;
    void SetChDelayUp(int channel, bool up) override;
    void SelectOutputFromControl(int channel) override;
    void SetDelayUnit() override;
    void SetSpeakerFocus(int position) override;
    void SetSpeakerDelayEdit(int position) override;
    void SetSpeakerDelayUp(int position, bool up) override;
    void FocusSpeakerDelay(int position) override;
    void StepRoleDelay(bool up) override;
    void SetHpFreqEdit() override;
    void SetLpFreqEdit() override;
    void SetHpFreqUp(bool up) override;
    void SetLpFreqUp(bool up) override;
    void SetHpType() override;
    void SetLpType() override;
    void SetHpSlope() override;
    void SetLpSlope() override;
    void SetEqFreqUp(int band, bool up) override;
    void SetEqQUp(int band, bool up) override;
    void SetEqGainUp(int band, bool up) override;
    void SetEqSlider(int band) override;
    void SetChEqEdit(int band) override;
    void HighlightBand(int band) override;
    void OnEqEnable(int band) override;
    void EqualizerCallback(const CurveEdit &edit) override;
    void RefreshCurve() override;
    void SetOutputEqReset() override;
    void SetOutputBypass() override;
    void SwitchEqMode() override;
    void SetOutputReset() override;
    void SetOutpuLock() override;
    void SetOutputLink() override;
    void ToggleOutputBridge(int channel) override;
    void SetOutputValue(int channel, const std::string &itemName) override;
    void SetInputIn(int input, int output) override;
    void SetInputSource() override;
    void LoadSenceConfigFromDSP() override;
    void SaveSenceConfigToDSP() override;
    void DeleteDSPSenceConfig() override;
    void LoadSenceConfigFromFile() override;
    void SaveSenceConfigToFile() override;
    void LoadWholeConfigFromFile() override;
    void SaveWholeConfigToFile() override;
    void Undo() override;
    void Redo() override;
    void StoreTuning(int slot) override;
    void RecallTuning(int slot) override;

protected:
    void InitWindow() override;
    QWidget *CreateControl(const QString &className, QWidget *parent) override;
    bool HandleCustomMessage(PostedMessage &msg) override;
    void OnClose() override;
    // Our amplifier was plugged in / removed (after the message boxes closed).
    virtual void AmplifierArrived();
    virtual void AmplifierRemoved();

private:
    // main_wnd_messages.cpp
    void OnDeviceChange(PostedMessage &msg);
    void OnMenuClick(PostedMessage &msg);
    void OnPollTick();
    void StartVolumePoll();
    void ShowLoading();
    void CloseLoading();
    // Ends the open "${tips}" dialogs; with `messageBoxes` also closes every
    // message box ("MsgWnd").
    void CloseMessageDialogs(bool messageBoxes);
    void ShowTips(const QString &text);
    // WM_FORCE_UPDATE: the carried firmware is offered (update/forced_update_offer.h).
    void OfferForcedUpdate();
    void WatchDisplayChanges();
    void OnDisplayChange();
    void RestartAfterClose();

    // main_wnd.cpp
    void RegisterDeviceNotifications();
    void RerenderControllerTexts();
    void SetVersionLabels();
    // `prepare` sets the items up before the menu shows.
    void PopupMenu(QWidget *anchor, const QString &layout, bool rightCorner,
                   std::initializer_list<const char *> deviceItems,
                   const std::function<void(CMenuWnd &)> &prepare = {});

    MainWndOptions options_;
    Settings settings_;
    DeviceSetup device_;
    EqualizerManager manager_;
    MainRouter router_{*this};
    MainVolumePoll poll_;
    bool pollRunning_ = false;
    CMainPage mainPage_;
    std::unique_ptr<CMenuWnd> menu_;
    CLoadingWnd *loading_ = nullptr;
    bool firstFrameOut_ = false;           // the window has been painted once
    bool loadingAfterFirstFrame_ = false;  // a busy window waits for that
    QPointer<CForceUpdateWnd> forceWnd_;
    QPointer<CUpdateFwWnd> manualWnd_;
    QPointer<CMixerWnd> mixerWnd_;
    QWidget *lastSender_ = nullptr;  // valid during Notify only
    std::unique_ptr<DeviceWatcher> watcher_;
    std::unique_ptr<SingleInstance> instance_;
    bool secondInstance_ = false;
    bool restartOnClose_ = false;
};

} // namespace kx
