// The main window's half of the router's actions: small window actions
// here, controller operations handed to the EqualizerManager unchanged.
#include "app/main_wnd.h"

#include "dialogs/about_wnd.h"
#include "dialogs/mem_wr_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "platform/log/diag_log.h"
#include "ui/language_manager.h"
#include "update/update_fw_wnd.h"

namespace kx {

void CMainWnd::MinimiseWindow()
{
    showMinimized();
}

void CMainWnd::OpenMixerDialog()
{
    // OpenMixer receives the address of mixerWnd_. While that pointer is non-null, a further
    // request returns here without opening a second mixer.
    if (mixerWnd_)
        return;
    (void)CMixerWnd::OpenMixer(this, manager_.Live().source, manager_, &mixerWnd_);
}

CMixerWnd *CMainWnd::MixerWindow() const
{
    // Returns whatever OpenMixer left in mixerWnd_, which is null while no mixer is recorded.
    return mixerWnd_;
}

void CMainWnd::OpenAutoEqDialog()
{
    manager_.OpenAutoEqDialog();
}

void CMainWnd::OpenMemoryWindow()
{
    // Unlike the mixer, there is no guard here, so every request reaches OpenMemoryWindow with the
    // device link and settings.
    CMemWrWnd::OpenMemoryWindow(this, manager_.Link(), settings_);
}

void CMainWnd::OpenAboutWindow()
{
    // The model and both firmware versions are read from the live parameter set when the window
    // opens, not kept in step afterwards.
    const ParameterSet &live = manager_.Live();
    CAboutWnd::OpenAbout(this, AmplifierIdentity{live.model, live.mainVersion, live.slaveVersion});
}

void CMainWnd::OpenFirmwareUpdateWindow()
{
    // The plug-out handler reads the flag while the update window is open.
    if (manualWnd_)
        return;  // one is open already (an amplifier refusing twice)
    // The flag is raised before OpenManualUpdate and lowered only after it returns, so it stays
    // true for as long as that call runs.
    manager_.SetUpdateWindowOpen(true);
    (void)CUpdateFwWnd::OpenManualUpdate(this, manager_.Link(), options_.update, QString(), &manualWnd_);
    manager_.SetUpdateWindowOpen(false);
}

void CMainWnd::FocusControl(const std::string &name)
{
    // The router's name is converted to QString and looked up in the paint manager. An unknown
    // name gives null, and the request is dropped without a log.
    if (QWidget *w = GetPaintManager().FindControl(QString::fromStdString(name)))
        w->setFocus(Qt::OtherFocusReason);
}

void CMainWnd::SwitchLanguage(const std::string &name, const std::string &settingsValue)
{
    // The router passes pairs such as "en" with "0" or "cn_zh" with "1". Both strings are
    // converted unchanged.
    ChangeLanguage(QString::fromStdString(name), QString::fromStdString(settingsValue));
}

std::string CMainWnd::CurrentLanguage() const
{
    // The language comes from the LanguageManager singleton, not from window state. The router
    // compares it with "cn_zh" to choose the toggle target.
    return LanguageManager::Instance().CurrentLanguage().toStdString();
}

int CMainWnd::CurrentBandCount() const
{
    const ParameterSet &live = manager_.Live();
    // The count depends on the current output channel, so it changes when another output is
    // selected. The router uses it to size the focus ring and to wrap Enter after the last gain
    // field.
    return live.BandCount(live.currOutChannel);
}

namespace {

// A row counts as hidden when its first field would not show with the window.
bool RowHidden(const CMainWnd &wnd, const char *firstField)
{
    // FindControl is reached through a non-const GetPaintManager, hence the const_cast on the
    // window this const query receives.
    const QWidget *w = const_cast<CMainWnd &>(wnd).GetPaintManager().FindControl(firstField);
    // isVisibleTo(&wnd) asks whether the field would show if the window were shown, so the answer
    // does not depend on the window being visible now. A missing control counts as not hidden.
    return w && !w->isVisibleTo(&wnd);
}

} // namespace

bool CMainWnd::EqFreqRowHidden() const
{
    // Band 0's frequency field stands for the whole row. The router uses this when moving right
    // from main volume.
    return RowHidden(*this, "eq_freq_0");
}

bool CMainWnd::EqQRowHidden() const
{
    // Band 0's Q field stands for the whole row. The router uses this when moving left from
    // eq_gain_0.
    return RowHidden(*this, "eq_q_0");
}

bool CMainWnd::OutputPairBridged(int pair) const
{
    const ParameterSet &live = manager_.Live();
    // A negative index or one past the end of live.bridge gives false instead of reading out of
    // range, and any non-zero entry counts as bridged. The router passes channel / 2, so channels
    // 4 and 5 both ask about pair 2.
    return pair >= 0 && pair < static_cast<int>(live.bridge.size()) && live.bridge[static_cast<size_t>(pair)] != 0;
}

int CMainWnd::CurrentOutputRole() const
{
    const ParameterSet &live = manager_.Live();
    const int channel = live.currOutChannel;
    // An out-of-range current channel gives role 0, the same value the router treats as having no
    // delay role.
    if (channel < 0 || channel >= static_cast<int>(live.outputs.size()))
        return 0;
    return live.outputs[static_cast<size_t>(channel)];
}

// From here on, each controller operation is passed to the manager unchanged, with the same
// arguments.
void CMainWnd::ConnectDevice(bool reportFailure)
{
    manager_.ConnectDevice(reportFailure);
}

void CMainWnd::ResetMcuFactoryDefault()
{
    manager_.ResetMcuFactoryDefault();
}

void CMainWnd::ToggleAmp()
{
    manager_.ToggleAmp();
}

void CMainWnd::ToggleRemOut1()
{
    manager_.ToggleRemOut1();
}

void CMainWnd::ToggleRemOut2()
{
    manager_.ToggleRemOut2();
}

void CMainWnd::ToggleSpkOhm()
{
    manager_.ToggleSpkOhm();
}

void CMainWnd::SetMainVolumeSlider()
{
    manager_.SetMainVolumeSlider();
}

void CMainWnd::SetMainVolumeEdit()
{
    manager_.SetMainVolumeEdit();
}

void CMainWnd::SetMainVolumeUp(bool up)
{
    manager_.SetMainVolumeUp(up);
}

void CMainWnd::ToggleMainMute(bool on)
{
    manager_.ToggleMainMute(on);
}

void CMainWnd::SetAccSlider()
{
    manager_.SetAccSlider();
}

void CMainWnd::SetAccEdit()
{
    manager_.SetAccEdit();
}

void CMainWnd::SetAccUp(bool up)
{
    manager_.SetAccUp(up);
}

void CMainWnd::SetCurChannelChange(int channel)
{
    manager_.SetCurChannelChange(channel);
}

void CMainWnd::ShowOutputCurve(int channel, bool shown)
{
    manager_.ShowOutputCurve(channel, shown);
}

void CMainWnd::ToggleChannelMute(int channel, bool on)
{
    manager_.ToggleChannelMute(channel, on);
}

void CMainWnd::ToggleChannelPhase(int channel, bool on)
{
    manager_.ToggleChannelPhase(channel, on);
}

void CMainWnd::ToggleChannelSynchronize(int channel, bool on)
{
    manager_.ToggleChannelSynchronize(channel, on);
}

void CMainWnd::SetChVolumeSlider(int channel)
{
    manager_.SetChVolumeSlider(channel);
}

void CMainWnd::SetChVolumeEdit(int channel)
{
    manager_.SetChVolumeEdit(channel);
}

void CMainWnd::SetChVolumeUp(int channel, bool up)
{
    manager_.SetChVolumeUp(channel, up);
}

void CMainWnd::SetChDelaySlider(int channel)
{
    manager_.SetChDelaySlider(channel);
}

void CMainWnd::SetChDelayEdit(int channel)
{
    manager_.SetChDelayEdit(channel);
}

void CMainWnd::SetChDelayUp(int channel, bool up)
{
    manager_.SetChDelayUp(channel, up);
}

void CMainWnd::ShowChannelDelaySlider(int channel)
{
    manager_.ShowChannelDelaySlider(channel);
}

void CMainWnd::SelectOutputFromControl(int channel)
{
    manager_.SelectOutputFromControl(channel);
}

void CMainWnd::SetDelayUnit()
{
    manager_.SetDelayUnit();
}

void CMainWnd::SetSpeakerFocus(int position)
{
    manager_.SetSpeakerFocus(position);
}

void CMainWnd::SetSpeakerDelayEdit(int position)
{
    manager_.SetSpeakerDelayEdit(position);
}

void CMainWnd::SetSpeakerDelayUp(int position, bool up)
{
    manager_.SetSpeakerDelayUp(position, up);
}

void CMainWnd::FocusSpeakerDelay(int position)
{
    manager_.FocusSpeakerDelay(position);
}

void CMainWnd::StepRoleDelay(bool up)
{
    manager_.StepRoleDelay(up);
}

void CMainWnd::SetHpFreqEdit()
{
    manager_.SetHpFreqEdit();
}

void CMainWnd::SetLpFreqEdit()
{
    manager_.SetLpFreqEdit();
}

void CMainWnd::SetHpFreqUp(bool up)
{
    manager_.SetHpFreqUp(up);
}

void CMainWnd::SetLpFreqUp(bool up)
{
    manager_.SetLpFreqUp(up);
}

void CMainWnd::SetHpType()
{
    manager_.SetHpType();
}

void CMainWnd::SetLpType()
{
    manager_.SetLpType();
}

void CMainWnd::SetHpSlope()
{
    manager_.SetHpSlope();
}

void CMainWnd::SetLpSlope()
{
    manager_.SetLpSlope();
}

void CMainWnd::SetEqFreqUp(int band, bool up)
{
    manager_.SetEqFreqUp(band, up);
}

void CMainWnd::SetEqQUp(int band, bool up)
{
    manager_.SetEqQUp(band, up);
}

void CMainWnd::SetEqGainUp(int band, bool up)
{
    manager_.SetEqGainUp(band, up);
}

void CMainWnd::SetEqSlider(int band)
{
    manager_.SetEqSlider(band);
}

void CMainWnd::SetChEqEdit(int band)
{
    manager_.SetChEqEdit(band);
}

void CMainWnd::HighlightBand(int band)
{
    manager_.HighlightBand(band);
}

void CMainWnd::OnEqEnable(int band)
{
    manager_.OnEqEnable(band);
}

void CMainWnd::EqualizerCallback(const CurveEdit &edit)
{
    manager_.EqualizerCallback(edit);
}

void CMainWnd::RefreshCurve()
{
    manager_.RefreshCurve();
}

void CMainWnd::SetOutputEqReset()
{
    manager_.SetOutputEqReset();
}

void CMainWnd::SetOutputBypass()
{
    manager_.SetOutputBypass();
}

void CMainWnd::SwitchEqMode()
{
    manager_.SwitchEqMode();
}

void CMainWnd::SetOutputReset()
{
    manager_.SetOutputReset();
}

void CMainWnd::SetOutpuLock()
{
    manager_.SetOutpuLock();
}

void CMainWnd::SetOutputLink()
{
    manager_.SetOutputLink();
}

void CMainWnd::ToggleOutputBridge(int channel)
{
    manager_.ToggleOutputBridge(channel);
}

void CMainWnd::SetOutputValue(int channel, const std::string &itemName)
{
    manager_.SetOutputValue(channel, itemName);
}

void CMainWnd::SetInputIn(int input, int output)
{
    manager_.SetInputIn(input, output);
}

void CMainWnd::SetInputSource()
{
    manager_.SetInputSource();
}

void CMainWnd::LoadSenceConfigFromDSP()
{
    manager_.LoadSenceConfigFromDSP();
}

void CMainWnd::SaveSenceConfigToDSP()
{
    manager_.SaveSenceConfigToDSP();
}

void CMainWnd::DeleteDSPSenceConfig()
{
    manager_.DeleteDSPSenceConfig();
}

void CMainWnd::LoadSenceConfigFromFile()
{
    manager_.LoadSenceConfigFromFile();
}

void CMainWnd::SaveSenceConfigToFile()
{
    manager_.SaveSenceConfigToFile();
}

void CMainWnd::LoadWholeConfigFromFile()
{
    manager_.LoadWholeConfigFromFile();
}

void CMainWnd::SaveWholeConfigToFile()
{
    manager_.SaveWholeConfigToFile();
}

// The result of Undo is discarded, so the router gets no feedback on whether anything was undone.
// Redo and RecallTuning do the same.
void CMainWnd::Undo()
{
    (void)manager_.Undo();
}

void CMainWnd::Redo()
{
    (void)manager_.Redo();
}

void CMainWnd::StoreTuning(int slot)
{
    // The slot arrives from the router as 0 or 1, chosen by the last letter of the scene menu
    // item.
    manager_.StoreTuning(slot);
}

void CMainWnd::RecallTuning(int slot)
{
    (void)manager_.RecallTuning(slot);
}

} // namespace kx
