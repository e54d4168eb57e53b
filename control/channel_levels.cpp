// Main volume and mute, ACC and the four on/off buttons of the main window.
// Each handler reads its control, lets the edit decide, sends and shows.
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/channel_widgets.h"
#include "control/edits/channel_edits.h"
#include "control/text_color.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>

namespace kx {
using namespace channel_widgets;

// --- main volume and mute ----------------------------------------------------

void EqualizerManager::SetMainVolumeEdit()
{
    // The literal "${off}" token and its translation both map to kMinMainVolume. Any other text
    // goes through TypedInt, so text with no leading number reads as 0.
    const QString text = Text(Ctl("edit_main_volume"));
    KX_LOG("SetMainVolumeEdit %s\n", qUtf8Printable(text));
    const int typed = IsOffText(text) ? kMinMainVolume : TypedInt(text.toStdString());
    // Typed values outside the range are pulled to its ends before anything is sent, e.g. "999"
    // becomes kMaxMainVolume.
    const int v = std::clamp(typed, kMinMainVolume, kMaxMainVolume);
    KX_LOG("on main volume edit change to %d dB\n", v);
    SetMainVolumeRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetMainVolumeSlider()
{
    // InitChannelControls gives this slider the range kMinMainVolume..kMaxMainVolume, so the value
    // is passed on without a clamp.
    const int v = Value(Ctl("slider_main_volume"));
    KX_LOG("SetMainVolumeSlider %g\n", static_cast<double>(v));
    SetMainVolumeRelatedAfterDecidedValue(v);
}

void EqualizerManager::SetMainVolumeUp(bool up)
{
    KX_LOG("SetMainVolumeUp %d \n", up ? 1 : 0);
    // A layout without the main volume slider ignores the step buttons.
    if (!Ctl("slider_main_volume"))
        return;
    // Steps one dB from the model value, not from the slider. At either end the clamp returns the
    // old value, and nothing is sent.
    const int old = live_.mainVolume;
    const int next = std::clamp(old + (up ? 1 : -1), kMinMainVolume, kMaxMainVolume);
    if (next != old)
        SetMainVolumeRelatedAfterDecidedValue(next);
}

void EqualizerManager::SetMainVolumeRelatedAfterDecidedValue(double value)
{
    KX_LOG("SetMainVolumeRelatedAfterDecidedValue %g\n", value);
    // A fractional value is rounded to the nearest whole dB first, e.g. 3.5 becomes 4. The slider
    // and edit below are then set from live_.mainVolume, the value the edit stored, not from
    // value.
    const edits::EditResult r = edits::SetMainVolume(live_, static_cast<int>(std::lround(value)));
    Send(r);
    SetValue(Ctl("slider_main_volume"), live_.mainVolume);
    SetMainVolumeEditText(live_.mainVolume);
    if (QWidget *edit = Ctl("edit_main_volume"))
        edit->update();
    // The mute button is redrawn from the model after every volume change.
    ShowMainMute();
}

void EqualizerManager::SetMainVolumeEditText(int value)
{
    const std::string text = MainVolumeText(value);
    // MainVolumeText returns "" only at -60, so that value shows the "${off}" token, while -59
    // shows "-59dB".
    const QString shown = text.empty() ? QStringLiteral("${off}") : QString::fromStdString(text);
    KX_LOG("SetMainVolumeEditText %s\n", qUtf8Printable(shown));
    if (QWidget *edit = Ctl("edit_main_volume")) {
        SetText(edit, shown);
        edit->update();
    }
}

void EqualizerManager::ToggleMainMute(bool on)
{
    // A click always sends. Other callers pass send false to update the model and button without a
    // command.
    SetMainMute(on, true);
}

void EqualizerManager::SetMainMute(bool on, bool send)
{
    const edits::EditResult r = edits::SetMainMute(live_, on);
    if (send)
        Send(r);
    ShowMainMute();
}

void EqualizerManager::ShowMainMute()
{
    KX_LOG("set main mute to %d\n", live_.mainVolumeMute);
    SetSelected(Ctl("main_mute"), live_.mainVolumeMute != 0);
}

// --- ACC -------------------------------------------------------------------

void EqualizerManager::SetAccEdit()
{
    const QString text = Text(Ctl("edit_acc"));
    KX_LOG("SetAccEdit %s\n", qUtf8Printable(text));
    // Same rule as the main volume edit: "off" reads as kMinAcc, and other text is clamped to
    // kMinAcc..kMaxAcc.
    const int typed = IsOffText(text) ? kMinAcc : TypedInt(text.toStdString());
    SetAccRelatedAfterDecidedValue(std::clamp(typed, kMinAcc, kMaxAcc));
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
    if (!Ctl("slider_acc"))
        return;
    const int old = live_.acc;
    // One step per press. The value is unchanged at the ends, and then nothing is sent.
    const int next = std::clamp(old + (up ? 1 : -1), kMinAcc, kMaxAcc);
    if (next != old)
        SetAccRelatedAfterDecidedValue(next);
}

void EqualizerManager::SetAccRelatedAfterDecidedValue(int value)
{
    KX_LOG("SetAccRelatedAfterDecidedValue %d\n", value);
    // No rounding here, since the value is already an int. ShowAcc then redraws the slider and
    // edit from live_.acc.
    Send(edits::SetAcc(live_, value));
    ShowAcc();
}

void EqualizerManager::ShowAcc()
{
    SetValue(Ctl("slider_acc"), live_.acc);
    if (QWidget *edit = Ctl("edit_acc")) {
        // The minimum shows as "off", and SetAccEdit reads "off" back as kMinAcc, so the value
        // survives a round trip through the edit.
        SetText(edit, live_.acc == kMinAcc ? QStringLiteral("${off}") : QString::number(live_.acc));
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
    // The on and off states differ in label and text colour.
    SetText(button, QString::fromLatin1(on ? onText : offText));
    SetTextColor(button, on ? 0xFFFFFFFFu : 0xFFFF0000u);
    // Returns the shown state, or true when the layout has no such button.
    return on;
}

bool EqualizerManager::ClickedOn(const char *name) const
{
    QWidget *button = Ctl(name);
    // A missing button reads as selected, so its Toggle handler below turns the switch on,
    // matching ShowOnOff.
    return button ? IsSelected(button) : true;
}

void EqualizerManager::ShowSwitches()
{
    ShowOnOff("btn_amp_onoff", live_.ampOn != 0, "${amp_on}", "${amp_off}");
    ShowOnOff("btn_rem_out1_onoff", live_.remote1On != 0, "${rem_out1_on}", "${rem_out1_off}");
    ShowOnOff("btn_rem_out2_onoff", live_.remote2On != 0, "${rem_out2_on}", "${rem_out2_off}");
    // A nonzero live_.impedance shows the 2-ohm label, and zero shows the 4-ohm label.
    ShowOnOff("btn_2ohm_spk", live_.impedance != 0, "${btn_2ohm_spk}", "${btn_4ohm_spk}");
}

// Each toggle takes the button's selected state after the click as the new value and always sends
// it.
void EqualizerManager::ToggleAmp() { SetAmpOn(ClickedOn("btn_amp_onoff"), true); }
void EqualizerManager::ToggleRemOut1() { SetRemOut1OnOffButton(ClickedOn("btn_rem_out1_onoff"), true); }
void EqualizerManager::ToggleRemOut2() { SetRemOut2OnOffButton(ClickedOn("btn_rem_out2_onoff"), true); }
void EqualizerManager::ToggleSpkOhm() { SetSpkOhmButton(ClickedOn("btn_2ohm_spk"), true); }

// A switch whose button the layout lacks counts as on.
void EqualizerManager::SetSwitch(const char *button, bool on, bool send,
                                 edits::EditResult (*edit)(ParameterSet &, bool))
{
    // Passing on || !Ctl(button) means a layout without the button can only set the switch on.
    const edits::EditResult r = edit(live_, on || !Ctl(button));
    if (send)
        Send(r);
    // All four buttons are redrawn from live_, not only the one that changed.
    ShowSwitches();
}

void EqualizerManager::SetAmpOn(bool on, bool send)
{
    SetSwitch("btn_amp_onoff", on, send, edits::SetAmpOn);
}

void EqualizerManager::SetRemOut1OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut1OnOffButton : %d\n", on ? 1 : 0);
    SetSwitch("btn_rem_out1_onoff", on, send,
              [](ParameterSet &set, bool v) { return edits::SetRemoteOutput(set, 1, v); });
}

void EqualizerManager::SetRemOut2OnOffButton(bool on, bool send)
{
    KX_LOG("SetRemOut2OnOffButton : %d\n", on ? 1 : 0);
    SetSwitch("btn_rem_out2_onoff", on, send,
              [](ParameterSet &set, bool v) { return edits::SetRemoteOutput(set, 2, v); });
}

void EqualizerManager::SetSpkOhmButton(bool on, bool send)
{
    KX_LOG("SetSpkOhmButton : %d\n", on ? 1 : 0);
    // true is passed for the selected button, the state ShowSwitches labels as 2 ohm.
    SetSwitch("btn_2ohm_spk", on, send, edits::SetImpedance);
}

} // namespace kx
