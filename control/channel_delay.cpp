// Output delays in ms, cm or inches, their sliders, and the speaker
// picture with its per-position delay boxes.
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/channel_widgets.h"
#include "control/edits/channel_edits.h"
#include "model/speaker_roles.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>

namespace kx {
using namespace channel_widgets;

// --- delay -------------------------------------------------------------------------

void EqualizerManager::ShowChannelDelay(int channel)
{
    if (!IsValidOutput(channel))
        return;
    const float ms = live_.channels[static_cast<size_t>(channel)].delay;
    // The unit is read from the selector on each call; the model always holds milliseconds.
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    SetText(Ctl("edit_ch_delay_%d", channel), QString::fromStdString(DelayText(ms, unit, true)));
    // The slider works in microseconds: 1.25 ms sets 1250.
    SetValue(Ctl("slider_ch_delay_%d", channel), static_cast<int>(std::lround(ms * 1000.0f)));
}

void EqualizerManager::SetChannelDelay(int channel, float ms, bool propagate)
{
    // Every caller in this file passes propagate as true.
    Apply(edits::SetOutputDelay(live_, channel, ms, DelayUnitFromIndex(DelayUnitIndex()), propagate));
}

void EqualizerManager::SetChDelayEdit(int channel)
{
    if (!IsValidOutput(channel))
        return;
    const QString text = Text(Ctl("edit_ch_delay_%d", channel));
    // The typed number is taken in the selected unit and converted to milliseconds by
    // DelayFromTyped.
    const float ms = DelayFromTyped(TypedNumber(text.toStdString()), DelayUnitFromIndex(DelayUnitIndex()));
    SetChannelDelay(channel, ms, true);
}

void EqualizerManager::SetChDelaySlider(int channel)
{
    QWidget *slider = Ctl("slider_ch_delay_%d", channel);
    if (!IsValidOutput(channel) || !slider)
        return;
    // The slider's microseconds divided by 1000 give milliseconds.
    SetChannelDelay(channel, static_cast<float>(Value(slider)) / 1000.0f, true);
}

void EqualizerManager::SetChDelayUp(int channel, bool up)
{
    KX_LOG("SetChDelayUp %d \n", up ? 1 : 0);
    if (!IsValidOutput(channel) || !Ctl("slider_ch_delay_%d", channel))
        return;
    // The step works in whole microseconds, clamped to 0..kMaxDelayMs. A press that the clamp
    // leaves unchanged sends nothing.
    const int old = static_cast<int>(std::lround(live_.channels[static_cast<size_t>(channel)].delay * 1000.0f));
    const int next = std::clamp(old + (up ? kDelaySliderStepUs : -kDelaySliderStepUs), 0,
                                static_cast<int>(kMaxDelayMs * 1000.0f));
    if (next != old)
        SetChannelDelay(channel, static_cast<float>(next) / 1000.0f, true);
}

void EqualizerManager::ShowChannelDelaySlider(int channel)
{
    for (int c = 0; c < kOutputCount; ++c) {
        // Only the given output's slider is visible; the other outputs show their placeholder. An
        // output outside 0..7 hides every slider.
        SetVisible(Ctl("slider_ch_delay_%d", c), c == channel);
        SetVisible(Ctl("control_empty_%d", c), c != channel);
    }
}

void EqualizerManager::SetDelayUnit()
{
    KX_LOG("EqualizerManager::SetDelayUnit %d\n", DelayUnitIndex());
    // A unit change only redraws the text; no edit is sent.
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
    // Roles outside 1..kSpeakerPositions have no place in the picture and leave it untouched.
    if (role < 1 || role > kSpeakerPositions)
        return;
    const DelayUnit unit = DelayUnitFromIndex(DelayUnitIndex());
    if (QWidget *box = Ctl("spk_delay_%d", role)) {
        SetText(box,
                QString::fromStdString(DelayText(live_.channels[static_cast<size_t>(channel)].delay, unit, false)));
        box->setVisible(true);
    }
    SetVisible(Ctl("spk_con_%d", role), false);
    SetVisible(Ctl("speaker_%d", role), true);
}

void EqualizerManager::RebuildSpeakerPicture()
{
    // Everything is hidden first, so a position no output plays stays hidden; each output then
    // shows its own role again.
    for (int p = 1; p <= kSpeakerPositions; ++p) {
        SetVisible(Ctl("speaker_%d", p), false);
        SetVisible(Ctl("spk_con_%d", p), false);
        SetVisible(Ctl("spk_delay_%d", p), false);
    }
    for (int c = 0; c < kOutputCount; ++c) {
        const std::string_view label = RoleLabel(live_.outputs[static_cast<size_t>(c)]);
        // An empty role label shows the empty token.
        SetText(Ctl("ch_output_btn_%d", c), label.empty() ? QStringLiteral("${empty}")
                                                           : QString::fromLatin1(label.data(), qsizetype(label.size())));
        UpdateSpeakerPicture(c);
    }
}

namespace {

// Returns the lowest-numbered output with the role, or -1. When several outputs share a role, the
// speaker box edits only the first.
int FirstOutputWithRole(const ParameterSet &set, int role)
{
    for (int c = 0; c < kOutputCount; ++c)
        if (set.outputs[static_cast<size_t>(c)] == role)
            return c;
    return -1;
}

} // namespace

void EqualizerManager::SetSpeakerDelay(int position, int target, float ms)
{
    const edits::EditResult r = edits::SetSpeakerDelay(live_, target, ms, DelayUnitFromIndex(DelayUnitIndex()));
    // This logs the delay as the model holds it after the edit.
    KX_LOG("speaker %d channel %d delay edit value %.3f\n", position, target,
           static_cast<double>(live_.channels[static_cast<size_t>(target)].delay));
    Apply(r);
}

void EqualizerManager::SetSpeakerDelayEdit(int position)
{
    const int target = FirstOutputWithRole(live_, position);
    // A negative target means no output plays this position.
    if (position < 1 || target < 0)
        return;
    const QString typed = Text(Ctl("spk_delay_%d", position));
    SetSpeakerDelay(position, target,
                    DelayFromTyped(TypedNumber(typed.toStdString()), DelayUnitFromIndex(DelayUnitIndex())));
}

void EqualizerManager::SetSpeakerDelayUp(int position, bool up)
{
    const int target = FirstOutputWithRole(live_, position);
    if (position < 1 || target < 0)
        return;  // no output plays this position
    const float delay = live_.channels[static_cast<size_t>(target)].delay;
    SetSpeakerDelay(position, target,
                    std::clamp(delay + (up ? kSpeakerDelayStepMs : -kSpeakerDelayStepMs), 0.0f, kMaxDelayMs));
}

void EqualizerManager::StepRoleDelay(bool up)
{
    // The current output's role is used as the speaker position.
    if (IsValidOutput(live_.currOutChannel))
        SetSpeakerDelayUp(live_.outputs[static_cast<size_t>(live_.currOutChannel)], up);
}

void EqualizerManager::FocusSpeakerDelay(int position)
{
    const int target = FirstOutputWithRole(live_, position);
    // Switches only when a different output plays the position.
    if (position >= 1 && target >= 0 && target != live_.currOutChannel)
        SetCurChannelChange(target);
}

void EqualizerManager::SetSpeakerFocus(int position)
{
    if (position < 1 || position > kSpeakerPositions)
        return;
    SetSelected(Ctl("speaker_%d", position), true);
    // Every output with this role becomes current in turn, so the last one in order stays current.
    for (int c = 0; c < kOutputCount; ++c)
        if (live_.outputs[static_cast<size_t>(c)] == position)
            SetCurChannelChange(c);
}

} // namespace kx
