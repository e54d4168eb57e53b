// Read-back of the amplifier's replies: levels, mutes, phases, delays and
// switches. Scene 0 is the live set and updates the window; scenes 1..10
// only fill their cached sets. The record of a message is freed here
// whatever happens to it.
#include "control/equalizer_manager.h"

#include "control/edits/input_edits.h"
#include "control/edits/reported_values.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "model/input_sources.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kx {

void EqualizerManager::ReadDspValueCallback(PostedMessage &msg)
{
    // The reply id comes in wParam. lParam is the value for replies that report a single number;
    // the rest bring a typed record, which each case checks with dynamic_cast and drops when it is
    // of another type.
    const unsigned id = static_cast<unsigned>(msg.wParam);
    KX_LOG("ReadDspValueCallback 0x%02x\n", id);
    const intptr_t scalar = msg.lParam;
    MessageRecord *record = msg.record.get();
    // What the amplifier reports is no edit of the user's: no undo step.
    applyingReport_ = true;

    switch (id) {
    // Filter, band and bypass replies go to ReadDspEqValue, and role, link, lock and bridge
    // replies go to ReadDspRoleValue. Both free the record themselves, so the reset at the end
    // finds it empty.
    case dsp::FILTER:
    case dsp::EQ_CH:
    case dsp::EQ_BYPASS:
        ReadDspEqValue(msg);
        break;

    case dsp::SOURCE_SWITCH: {
        const int source = edits::SourceFromDeviceCode(int(scalar));
        // A source the model already holds only redraws the source list; a new one runs
        // SelectSource on the live set and refreshes what the result marks.
        if (source != live_.source)
            RefreshViews(edits::SelectSource(live_, source));
        else
            ShowSource();
        break;
    }
    case dsp::MIX_CH:
        if (const auto *r = dynamic_cast<const MixReply *>(record)) {
            ParameterSet *set = SetForScene(r->scene);
            // Replies naming an unknown scene, output or source are dropped. Every scene's routing
            // mask is stored, but the options are redrawn only for the live set's current source.
            if (!set || !IsValidOutput(r->channel) || r->source < 0 || r->source >= kSourceCount)
                break;
            set->inputs[size_t(r->source)][size_t(r->channel)] = r->inputMask;
            if (set == &live_ && r->source == live_.source) {
                KX_LOG("set mix source = %d, ch = %d, mix_in = 0x%x\n", r->source, r->channel,
                       unsigned(r->inputMask));
                ShowRouting();
            }
        }
        break;
    case dsp::INPUT_MIX_CH_TRIM:
        if (const auto *r = dynamic_cast<const InputMixTrimReply *>(record)) {
            KX_LOG("DSP_INPUT_MIX_CH_TRIM source %d, in_ch %d out_ch_x %d, out_ch_y %d\n", r->source,
                   r->inChannel, r->fromOut, r->toOut);
            ParameterSet *set = SetForScene(r->scene);
            if (!set || r->source < 0 || r->source >= kSourceCount || r->inChannel < 0 || r->inChannel >= kInputRows)
                break;
            // The reply covers outputs fromOut..toOut, and its trims start at fromOut: with
            // fromOut 2 and toOut 5, output 3 takes trims[1]. The range is clipped to valid
            // outputs, and the loop stops early when the trims run out.
            for (int o = std::max(r->fromOut, 0); o <= std::min(r->toOut, kOutputCount - 1); ++o) {
                const size_t k = size_t(o - r->fromOut);
                if (k >= r->trims.size())
                    break;
                set->inputMixVolume[size_t(r->source)][size_t(r->inChannel)][size_t(o)] =
                    edits::ReportedCrossingLevel(*set, r->source, r->inChannel, o, r->trims[k]);
            }
        }
        break;
    case dsp::CROSS_SOURCE_MIX:
    case dsp::CROSS_SOURCE_MIX_CS47048:
        if (const auto *r = dynamic_cast<const CrossMixReply *>(record))
            StoreCrossMix(*r, id == dsp::CROSS_SOURCE_MIX_CS47048);
        break;
    case dsp::HPF_Q_FACT_MODE:
    case dsp::LPF_Q_FACT_MODE:
        // Q-factor modes are only logged, never stored; the upper end of the channel range is
        // clipped to the modes the reply carries.
        if (const auto *r = dynamic_cast<const QFactorModeReply *>(record))
            for (int c = r->fromChannel; c <= std::min<int>(r->toChannel, int(r->modes.size()) - 1); ++c)
                KX_LOG(id == dsp::HPF_Q_FACT_MODE ? "ch(%d): hpf_q_fact->mode = %d\n"
                                                  : "ch(%d): lpf_q_fact->mode = %d\n",
                       c, r->modes[size_t(c)]);
        break;
    case dsp::FAC_PRESET:
        KX_LOG("factory preset mode = %d\n", int(scalar));
        break;
    case dsp::SETUP_MODE:
        KX_LOG("setup_mode mode = %d\n", int(scalar));
        break;
    case dsp::DSP_STATUS:
        KX_LOG("DSP_DSP_STATUS on_off = %d\n", int(scalar));
        // The amplifier says its processor is off: nothing the panel sends
        // would be heard, so the connection ends and the user is told why.
        if (scalar == 0) {
            DisconnectDevice();
            ShowTips(QStringLiteral("${dsp_is_off}"));
        }
        break;
    case dsp::VOLUME: {
        // A volume reply ends the main-volume poll that a source switch starts.
        if (hooks_.stopVolumePoll)
            hooks_.stopVolumePoll();
        KX_LOG("DSP_VOLUME %d\n", static_cast<int>(scalar));
        // The message value is clamped into int range before narrowing, so an oversized value
        // cannot wrap; ReportedMainVolume then turns it into the dB value that the slider and the
        // text show.
        const int v = edits::ReportedMainVolume(static_cast<int>(std::clamp<intptr_t>(scalar, INT_MIN, INT_MAX)));
        live_.mainVolume = v;
        SetValue(Ctl("slider_main_volume"), v);
        SetText(Ctl("edit_main_volume"), QStringLiteral("%1dB").arg(v));
        KX_LOG("DSP_VOLUME UI:%d\n", v);
        break;
    }
    case dsp::MUTE:
        // Any non-zero value counts as muted, for the model flag and for the button alike.
        live_.mainVolumeMute = scalar != 0 ? 1 : 0;
        SetSelected(Ctl("main_mute"), scalar != 0);
        break;
    case dsp::AMP_MUTE:
        // A reported amp mute of 0 shows the amplifier as on; any other value shows it as off.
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
            // A delay that ReportedDelay rejects leaves the stored delay unchanged. For the live
            // set, an accepted one also redraws the output's delay and its speaker picture.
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
        // Stored scenes only keep the flag; the live set goes through SetChannelMute or
        // SetChannelPhase, so the window follows.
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
    case dsp::SUBWOOFER_VOLUME:
    case dsp::INPUT_CH_PHASE:
    case dsp::CH_SOLO:
    case dsp::SPK_CH_CONFIG:
        break;  // reported, but nothing of the panel's shows or keeps them
    default:
        KX_LOG("ReadDspValueCallback: reply 0x%02x is not one the panel applies\n", id);
        break;
    }
    msg.record.reset();
    // The flag stays set through every case, the nested readers included, and is cleared before
    // history_ is given the live set as it now stands.
    applyingReport_ = false;
    history_.Follow(live_);
}

