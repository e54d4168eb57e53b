// Read-back of the amplifier's replies: levels, mutes, phases, delays and
// switches. Scene 0 is the live set and updates the window; scenes 1..10
// only fill their cached sets. The record of a message is freed here
// whatever happens to it.
#include "control/equalizer_manager.h"

#include "control/edits/reported_values.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kx {

void EqualizerManager::ReadDspValueCallback(PostedMessage &msg)
{
    const unsigned id = static_cast<unsigned>(msg.wParam);
    KX_LOG("ReadDspValueCallback 0x%02x\n", id);
    const intptr_t scalar = msg.lParam;
    MessageRecord *record = msg.record.get();

    switch (id) {
    case dsp::FILTER:
    case dsp::EQ_CH:
    case dsp::EQ_BYPASS:
        ReadDspEqValue(msg);
        break;

    case dsp::VOLUME: {
        if (hooks_.stopVolumePoll)
            hooks_.stopVolumePoll();
        KX_LOG("DSP_VOLUME %d\n", static_cast<int>(scalar));
        const int v = edits::ReportedMainVolume(static_cast<int>(std::clamp<intptr_t>(scalar, INT_MIN, INT_MAX)));
        live_.mainVolume = v;
        SetValue(Ctl("slider_main_volume"), v);
        SetText(Ctl("edit_main_volume"), QStringLiteral("%1dB").arg(v));
        KX_LOG("DSP_VOLUME UI:%d\n", v);
        break;
    }
    case dsp::MUTE:
        live_.mainVolumeMute = scalar != 0 ? 1 : 0;
        SetSelected(Ctl("main_mute"), scalar != 0);
        break;
    case dsp::AMP_MUTE:
        SetAmpOn(scalar == 0, false);
        break;
    case dsp::REM_OUT:
        if (const auto *r = dynamic_cast<const RemOutReply *>(record)) {
            KX_LOG("DSP_REM_OUT rem_out1 = %d, rem_out1 = %d\n", r->value[0], r->value[1]);
            SetRemOut1OnOffButton(r->value[0] != 0, false);
            SetRemOut2OnOffButton(r->value[1] != 0, false);
        }
        break;
    case dsp::SPK_OHM:
        KX_LOG("DSP_SPK_OHM spk_ohm = %d\n", static_cast<int>(scalar));
        SetSpkOhmButton(scalar != 0, false);
        break;

    case dsp::DELAY_CH:
    case dsp::TRIM_CH: {
        const auto *r = dynamic_cast<const ChannelFloatReply *>(record);
        ParameterSet *set = r ? SetForScene(r->scene) : nullptr;
        if (!set || !IsValidOutput(r->channel))
            break;
        const int c = r->channel;
        OutputChannel &ch = set->channels[static_cast<size_t>(c)];
        if (id == dsp::DELAY_CH) {
            const std::optional<float> delay = edits::ReportedDelay(r->value);
            if (!delay)
                break;
            ch.delay = *delay;
            if (set == &live_) {
                ShowChannelDelay(c);
                UpdateSpeakerPicture(c);
                KX_LOG("update UI ch_delay->ch = %d, Delay %.3f\n", c, static_cast<double>(r->value));
            }
        } else if (set != &live_) {
            if (const std::optional<float> gain = edits::ReportedGain(r->value))
                ch.gain = *gain;
        } else {
            Apply(edits::ApplyReportedLiveGain(live_, Wire(), c, r->value));
        }
        break;
    }
    case dsp::MUTE_CH:
    case dsp::PHASE_CH: {
        const auto *r = dynamic_cast<const ChannelValueReply *>(record);
        ParameterSet *set = r ? SetForScene(r->scene) : nullptr;
        if (!set || !IsValidOutput(r->channel))
            break;
        const int c = r->channel;
        const bool on = r->value != 0;
        OutputChannel &ch = set->channels[static_cast<size_t>(c)];
        if (set != &live_) {
            (id == dsp::MUTE_CH ? ch.mute : ch.phase) = on ? 1 : 0;
        } else if (id == dsp::MUTE_CH) {
            SetChannelMute(c, on);  // the bridged partner keeps its own
        } else {
            SetChannelPhase(c, on);
            KX_LOG("channel %d phase seleted %d\n", c, on ? 1 : 0);
        }
        break;
    }
    case dsp::CH_TYPE:
    case dsp::CH_LINK:
    case dsp::CH_LOCK:
    case dsp::OUPUT_BRIDGE:
        ReadDspRoleValue(msg);
        break;
    default:
        break;  // not this window's concern here; the record goes with the message
    }
    msg.record.reset();
}

} // namespace kx
