// Output channel controls: main volume and mute, ACC, the four on/off
// buttons, per-output gain, mute, phase and delay, the speaker picture, the
// current output and the synchronise group. Every command is queued on the
// link, so it is dropped while the queue is off (connecting, scene loads).
#include "control/equalizer_manager.h"

#include "app/diag_log.h"
#include "control/channel_text.h"
#include "control/text_color.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractSlider>
#include <algorithm>
#include <cmath>

namespace kx {
namespace {

constexpr int kSubwooferLeft = 22;
constexpr int kSubwooferRight = 23;
constexpr int kSpeakerPositions = 24;
constexpr uint8_t kLowPass = 1;
constexpr uint8_t kHighPass = 2;

bool IsSubwoofer(int role) { return role == kSubwooferLeft || role == kSubwooferRight; }

bool IsOffText(const QString &text)
{
    return text == Tr(QStringLiteral("${off}")) || text == QStringLiteral("${off}");
}

int SliderMinimum(const QWidget *w, int fallback)
{
    const auto *s = qobject_cast<const QAbstractSlider *>(w);
    return s ? s->minimum() : fallback;
}


void SetVisible(QWidget *w, bool visible)
{
    if (w)
        w->setVisible(visible);
}

int Tenths(float db) { return static_cast<int>(std::lround(static_cast<double>(db) * 10.0)); }

} // namespace

// --- lookups -------------------------------------------------------------

QWidget *EqualizerManager::Ctl(const QString &name) const
{
    return pm_ ? pm_->FindControl(name) : nullptr;
}

QWidget *EqualizerManager::Ctl(const char *pattern, int index) const
{
    return Ctl(QString::asprintf(pattern, index));
}

QWidget *EqualizerManager::GainSlider(int channel) const
{
    if (QWidget *w = Ctl("slider_ch_volume_%d", channel))
        return w;
    return channel == live_.currOutChannel ? Ctl("slider_ch_volume") : nullptr;
}

QWidget *EqualizerManager::GainEdit(int channel) const
{
    if (QWidget *w = Ctl("edit_ch_volume_%d", channel))
        return w;
    return channel == live_.currOutChannel ? Ctl("edit_ch_volume") : nullptr;
}

int EqualizerManager::DelayUnitIndex() const
{
    QWidget *combo = Ctl("comb_ch_unit");
    return combo ? std::max(0, CurSel(combo)) : 0;
}

int EqualizerManager::PartnerOf(int channel) const
{
    if (!IsValidOutput(channel))
        return -1;
    const int linked = live_.linkOutputs[static_cast<size_t>(channel)];
    if (live_.linkMode == 1 && IsValidOutput(linked))
        return linked;
    if (live_.bridge[static_cast<size_t>(channel / 2)])
        return channel ^ 1;
    return -1;
}

// --- set-up ----------------------------------------------------------------

void EqualizerManager::InitChannelControls()
{
    if (QWidget *s = Ctl("slider_main_volume")) {
        SetRange(s, kMinMainVolume, kMaxMainVolume);
        SetValue(s, 0);
        SetValue(s, live_.mainVolume);
    }
    for (int c = 0; c < kOutputCount; ++c) {
        if (QWidget *s = Ctl("slider_ch_volume_%d", c)) {
            SetRange(s, kGainSliderMin, kGainSliderMax);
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
}

// --- main volume and mute ----------------------------------------------------

void EqualizerManager::SetMainVolumeEdit()
{
    QWidget *edit = Ctl("edit_main_volume");
    const QString text = Text(edit);
    KX_LOG("SetMainVolumeEdit %s\n", qUtf8Printable(text));
    int v = IsOffText(text) ? kMinMainVolume : TypedInt(text.toStdString());
    if (QWidget *slider = Ctl("slider_main_volume")) {
        SetValue(slider, v);
        v = Value(slider);
    } else {
        v = std::clamp(v, kMinMainVolume, kMaxMainVolume);
    }
    KX_LOG("on main volume edit change to %d dB\n", v);
    SetMainVolumeRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetMainVolumeSlider()
{
    const int v = Value(Ctl("slider_main_volume"));
    KX_LOG("SetMainVolumeSlider %g\n", static_cast<double>(v));
    SetMainVolumeRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetMainVolumeUp(bool up)
{
    KX_LOG("SetMainVolumeUp %d \n", up ? 1 : 0);
    QWidget *slider = Ctl("slider_main_volume");
    if (!slider)
        return;
    const int old = Value(slider);
    SetValue(slider, std::clamp(old + (up ? 1 : -1), kMinMainVolume, kMaxMainVolume));
    if (Value(slider) != old)
        SetMainVolumeRelatedAfterDecidedValue(Value(slider));
}

void EqualizerManager::SetMainVolumeRelatedAfterDecidedValue(double value)
{
    KX_LOG("SetMainVolumeRelatedAfterDecidedValue %g\n", value);
    const int v = static_cast<int>(std::lround(value));
    live_.mainVolume = v;
    (void)link_->DSP_VOLUME(kMaxMainVolume - v, false);
    SetMainVolumeEditText(v);
    SetMainMute(false, true);
}

void EqualizerManager::SetMainVolumeEditText(int value)
{
    const std::string text = MainVolumeText(value);
    const QString shown = text.empty() ? QStringLiteral("${off}") : QString::fromStdString(text);
    KX_LOG("SetMainVolumeEditText %s\n", qUtf8Printable(shown));
    if (QWidget *edit = Ctl("edit_main_volume")) {
        SetText(edit, shown);
        edit->update();
    }
}

void EqualizerManager::ToggleMainMute(bool on)
{
    SetMainMute(on, true);
}

void EqualizerManager::SetMainMute(bool on, bool send)
{
    KX_LOG("set main mute to %d\n", on ? 1 : 0);
    SetSelected(Ctl("main_mute"), on);
    live_.mainVolumeMute = on ? 1 : 0;
    if (send)
        (void)link_->DSP_MUTE(on ? 1 : 0, false);
}

// --- ACC -------------------------------------------------------------------

void EqualizerManager::SetAccEdit()
{
    const QString text = Text(Ctl("edit_acc"));
    KX_LOG("SetAccEdit %s\n", qUtf8Printable(text));
    QWidget *slider = Ctl("slider_acc");
    int v = 0;
    if (slider) {
        SetValue(slider, IsOffText(text) ? SliderMinimum(slider, 0) : TypedInt(text.toStdString()));
        v = Value(slider);
    } else {
        v = IsOffText(text) ? 0 : TypedInt(text.toStdString());
    }
    SetAccRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetAccSlider()
{
    const int v = Value(Ctl("slider_acc"));
    KX_LOG("SetAccSlider %g\n", static_cast<double>(v));
    SetAccRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetAccUp(bool up)
{
    KX_LOG("SetAccUp %d \n", up ? 1 : 0);
    QWidget *slider = Ctl("slider_acc");
    if (!slider)
        return;
    const int old = Value(slider);
    SetValue(slider, old + (up ? 1 : -1));  // the slider keeps its range
    if (Value(slider) != old)
        SetAccRelatedAfterDecidedValue(Value(slider));
}

void EqualizerManager::SetAccRelatedAfterDecidedValue(int value)
{
    KX_LOG("SetAccRelatedAfterDecidedValue %d\n", value);
    live_.acc = value;
    (void)link_->Set_Acc(value, false);
    QWidget *slider = Ctl("slider_acc");
    const bool atMin = slider && value == SliderMinimum(slider, 0);
    if (QWidget *edit = Ctl("edit_acc")) {
        SetText(edit, atMin ? QStringLiteral("${off}") : QString::number(value));
        edit->update();
    }
}

// --- on/off buttons ----------------------------------------------------------

void EqualizerManager::SetOnOff(QWidget *button, bool on, const char *onText, const char *offText)
{
    SetSelected(button, on);
    SetText(button, QString::fromLatin1(on ? onText : offText));
    SetTextColor(button, on ? 0xFFFFFFFFu : 0xFFFF0000u);
}

void EqualizerManager::ToggleAmp()
{
    QWidget *b = Ctl("btn_amp_onoff");
    SetAmpOn(b ? IsSelected(b) : true, true);
}

void EqualizerManager::ToggleRemOut1()
{
    QWidget *b = Ctl("btn_rem_out1_onoff");
    SetRemOut1OnOffButton(b ? IsSelected(b) : true, true);
}

void EqualizerManager::ToggleRemOut2()
{
    QWidget *b = Ctl("btn_rem_out2_onoff");
    SetRemOut2OnOffButton(b ? IsSelected(b) : true, true);
}

void EqualizerManager::ToggleSpkOhm()
{
    QWidget *b = Ctl("btn_2ohm_spk");
    SetSpkOhmButton(b ? IsSelected(b) : true, true);
}

void EqualizerManager::SetAmpOn(bool on, bool send)
{
    QWidget *b = Ctl("btn_amp_onoff");
    if (!b)
        on = true;  // nothing to show it: the amplifier counts as on
    else
        SetOnOff(b, on, "${amp_on}", "${amp_off}");
    live_.ampOn = on ? 1 : 0;
    if (send)
        (void)link_->DSP_AMP_MUTE(on ? 0 : 1, false);
}

void EqualizerManager::SetRemOut1OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut1OnOffButton : %d\n", on ? 1 : 0);
    QWidget *b = Ctl("btn_rem_out1_onoff");
    if (!b)
        on = true;
    else
        SetOnOff(b, on, "${rem_out1_on}", "${rem_out1_off}");
    live_.remote1On = on ? 1 : 0;
    if (send)
        (void)link_->DSP_REM_OUT(live_.remote1On ? 1 : 0, live_.remote2On ? 1 : 0, false);
}

void EqualizerManager::SetRemOut2OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut2OnOffButton : %d\n", on ? 1 : 0);
    QWidget *b = Ctl("btn_rem_out2_onoff");
    if (!b)
        on = true;
    else
        SetOnOff(b, on, "${rem_out2_on}", "${rem_out2_off}");
    live_.remote2On = on ? 1 : 0;
    if (send)
        (void)link_->DSP_REM_OUT(live_.remote1On ? 1 : 0, live_.remote2On ? 1 : 0, false);
}

void EqualizerManager::SetSpkOhmButton(bool on, bool send)
{
    KX_LOG("SetSpkOhmButton : %d\n", on ? 1 : 0);
    QWidget *b = Ctl("btn_2ohm_spk");
    if (!b)
        on = true;
    else
        SetOnOff(b, on, "${btn_2ohm_spk}", "${btn_4ohm_spk}");
    live_.impedance = on ? 1 : 0;
    if (send)
        (void)link_->DSP_SPK_OHM(on ? 1 : 0, false);
}

// --- output gain ---------------------------------------------------------------

void EqualizerManager::ShowChannelGain(int channel)
{
    if (!IsValidOutput(channel))
        return;
    QWidget *edit = GainEdit(channel);
    if (!edit)
        return;
    const int offAt = SliderMinimum(Ctl("slider_ch_volume_0"), kGainSliderMin);
    const std::string text = GainText(Tenths(live_.channels[static_cast<size_t>(channel)].gain), offAt);
    SetText(edit, text.empty() ? QStringLiteral("${off}") : QString::fromStdString(text));
}

void EqualizerManager::StoreChannelGain(int channel, int tenths, bool unmute)
{
    OutputChannel &ch = live_.channels[static_cast<size_t>(channel)];
    int v = std::clamp(tenths, kGainSliderMin, kGainSliderMax);
    if (QWidget *slider = GainSlider(channel)) {
        SetValue(slider, tenths);
        v = Value(slider);
    }
    ch.gain = static_cast<float>(v) / 10.0f;
    const float attenuation = 0.0f - ch.gain;
    (void)link_->DSP_TRIM_CH(live_.scene, 0, static_cast<uint8_t>(channel), static_cast<uint8_t>(channel),
                             &attenuation, false);
    ShowChannelGain(channel);
    if (unmute) {
        SetChannelMute(channel, false);
        if (QWidget *edit = GainEdit(channel))
            edit->update();
    }
}

void EqualizerManager::SetChannelGain(int channel, int tenths, bool unmute, bool force)
{
    if (!IsValidOutput(channel))
        return;
    auto gainOf = [this](int c) { return live_.channels[static_cast<size_t>(c)].gain; };
    const float old = gainOf(channel);
    StoreChannelGain(channel, tenths, unmute);
    const float now = gainOf(channel);
    if (now == old && !force)
        return;
    const float delta = now - old;
    std::array<bool, kOutputCount> done{};
    done[static_cast<size_t>(channel)] = true;
    if (live_.syncFlags[static_cast<size_t>(channel)]) {
        for (int m = 0; m < kOutputCount; ++m)
            if (!done[static_cast<size_t>(m)] && live_.syncFlags[static_cast<size_t>(m)]) {
                StoreChannelGain(m, Tenths(gainOf(m) + delta), false);
                done[static_cast<size_t>(m)] = true;
            }
    }
    // A partner that is also in the group already moved by delta.
    const int partner = PartnerOf(channel);
    if (partner >= 0 && !done[static_cast<size_t>(partner)]) {
        StoreChannelGain(partner, Tenths(gainOf(partner) + delta), false);
        done[static_cast<size_t>(partner)] = true;
    }
    if (IsSubwoofer(live_.outputs[static_cast<size_t>(channel)])) {
        for (int o = 0; o < kOutputCount; ++o)
            if (o != channel && IsSubwoofer(live_.outputs[static_cast<size_t>(o)]) && gainOf(o) != gainOf(channel))
                StoreChannelGain(o, Tenths(gainOf(channel)), false);
    }
}

void EqualizerManager::SetChVolumeEdit(int channel)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    const QString text = Text(GainEdit(channel));
    const double db = IsOffText(text) ? static_cast<double>(kMinOutputGain) : TypedNumber(text.toStdString());
    KX_LOG("on ch volume edit change to %d dB\n", static_cast<int>(db));
    if (channel != live_.currOutChannel)
        SetCurChannelChange(channel);
    const double tenths = std::isfinite(db) ? std::clamp(db * 10.0, -1e6, 1e6) : 0.0;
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
    QWidget *slider = GainSlider(channel);
    if (!IsValidOutput(channel) || !slider)
        return;
    const int old = Value(slider);
    SetValue(slider, old + (up ? kGainSliderStep : -kGainSliderStep));
    const int v = Value(slider);
    if (v == old)
        return;
    if (channel != live_.currOutChannel)
        SetCurChannelChange(channel);
    // The stored gain is still the old one here, so the step reaches the
    // group and the partner like any other gain change.
    SetChannelGain(channel, v, false, false);
}

// --- mute and phase --------------------------------------------------------------

void EqualizerManager::SetChannelMute(int channel, bool on)
{
    if (!IsValidOutput(channel))
        return;
    QWidget *option = Ctl("ch_mute_%d", channel);
    if (!option && channel == live_.currOutChannel)
        option = Ctl("ch_mute");
    SetSelected(option, on);
    live_.channels[static_cast<size_t>(channel)].mute = on ? 1 : 0;
    std::array<uint8_t, kOutputCount> flags{};
    for (int c = 0; c < kOutputCount; ++c)
        flags[static_cast<size_t>(c)] = static_cast<uint8_t>(live_.channels[static_cast<size_t>(c)].mute);
    (void)link_->DSP_MUTE_CH(live_.scene, 0, static_cast<uint8_t>(channel), static_cast<uint8_t>(channel),
                             &flags[static_cast<size_t>(channel)], false);
}

void EqualizerManager::SetChannelPhase(int channel, bool on)
{
    if (!IsValidOutput(channel))
        return;
    QWidget *option = Ctl("ch_phase_%d", channel);
    if (!option && channel == live_.currOutChannel)
        option = Ctl("ch_phase");
    SetSelected(option, on);
    SetText(option, on ? QStringLiteral("${reverse phase}") : QStringLiteral("${positive_phase}"));
    live_.channels[static_cast<size_t>(channel)].phase = on ? 1 : 0;
    std::array<uint8_t, kOutputCount> flags{};
    for (int c = 0; c < kOutputCount; ++c)
        flags[static_cast<size_t>(c)] = static_cast<uint8_t>(live_.channels[static_cast<size_t>(c)].phase);
    (void)link_->DSP_PHASE_CH(live_.scene, 0, static_cast<uint8_t>(channel), static_cast<uint8_t>(channel),
                              &flags[static_cast<size_t>(channel)], false);
}

void EqualizerManager::ToggleChannelMute(int channel, bool on)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    KX_LOG("channel %d mute seleted %d\n", channel, on ? 1 : 0);
    SetChannelMute(channel, on);
    if (live_.bridge[static_cast<size_t>(channel / 2)])
        SetChannelMute(channel ^ 1, on);
}

void EqualizerManager::ToggleChannelPhase(int channel, bool on)
{
    if (channel < 0)
        channel = live_.currOutChannel;
    if (!IsValidOutput(channel))
        return;
    KX_LOG("channel %d phase seleted %d\n", channel, on ? 1 : 0);
    SetChannelPhase(channel, on);
    if (live_.bridge[static_cast<size_t>(channel / 2)])
        SetChannelPhase(channel ^ 1, on);
}

// --- delay -------------------------------------------------------------------------

void EqualizerManager::ShowChannelDelay(int channel)
{
    if (!IsValidOutput(channel))
        return;
    const float ms = live_.channels[static_cast<size_t>(channel)].delay;
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    SetText(Ctl("edit_ch_delay_%d", channel), QString::fromStdString(DelayText(ms, unit, true)));
    SetValue(Ctl("slider_ch_delay_%d", channel), static_cast<int>(std::lround(ms * 1000.0f)));
}

void EqualizerManager::SendChannelDelay(int channel)
{
    const float ms = live_.channels[static_cast<size_t>(channel)].delay;
    (void)link_->DSP_DELAY_CH(live_.scene, 0, static_cast<uint8_t>(channel), static_cast<uint8_t>(channel), &ms,
                              false);
}

void EqualizerManager::SetChannelDelay(int channel, float ms, bool propagate)
{
    if (!IsValidOutput(channel))
        return;
    float &delay = live_.channels[static_cast<size_t>(channel)].delay;
    const float old = delay;
    delay = QuantiseDelay(ms, DelayUnitFromIndex(DelayUnitIndex()));
    ShowChannelDelay(channel);
    UpdateSpeakerPicture(channel);
    SendChannelDelay(channel);
    if (propagate)
        PropagateDelay(channel, delay - old);
}

void EqualizerManager::PropagateDelay(int channel, float delta)
{
    if (delta == 0.0f)
        return;
    auto delayOf = [this](int c) { return live_.channels[static_cast<size_t>(c)].delay; };
    std::array<bool, kOutputCount> done{};
    done[static_cast<size_t>(channel)] = true;
    if (live_.syncFlags[static_cast<size_t>(channel)]) {
        for (int m = 0; m < kOutputCount; ++m)
            if (!done[static_cast<size_t>(m)] && live_.syncFlags[static_cast<size_t>(m)]) {
                SetChannelDelay(m, delayOf(m) + delta, false);
                done[static_cast<size_t>(m)] = true;
            }
    }
    const int partner = PartnerOf(channel);
    if (partner >= 0 && !done[static_cast<size_t>(partner)])
        SetChannelDelay(partner, delayOf(partner) + delta, false);
}

void EqualizerManager::SetChDelayEdit(int channel)
{
    if (!IsValidOutput(channel))
        return;
    const QString text = Text(Ctl("edit_ch_delay_%d", channel));
    const float ms = DelayFromTyped(TypedNumber(text.toStdString()), DelayUnitFromIndex(DelayUnitIndex()));
    SetChannelDelay(channel, ms, true);
}

void EqualizerManager::SetChDelaySlider(int channel)
{
    QWidget *slider = Ctl("slider_ch_delay_%d", channel);
    if (!IsValidOutput(channel) || !slider)
        return;
    SetChannelDelay(channel, static_cast<float>(Value(slider)) / 1000.0f, true);
}

void EqualizerManager::SetChDelayUp(int channel, bool up)
{
    KX_LOG("SetChDelayUp %d \n", up ? 1 : 0);
    QWidget *slider = Ctl("slider_ch_delay_%d", channel);
    if (!IsValidOutput(channel) || !slider)
        return;
    const int old = Value(slider);
    SetValue(slider, old + (up ? kDelaySliderStepUs : -kDelaySliderStepUs));
    if (Value(slider) != old)
        SetChDelaySlider(channel);
}

void EqualizerManager::ShowChannelDelaySlider(int channel)
{
    for (int c = 0; c < kOutputCount; ++c) {
        SetVisible(Ctl("slider_ch_delay_%d", c), c == channel);
        SetVisible(Ctl("control_empty_%d", c), c != channel);
    }
}

void EqualizerManager::SetDelayUnit()
{
    KX_LOG("EqualizerManager::SetDelayUnit %d\n", DelayUnitIndex());
    for (int c = 0; c < kOutputCount; ++c) {
        ShowChannelDelay(c);
        UpdateSpeakerPicture(c);
    }
}

// --- speaker picture -----------------------------------------------------------------

void EqualizerManager::UpdateSpeakerPicture(int channel)
{
    if (!IsValidOutput(channel))
        return;
    const int role = live_.outputs[static_cast<size_t>(channel)];
    if (role < 1 || role > kSpeakerPositions)
        return;
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    if (QWidget *box = Ctl("spk_delay_%d", role)) {
        SetText(box, QString::fromStdString(DelayText(live_.channels[static_cast<size_t>(channel)].delay, unit, false)));
        box->setVisible(true);
    }
    SetVisible(Ctl("spk_con_%d", role), false);
    SetVisible(Ctl("speaker_%d", role), true);
}

void EqualizerManager::RebuildSpeakerPicture()
{
    for (int p = 1; p <= kSpeakerPositions; ++p) {
        SetVisible(Ctl("speaker_%d", p), false);
        SetVisible(Ctl("spk_con_%d", p), false);
        SetVisible(Ctl("spk_delay_%d", p), false);
    }
    for (int c = 0; c < kOutputCount; ++c)
        UpdateSpeakerPicture(c);
}

namespace {

int FirstOutputWithRole(const ParameterSet &set, int role)
{
    for (int c = 0; c < kOutputCount; ++c)
        if (set.outputs[static_cast<size_t>(c)] == role)
            return c;
    return -1;
}

} // namespace

void EqualizerManager::SetSpeakerDelayEdit(int position)
{
    const int target = FirstOutputWithRole(live_, position);
    if (position < 1 || target < 0)
        return;
    QWidget *box = Ctl("spk_delay_%d", position);
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    float &delay = live_.channels[static_cast<size_t>(target)].delay;
    const float old = delay;
    delay = DelayFromTyped(TypedNumber(Text(box).toStdString()), unit);
    KX_LOG("speaker %d channel %d delay edit value %.3f\n", position, target, static_cast<double>(delay));
    SetText(box, QString::fromStdString(DelayText(delay, unit, false)));
    ShowChannelDelay(target);
    PropagateDelay(target, delay - old);
    SendChannelDelay(target);
}

void EqualizerManager::SetSpeakerDelayUp(int position, bool up)
{
    const int target = FirstOutputWithRole(live_, position);
    if (position < 1 || target < 0)
        return;  // no output plays this position
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    float &delay = live_.channels[static_cast<size_t>(target)].delay;
    const float old = delay;
    delay = std::clamp(delay + (up ? kSpeakerDelayStepMs : -kSpeakerDelayStepMs), 0.0f, kMaxDelayMs);
    KX_LOG("speaker %d channel %d delay edit value %.3f\n", position, target, static_cast<double>(delay));
    SetText(Ctl("spk_delay_%d", position), QString::fromStdString(DelayText(delay, unit, false)));
    ShowChannelDelay(target);
    PropagateDelay(target, delay - old);
    SendChannelDelay(target);
}

void EqualizerManager::StepRoleDelay(bool up)
{
    if (IsValidOutput(live_.currOutChannel))
        SetSpeakerDelayUp(live_.outputs[static_cast<size_t>(live_.currOutChannel)], up);
}

void EqualizerManager::FocusSpeakerDelay(int position)
{
    const int target = FirstOutputWithRole(live_, position);
    if (position >= 1 && target >= 0 && target != live_.currOutChannel)
        SetCurChannelChange(target);
}

void EqualizerManager::SetSpeakerFocus(int position)
{
    if (position < 1 || position > kSpeakerPositions)
        return;
    SetSelected(Ctl("speaker_%d", position), true);
    for (int c = 0; c < kOutputCount; ++c)
        if (live_.outputs[static_cast<size_t>(c)] == position)
            SetCurChannelChange(c);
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
    live_.currOutChannel = channel;
    const int partner = PartnerOf(channel);
    if (partner >= 0)
        SetSelected(Ctl("ch_enable_%d", partner), true);

    SetText(Ctl("label_channel_name"), QStringLiteral("CH%1").arg(channel + 1));
    if (QWidget *single = Ctl("slider_ch_volume"))
        SetValue(single, Tenths(live_.channels[static_cast<size_t>(channel)].gain));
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
    bool anyEnabled = false;
    for (int b = 0; b < kMaxBands; ++b)
        anyEnabled = anyEnabled || IsSelected(Ctl("pt_enable_%d", b));
    SetText(Ctl("btn_bypass"), anyEnabled ? QStringLiteral("${bypass_eq}") : QStringLiteral("${restore_eq}"));
    UpdateEqualizer(-1);
}

void EqualizerManager::ToggleChannelSynchronize(int channel, bool on)
{
    KX_LOG("channel %d synchronize seleted %d\n", channel, on ? 1 : 0);
    if (!IsValidOutput(channel))
        return;
    auto &sync = live_.syncFlags;
    const size_t c = static_cast<size_t>(channel);
    sync[c] = on ? 1 : 0;
    SetSelected(Ctl("ch_enable_%d", channel), on);
    if (on) {
        const Crossover &x = live_.channels[c].crossover;
        for (int m = 0; m < kOutputCount; ++m) {
            if (m == channel || !sync[static_cast<size_t>(m)])
                continue;
            (void)link_->DSP_FILTER(live_.scene, 0, static_cast<uint8_t>(channel), kLowPass,
                                    static_cast<uint8_t>(x.lp.type()), static_cast<uint16_t>(x.lp.fs()),
                                    static_cast<uint8_t>(x.lp.slope()), false);
            (void)link_->DSP_FILTER(live_.scene, 0, static_cast<uint8_t>(channel), kHighPass,
                                    static_cast<uint8_t>(x.hp.type()), static_cast<uint16_t>(x.hp.fs()),
                                    static_cast<uint8_t>(x.hp.slope()), false);
        }
        const uint8_t bypass = IsValidOutput(live_.currOutChannel)
                                   ? live_.channels[static_cast<size_t>(live_.currOutChannel)].bypass
                                   : live_.channels[c].bypass;
        std::array<uint8_t, kOutputCount> flags{};
        for (int m = 0; m < kOutputCount; ++m) {
            if (sync[static_cast<size_t>(m)])
                live_.channels[static_cast<size_t>(m)].bypass = bypass;
            flags[static_cast<size_t>(m)] = live_.channels[static_cast<size_t>(m)].bypass;
        }
        for (int m = 0; m < kOutputCount; ++m)
            if (sync[static_cast<size_t>(m)])
                (void)link_->DSP_EQ_BYPASS(live_.scene, 0, static_cast<uint8_t>(m), static_cast<uint8_t>(m),
                                           &flags[static_cast<size_t>(m)], false);
    }
    const bool anyInGroup = std::any_of(sync.begin(), sync.end(), [](int32_t f) { return f != 0; });
    if (QWidget *link = Ctl("btn_link_output"))
        link->setEnabled(!anyInGroup);

    if (sync[c]) {
        for (int m = 0; m < kOutputCount; ++m) {
            if (!sync[static_cast<size_t>(m)])
                continue;
            const QString text = Text(GainEdit(m));
            if (text.isEmpty())
                continue;  // nothing shown to re-read
            const double db = IsOffText(text) ? static_cast<double>(kMinOutputGain) : TypedNumber(text.toStdString());
            OutputChannel &ch = live_.channels[static_cast<size_t>(m)];
            ch.gain = std::clamp(static_cast<float>(db), kMinOutputGain, kMaxOutputGain);
            const float attenuation = 0.0f - ch.gain;
            (void)link_->DSP_TRIM_CH(live_.scene, 0, static_cast<uint8_t>(m), static_cast<uint8_t>(m), &attenuation,
                                     false);
        }
    }
    SetCurChannelChange(channel);
}

void EqualizerManager::UpdateAllVolumeEdit()
{
    KX_LOG("EqualizerManager::UpdateAllVolumeEdit\n");
    SetText(Ctl("edit_main_volume"), QStringLiteral("%1dB").arg(live_.mainVolume));
    SetValue(Ctl("slider_main_volume"), live_.mainVolume);
    for (int c = 0; c < kOutputCount; ++c) {
        SetValue(GainSlider(c), Tenths(live_.channels[static_cast<size_t>(c)].gain));
        ShowChannelGain(c);
    }
}

} // namespace kx
