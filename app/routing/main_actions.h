#pragma once
// Everything the main window's router can ask for: small window actions and
// the controller operations the notifications lead to. The main window
// implements it (forwarding controller operations to EqualizerManager);
// tests implement it with a recorder.
#include <string>

#include "curve/curve_edit.h"

namespace kx {


class MainActions {
public:
    virtual ~MainActions() = default;

    // --- window actions ---
    virtual void MinimiseWindow() = 0;
    virtual void OpenOutputMenu(int channel) = 0;
    virtual void OpenOptionMenu() = 0;
    virtual void OpenSceneMenu() = 0;
    virtual void OpenMixerDialog() = 0;
    virtual void OpenAutoEqDialog() = 0;
    virtual void OpenMemoryWindow() = 0;
    virtual void OpenAboutWindow() = 0;
    virtual void OpenFirmwareUpdateWindow() = 0;
    virtual void FocusControl(const std::string &name) = 0;
    // Shows the delay slider of `channel` and hides the others; -1 hides all.
    virtual void ShowChannelDelaySlider(int channel) = 0;
    virtual void SwitchLanguage(const std::string &name, const std::string &settingsValue) = 0;
    virtual std::string CurrentLanguage() const = 0;

    // --- what the focus ring and the routing need to know ---
    virtual int CurrentBandCount() const = 0;
    virtual bool EqFreqRowHidden() const = 0;
    virtual bool EqQRowHidden() const = 0;
    virtual bool OutputPairBridged(int pair) const = 0;
    virtual int CurrentOutputRole() const = 0;

    // --- device ---
    virtual void ConnectDevice(bool reportFailure) = 0;
    virtual void ResetMcuFactoryDefault() = 0;

    // --- switches ---
    virtual void ToggleAmp() = 0;
    virtual void ToggleRemOut1() = 0;
    virtual void ToggleRemOut2() = 0;
    virtual void ToggleSpkOhm() = 0;

    // --- main level ---
    virtual void SetMainVolumeSlider() = 0;
    virtual void SetMainVolumeEdit() = 0;
    virtual void SetMainVolumeUp(bool up) = 0;
    virtual void ToggleMainMute(bool on) = 0;
    virtual void SetAccSlider() = 0;
    virtual void SetAccEdit() = 0;
    virtual void SetAccUp(bool up) = 0;

    // --- output channels (channel -1 = the current output) ---
    virtual void SetCurChannelChange(int channel) = 0;
    virtual void ShowOutputCurve(int channel, bool shown) = 0;
    virtual void ToggleChannelMute(int channel, bool on) = 0;
    virtual void ToggleChannelPhase(int channel, bool on) = 0;
    virtual void ToggleChannelSynchronize(int channel, bool on) = 0;
    virtual void SetChVolumeSlider(int channel) = 0;
    virtual void SetChVolumeEdit(int channel) = 0;
    virtual void SetChVolumeUp(int channel, bool up) = 0;
    virtual void SetChDelaySlider(int channel) = 0;
    virtual void SetChDelayEdit(int channel) = 0;
    virtual void SetChDelayUp(int channel, bool up) = 0;
    virtual void SelectOutputFromControl(int channel) = 0;
    virtual void SetDelayUnit() = 0;
    virtual void SetSpeakerFocus(int position) = 0;
    virtual void SetSpeakerDelayEdit(int position) = 0;
    virtual void SetSpeakerDelayUp(int position, bool up) = 0;
    virtual void FocusSpeakerDelay(int position) = 0;
    virtual void StepRoleDelay(bool up) = 0;

    // --- crossover and equaliser ---
    virtual void SetHpFreqEdit() = 0;
    virtual void SetLpFreqEdit() = 0;
    virtual void SetHpFreqUp(bool up) = 0;
    virtual void SetLpFreqUp(bool up) = 0;
    virtual void SetHpType() = 0;
    virtual void SetLpType() = 0;
    virtual void SetHpSlope() = 0;
    virtual void SetLpSlope() = 0;
    virtual void SetEqFreqUp(int band, bool up) = 0;
    virtual void SetEqQUp(int band, bool up) = 0;
    virtual void SetEqGainUp(int band, bool up) = 0;
    virtual void SetEqSlider(int band) = 0;
    virtual void SetChEqEdit(int band) = 0;
    virtual void HighlightBand(int band) = 0;
    virtual void OnEqEnable(int band) = 0;
    virtual void EqualizerCallback(const CurveEdit &edit) = 0;
    virtual void RefreshCurve() = 0;
    virtual void SetOutputEqReset() = 0;
    virtual void SetOutputBypass() = 0;
    virtual void SwitchEqMode() = 0;

    // --- link, lock, roles, routing ---
    virtual void SetOutputReset() = 0;
    virtual void SetOutpuLock() = 0;
    virtual void SetOutputLink() = 0;
    virtual void ToggleOutputBridge(int channel) = 0;
    virtual void SetOutputValue(int channel, const std::string &itemName) = 0;
    virtual void SetInputIn(int input, int output) = 0;
    virtual void SetInputSource() = 0;

    // --- scenes and profiles ---
    virtual void LoadSenceConfigFromDSP() = 0;
    virtual void SaveSenceConfigToDSP() = 0;
    virtual void DeleteDSPSenceConfig() = 0;
    virtual void LoadSenceConfigFromFile() = 0;
    virtual void SaveSenceConfigToFile() = 0;
    virtual void LoadWholeConfigFromFile() = 0;
    virtual void SaveWholeConfigToFile() = 0;

    // --- undo, redo and the A/B slots (slot 0 is A, 1 is B) ---
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void StoreTuning(int slot) = 0;
    virtual void RecallTuning(int slot) = 0;
};

} // namespace kx