void EqualizerManager::StoreCrossMix(const CrossMixReply &r, bool cs47048)
{
    ParameterSet *set = SetForScene(r.scene);
    if (!set || r.source >= kSourceCount || r.channel >= kOutputCount)
        return;
    // The raw gain arrives offset by kCrossMixGainOffset. Subtracting the offset and clamping to
    // the model's bounds means a raw kCrossMixGainOffset + 3 is stored as 3, when 3 lies within
    // those bounds.
    const int gain = std::clamp(int(r.viceGain) - kCrossMixGainOffset, kMinCrossMixGain, kMaxCrossMixGain);
    // Only the live set's replies are logged; every set stores the same three values below.
    if (set == &live_) {
        if (cs47048)
            KX_LOG("set cross source mix cs47048, source = %d, ch = %d(%d), with source = %d, ch = %d, gain = %d\n",
                   r.source, r.channel, r.channel, r.viceSource, r.viceChannel, r.viceGain);
        else
            KX_LOG("set cross source mix, source = %d, ch = %d, with source = %d, ch = %d, gain = %d\n", r.source,
                   r.channel, r.viceSource, r.viceChannel, r.viceGain);
    }
    // The live reply carries the partner source as an index, a stored
    // scene's as its device code.
    const int viceSource = set == &live_ ? int(r.viceSource) : int(r.viceSource) - kSourceWireBase;
    set->csmViceSource[r.source][r.channel] = viceSource;
    set->csmViceCh[r.source][r.channel] = r.viceChannel;
    set->csmViceGain[r.source][r.channel] = gain;
}

} // namespace kx
