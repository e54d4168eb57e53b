#pragma once
// The controller behind the main window: owns the live parameter set, the
// ten stored-scene sets and the device link; edits the model from the main
// window's controls, sends every change, keeps the controls in step and
// applies what the amplifier reports.
//
// GUI thread only. Worker threads it starts reach it through messages
// posted to the main window, never by calling into it.
//
// The class is split by concern: each block below has its own source file
// (control/<concern>.cpp) and keeps its state in its own private block.
#include "link/device_link.h"
#include "model/parameter_set.h"
#include "platform/core/message_bus.h"
#include "ui/paint_manager.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace kx {


class EqualizerManager {
public:
    explicit EqualizerManager(LinkOptions linkOptions);
    ~EqualizerManager();
    EqualizerManager(const EqualizerManager &) = delete;
    EqualizerManager &operator=(const EqualizerManager &) = delete;

    // Binds the main window's controls by name (any may be missing) and makes
    // the window the receiver of the link's replies. Called once, from the
    // main window's init hook.
    void Init(CPaintManagerUI *pm, WindowHandle mainWindow);

    ParameterSet &Live() { return live_; }
    const ParameterSet &Live() const { return live_; }
    // Cached set of stored scene 1..10; nullptr outside that range.
    ParameterSet *SceneSet(int scene);
    // Scene 0 is the live set, 1..10 the cached stored scenes.
    ParameterSet *SetForScene(int scene);
    DeviceLink &Link() { return *link_; }
    CPaintManagerUI *PaintManager() const { return pm_; }
    WindowHandle MainWindow() const { return mainWnd_; }

    // === connection: begin (control/connection.cpp) ===
    void ConnectDevice(bool reportFailure);
    void DisconnectDevice();
    void FinishConnection();
    void DevicePlugin();
    void DevicePlugOut();
    void ReadMcuValueCallback(PostedMessage &msg);
    // Set while the firmware-update window is open / a forced update runs.
    void SetUpdateWindowOpen(bool open) { updateWindowOpen_ = open; }
    void SetForceUpdateRunning(bool running) { forceUpdateRunning_ = running; }
    // === connection: end ===

    // === output channel controls: begin (control/channels.cpp) ===
    void SetMainVolumeSlider();
    void SetMainVolumeEdit();
    void SetMainVolumeUp(bool up);
    void ToggleMainMute(bool on);
    void SetAccSlider();
    void SetAccEdit();
    void SetAccUp(bool up);
    void ToggleAmp();
    void ToggleRemOut1();
    void ToggleRemOut2();
    void ToggleSpkOhm();
    void SetCurChannelChange(int channel);
    void ToggleChannelMute(int channel, bool on);
    void ToggleChannelPhase(int channel, bool on);
    void ToggleChannelSynchronize(int channel, bool on);
    void SetChVolumeSlider(int channel);
    void SetChVolumeEdit(int channel);
    void SetChVolumeUp(int channel, bool up);
    void SetChDelaySlider(int channel);
    void SetChDelayEdit(int channel);
    void SetChDelayUp(int channel, bool up);
    void ShowChannelDelaySlider(int channel);
    void SelectOutputFromControl(int channel);
    void SetDelayUnit();
    void SetSpeakerFocus(int position);
    void SetSpeakerDelayEdit(int position);
    void SetSpeakerDelayUp(int position, bool up);
    void FocusSpeakerDelay(int position);
    void StepRoleDelay(bool up);
    void UpdateAllVolumeEdit();
    // === output channel controls: end ===

    // === crossover and equaliser: begin (control/crossover_eq.cpp) ===
    void SetHpFreqEdit();
    void SetLpFreqEdit();
    void SetHpFreqUp(bool up);
    void SetLpFreqUp(bool up);
    void SetHpType();
    void SetLpType();
    void SetHpSlope();
    void SetLpSlope();
    void SetEqFreqUp(int band, bool up);
    void SetEqQUp(int band, bool up);
    void SetEqGainUp(int band, bool up);
    void SetEqSlider(int band);
    void SetChEqEdit(int band);
    void HighlightBand(int band);
    void OnEqEnable(int band);
    void EqualizerCallback(int index, int kind);
    void ShowOutputCurve(int channel, bool shown);
    void RefreshCurve();
    void SetOutputEqReset();
    void SetOutputBypass();
    void SwitchEqMode();
    // Recomputes the response of `output` (-1: every output) and redraws the curve.
    void UpdateEqualizer(int output);
    // === crossover and equaliser: end ===

    // === link, lock, copy, reset, roles: begin (control/link_roles.cpp) ===
    void SetOutputReset();
    void SetOutpuLock();
    void SetOutputLink();
    void SetOutputValue(int channel, const std::string &itemName);
    void ResetMcuFactoryDefault();
    // === link, lock, copy, reset, roles: end ===

    // === input source and routing: begin (control/input_routing.cpp) ===
    void SetInputSource();
    void SetInputIn(int input, int output);
    void ToggleOutputBridge(int channel);
    // === input source and routing: end ===

    // === read-back: begin (control/read_back.cpp) ===
    void ReadDspValueCallback(PostedMessage &msg);
    // === read-back: end ===

    // === scenes and profiles: begin (control/scenes.cpp) ===
    void ReadSenceValueCallback(PostedMessage &msg);
    void LoadSenceConfigFromDSP();
    void SaveSenceConfigToDSP();
    void DeleteDSPSenceConfig();
    void LoadSenceConfigFromFile();
    void SaveSenceConfigToFile();
    void LoadWholeConfigFromFile();
    void SaveWholeConfigToFile();
    // === scenes and profiles: end ===

private:
    CPaintManagerUI *pm_ = nullptr;
    WindowHandle mainWnd_ = kNoWindow;
    ParameterSet live_;
    std::array<ParameterSet, kSceneCount> scenes_;
    std::unique_ptr<DeviceLink> link_;

    // === connection state: begin ===
    std::atomic<bool> updateWindowOpen_{false};
    std::atomic<bool> forceUpdateRunning_{false};
    // === connection state: end ===

    // === output channel controls state: begin ===
    // === output channel controls state: end ===

    // === crossover and equaliser state: begin ===
    // === crossover and equaliser state: end ===
};

} // namespace kx
