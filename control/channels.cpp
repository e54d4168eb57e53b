// Output channel controls: per-output gain, mute and phase, the current
// output and the synchronise group. Every command is queued on the link, so
// it is dropped while the queue is off (connecting, scene loads).
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/channel_widgets.h"
#include "control/edits/channel_edits.h"
#include "control/edits/edit_group.h"
#include "link/command_data.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>

namespace kx {
using namespace channel_widgets;
// --- lookups -------------------------------------------------------------

QWidget *EqualizerManager::Ctl(const QString &name) const
{
    // With no pm_, every lookup yields null.
    return pm_ ? pm_->FindControl(name) : nullptr;
}

QWidget *EqualizerManager::Ctl(const char *pattern, int index) const
{
    // pattern is a printf format with one %d: "ch_enable_%d" with 3 gives "ch_enable_3".
    return Ctl(QString::asprintf(pattern, index));
}

QWidget *EqualizerManager::OutputCtl(const char *base, int channel) const
{
    if (QWidget *w = Ctl(QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(channel)))
        return w;
    // A per-output control named "base_N" is preferred. A single shared control with the bare name
    // serves only the current output, and other outputs get null.
    return channel == live_.currOutChannel ? Ctl(QLatin1String(base)) : nullptr;
}

QWidget *EqualizerManager::GainSlider(int channel) const { return OutputCtl("slider_ch_volume", channel); }
QWidget *EqualizerManager::GainEdit(int channel) const { return OutputCtl("edit_ch_volume", channel); }

int EqualizerManager::DelayUnitIndex() const
{
    QWidget *combo = Ctl("comb_ch_unit");
    // A negative selection and a missing combo both give index 0, which is milliseconds.
    return combo ? std::max(0, CurSel(combo)) : 0;
}

int EqualizerManager::PartnerOf(int channel) const
{
    return edits::PartnerOf(live_, channel);
}

// --- set-up ----------------------------------------------------------------

void EqualizerManager::InitChannelControls()
{
    if (QWidget *s = Ctl("slider_main_volume")) {
        SetRange(s, kMinMainVolume, kMaxMainVolume);
        SetValue(s, 0);
        SetValue(s, live_.mainVolume);
    }
    SetRange(Ctl("slider_acc"), kMinAcc, kMaxAcc);
    for (int c = 0; c < kOutputCount; ++c) {
        if (QWidget *s = Ctl("slider_ch_volume_%d", c)) {
            SetRange(s, kGainSliderMin, kGainSliderMax);
            // A step of 5 tenths is 0.5 dB, the same resolution as GainText.
            if (auto *slider = qobject_cast<QAbstractSlider *>(s))
                slider->setSingleStep(kGainSliderStep);
        }
        SetVisible(Ctl("ch_volume_bg_%d", c), true);
        SetVisible(Ctl("delay_lable_%d", c), true);
    }
    RebuildSpeakerPicture();
    UpdateAllVolumeEdit();
    for (int c = 0; c < kOutputCount; ++c)
        ShowChannelDelay(c);
    ShowLinkLock();
    ShowBridges();
}

// --- output gain ---------------------------------------------------------------

void EqualizerManager::ShowChannelGain(int channel)
{
    if (!IsValidOutput(channel))
        return;
    QWidget *edit = GainEdit(channel);
    if (!edit)
        return;
    // The off threshold is the first gain slider's minimum when it is a QAbstractSlider, and
    // kGainSliderMin otherwise.
    const int offAt = SliderMinimum(Ctl("slider_ch_volume_0"), kGainSliderMin);
    // e.g. -12.34 dB: Tenths gives -123, then -123/5 is -24 halves, shown as "-12.0dB".
    const std::string text = GainText(Tenths(live_.channels[static_cast<size_t>(channel)].gain), offAt);
    SetText(edit, text.empty() ? QStringLiteral("${off}") : QString::fromStdString(text));
}

void EqualizerManager::SetChannelGain(int channel, int tenths, bool unmute, bool force)
{
    // Only the unmute path redraws the edit afterwards.
    Apply(edits::SetOutputGain(live_, Wire(), channel, tenths, {unmute, force}));
    if (unmute)
        if (QWidget *edit = GainEdit(channel))
            edit->update();
}

void EqualizerManager::SetChVolumeEdit(int channel)
{
    // A negative channel means the current output.
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    const QString text = Text(GainEdit(channel));
    // "off" maps to kMinOutputGain. Other text reads as dB, e.g. "-6.5" becomes -65 tenths below.
    const double db = IsOffText(text) ? static_cast<double>(kMinOutputGain) : TypedNumber(text.toStdString());
    // Bounded before anything converts it: typed text may read as 1e300 or NaN.
    const double tenths = std::isfinite(db) ? std::clamp(db * 10.0, -1e6, 1e6) : 0.0;
    KX_LOG("on ch volume edit change to %d dB\n", static_cast<int>(tenths / 10.0));
    // The typed output becomes current before its gain is set.
    if (channel != live_.currOutChannel)
        SetCurChannelChange(channel);
    // A typed gain asks for unmute, while slider and step changes below do not.
    SetChannelGain(channel, static_cast<int>(std::lround(tenths)), true, false);
}

void EqualizerManager::SetChVolumeSlider(int channel)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    QWidget *slider = GainSlider(channel);
    if (!slider)
        return;
    // The slider holds tenths directly.
    const int v = Value(slider);
    if (channel != live_.currOutChannel)
        SetCurChannelChange(channel);
    SetChannelGain(channel, v, false, false);
}

