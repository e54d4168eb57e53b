// The one way an edit reaches the amplifier and the window: its commands go
// out queued, in order, each refusal logged with the command's name; then
// the views it marked are shown again from the model.
#include "control/equalizer_manager.h"

#include "control/channel_text.h"
#include "control/channel_widgets.h"
#include "link/send_command.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

namespace kx {
using namespace channel_widgets;
using edits::View;

// The format carries the link state's trim_two_byte flag, read with load() at the moment an edit
// is built, so edits follow whatever the link last recorded.
edits::WireFormat EqualizerManager::Wire() const
{
    return edits::WireFormat{link_->State().trim_two_byte.load()};
}

// Commands go out in the edit's listed order and only those SendCommand accepts are counted; a
// refusal is logged and the loop goes on, so later commands are still sent. An edit with no
// commands returns 0.
int EqualizerManager::Send(const edits::EditResult &result)
{
    int sent = 0;
    for (const CommandData &command : result.Commands()) {
        if (SendCommand(*link_, command, false))
            ++sent;
        else
            KX_LOG("%s was not sent\n", command.name);
    }
    return sent;
}

// The commands go out before the views are redrawn, and RecordEdit runs last. Send's count is
// ignored here, so the views are redrawn from the model even when a command was refused.
void EqualizerManager::Apply(const edits::EditResult &result)
{
    Send(result);
    RefreshViews(result);
    RecordEdit();
}

// Per-output views are checked for all eight outputs. Crossover and band views are redrawn only
// when the edit touched the output being edited.
void EqualizerManager::RefreshViews(const edits::EditResult &result)
{
    for (int c = 0; c < kOutputCount; ++c) {
        if (result.Changed(c, View::Gain)) {
            // The gain slider works in tenths, through Tenths().
            SetValue(GainSlider(c), Tenths(live_.channels[size_t(c)].gain));
            ShowChannelGain(c);
        }
        if (result.Changed(c, View::Mute))
            ShowChannelMute(c);
        if (result.Changed(c, View::Phase))
            ShowChannelPhase(c);
        if (result.Changed(c, View::Delay)) {
            ShowChannelDelay(c);
            UpdateSpeakerPicture(c);
        }
    }
    RefreshRoleViews(result);
    const int current = live_.currOutChannel;
    if (result.Changed(current, View::Crossover))
        ShowCrossover();
    if (result.Changed(current, View::Bands) || result.Changed(current, View::Bypass))
        RefreshBandEditors();
    if (result.Changed(View::MainVolume)) {
        SetValue(Ctl("slider_main_volume"), live_.mainVolume);
        SetMainVolumeEditText(live_.mainVolume);
    }
    if (result.Changed(View::MainMute))
        SetSelected(Ctl("main_mute"), live_.mainVolumeMute != 0);
    if (result.Changed(View::Acc))
        ShowAcc();
    if (result.Changed(View::Switches))
        ShowSwitches();
    if (result.Changed(View::Source))
        ShowSource();
    if (result.Changed(View::Routing))
        ShowRouting();
}

} // namespace kx
