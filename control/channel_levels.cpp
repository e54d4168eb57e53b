// Main volume and mute, ACC and the four on/off buttons of the main window.
// Commands are queued on the link (dropped while the queue is off).
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/channel_widgets.h"
#include "control/text_color.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>

namespace kx {
using namespace channel_widgets;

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

bool EqualizerManager::ShowOnOff(const char *name, bool on, const char *onText, const char *offText)
{
    QWidget *button = Ctl(name);
    if (!button)
        return true;  // nothing to show it: the switch counts as on
    SetSelected(button, on);
    SetText(button, QString::fromLatin1(on ? onText : offText));
    SetTextColor(button, on ? 0xFFFFFFFFu : 0xFFFF0000u);
    return on;
}

bool EqualizerManager::ClickedOn(const char *name) const
{
    QWidget *button = Ctl(name);
    return button ? IsSelected(button) : true;
}

void EqualizerManager::ToggleAmp() { SetAmpOn(ClickedOn("btn_amp_onoff"), true); }
void EqualizerManager::ToggleRemOut1() { SetRemOut1OnOffButton(ClickedOn("btn_rem_out1_onoff"), true); }
void EqualizerManager::ToggleRemOut2() { SetRemOut2OnOffButton(ClickedOn("btn_rem_out2_onoff"), true); }
void EqualizerManager::ToggleSpkOhm() { SetSpkOhmButton(ClickedOn("btn_2ohm_spk"), true); }

void EqualizerManager::SetAmpOn(bool on, bool send)
{
    on = ShowOnOff("btn_amp_onoff", on, "${amp_on}", "${amp_off}");
    live_.ampOn = on ? 1 : 0;
    if (send)
        (void)link_->DSP_AMP_MUTE(on ? 0 : 1, false);
}

void EqualizerManager::SetRemOut1OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut1OnOffButton : %d\n", on ? 1 : 0);
    live_.remote1On = ShowOnOff("btn_rem_out1_onoff", on, "${rem_out1_on}", "${rem_out1_off}") ? 1 : 0;
    if (send)
        (void)link_->DSP_REM_OUT(live_.remote1On ? 1 : 0, live_.remote2On ? 1 : 0, false);
}

void EqualizerManager::SetRemOut2OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut2OnOffButton : %d\n", on ? 1 : 0);
    live_.remote2On = ShowOnOff("btn_rem_out2_onoff", on, "${rem_out2_on}", "${rem_out2_off}") ? 1 : 0;
    if (send)
        (void)link_->DSP_REM_OUT(live_.remote1On ? 1 : 0, live_.remote2On ? 1 : 0, false);
}

void EqualizerManager::SetSpkOhmButton(bool on, bool send)
{
    KX_LOG("SetSpkOhmButton : %d\n", on ? 1 : 0);
    on = ShowOnOff("btn_2ohm_spk", on, "${btn_2ohm_spk}", "${btn_4ohm_spk}");
    live_.impedance = on ? 1 : 0;
    if (send)
        (void)link_->DSP_SPK_OHM(on ? 1 : 0, false);
}

} // namespace kx