void EqualizerManager::SetChVolumeUp(int channel, bool up)
{
    KX_LOG("SetChVolumeUp %d \n", up ? 1 : 0);
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel) || !GainSlider(channel))
        return;
    const int old = Tenths(live_.channels[static_cast<size_t>(channel)].gain);
    // Half-dB steps from the stored gain, e.g. -30 up gives -25. At 0 or -600 the clamp returns
    // the old value, and nothing is sent.
    const int v = std::clamp(old + (up ? kGainSliderStep : -kGainSliderStep), kGainSliderMin, kGainSliderMax);
    if (v == old)
        return;
    if (channel != live_.currOutChannel)
        SetCurChannelChange(channel);
    SetChannelGain(channel, v, false, false);
}

// --- mute and phase --------------------------------------------------------------

void EqualizerManager::SetChannelMute(int channel, bool on)
{
    Apply(edits::SetOutputMute(live_, channel, on));
}

void EqualizerManager::SetChannelPhase(int channel, bool on)
{
    Apply(edits::SetOutputPhase(live_, channel, on));
}

void EqualizerManager::ShowChannelMute(int channel)
{
    // channel must be a valid output index, because it indexes channels unchecked.
    SetSelected(OutputCtl("ch_mute", channel), live_.channels[static_cast<size_t>(channel)].mute != 0);
}

void EqualizerManager::ShowChannelPhase(int channel)
{
    const bool on = live_.channels[static_cast<size_t>(channel)].phase != 0;
    QWidget *option = OutputCtl("ch_phase", channel);
    SetSelected(option, on);
    SetText(option, on ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
}

void EqualizerManager::ToggleChannelMute(int channel, bool on)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    KX_LOG("channel %d mute seleted %d\n", channel, on ? 1 : 0);
    Apply(edits::ClickOutputMute(live_, channel, on));
}

void EqualizerManager::ToggleChannelPhase(int channel, bool on)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    KX_LOG("channel %d phase seleted %d\n", channel, on ? 1 : 0);
    Apply(edits::ClickOutputPhase(live_, channel, on));
}

// --- current output and synchronise group ------------------------------------------------

void EqualizerManager::SelectOutputFromControl(int channel)
{
    if (IsValidOutput(channel) && channel != live_.currOutChannel)
        SetCurChannelChange(channel);
}

void EqualizerManager::SetCurChannelChange(int channel)
{
    KX_LOG("on SetCurChannelChange channel index %d\n", channel);
    if (!IsValidOutput(channel))
        return;
    for (int c = 0; c < kOutputCount; ++c)
        SetSelected(Ctl("ch_enable_%d", c), c == channel);
    // Set before the gain controls are read, since OutputCtl gives the bare-named controls only to
    // the current output.
    live_.currOutChannel = channel;
    const int partner = PartnerOf(channel);
    if (partner >= 0)
        SetSelected(Ctl("ch_enable_%d", partner), true);

    SetText(Ctl("label_channel_name"), QStringLiteral("CH%1").arg(channel + 1));
    if (QWidget *single = Ctl("slider_ch_volume"))
        SetValue(single, Tenths(live_.channels[static_cast<size_t>(channel)].gain));
    // ShowChannelGain reaches "edit_ch_volume" through OutputCtl, which now resolves it for this
    // output.
    if (Ctl("edit_ch_volume"))
        ShowChannelGain(channel);

    for (int c = 0; c < kOutputCount; ++c)
        for (const char *frame : {"ch_border_top_%d", "ch_border_buttom_%d", "ch_border_left_%d", "ch_border_right_%d"})
            SetVisible(Ctl(frame, c), c == channel);
    for (int c = 0; c < kOutputCount; ++c)
        SetSelected(Ctl("ch_show_%d", c), live_.showOutChEqualizer[static_cast<size_t>(c)] == 1);

    const int role = live_.outputs[static_cast<size_t>(channel)];
    const int partnerRole = partner >= 0 ? live_.outputs[static_cast<size_t>(partner)] : -1;
    for (int p = 1; p <= kSpeakerPositions; ++p)
        SetSelected(Ctl("speaker_%d", p), p == role || p == partnerRole);

    SetFreqDivider();
    RefreshBandEditors();
    ShowBypassFromOptions();
    // The band view is refreshed last, once currOutChannel and the channel controls show the new
    // output.
    UpdateEqualizer(-1);
}

void EqualizerManager::ToggleChannelSynchronize(int channel, bool on)
{
    KX_LOG("channel %d synchronize seleted %d\n", channel, on ? 1 : 0);
    if (!IsValidOutput(channel))
        return;
    Apply(edits::SetSynchronize(live_, Wire(), channel, on));
    SetSelected(Ctl("ch_enable_%d", channel), on);
    const auto &sync = live_.syncFlags;
    // The link button stays enabled only while no output has a synchronise flag.
    const bool anyInGroup = std::any_of(sync.begin(), sync.end(), [](int32_t f) { return f != 0; });
    if (QWidget *link = Ctl("btn_link_output"))
        link->setEnabled(!anyInGroup);
    // Making the output current redraws the enable buttons from the model, partner included.
    SetCurChannelChange(channel);
}

void EqualizerManager::UpdateAllVolumeEdit()
{
    KX_LOG("EqualizerManager::UpdateAllVolumeEdit\n");
    // The number is written directly, so -60 shows "-60dB" here, while SetMainVolumeEditText shows
    // the off token for it.
    SetText(Ctl("edit_main_volume"), QStringLiteral("%1dB").arg(live_.mainVolume));
    SetValue(Ctl("slider_main_volume"), live_.mainVolume);
    for (int c = 0; c < kOutputCount; ++c) {
        // In a single-slider layout GainSlider gives null for every output but the current one.
        SetValue(GainSlider(c), Tenths(live_.channels[static_cast<size_t>(c)].gain));
        ShowChannelGain(c);
    }
}

} // namespace kx
