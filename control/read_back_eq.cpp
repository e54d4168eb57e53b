// What the amplifier reports about filters (id 5), equaliser bands (id 6)
// and the equaliser bypass (id 18): stored into the addressed set; the
// window follows only for the live set's current output.
#include "control/eq_controls.h"

#include "control/edits/reported_values.h"
#include "link/command_data.h"
#include "link/reply_records.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"

#include <cmath>

namespace kx {

namespace {
// Yields null for a missing record or for one of another type; each reader then drops the reply.
template <typename R>
R *RecordOf(PostedMessage &msg)
{
    return dynamic_cast<R *>(msg.record.get());
}
} // namespace

void EqualizerManager::ReadDspEqValue(PostedMessage &msg)
{
    switch (msg.wParam) {
    case dsp::FILTER: ReadFilterReply(msg); break;
    case dsp::EQ_CH: ReadBandReply(msg); break;
    case dsp::EQ_BYPASS: ReadEqBypassReply(msg); break;
    default: break;
    }
    // Whatever the id, the record is freed once the matching reader has used it.
    msg.record.reset();
}

void EqualizerManager::ReadFilterReply(PostedMessage &msg)
{
    const FilterReply *r = RecordOf<FilterReply>(msg);
    ParameterSet *set = r ? SetForScene(r->scene) : nullptr;
    if (!set || !IsValidOutput(r->channel)) {
        // A null record is logged as scene -1 and output -1.
        KX_LOG("filter reply for scene %d output %d ignored\n", r ? r->scene : -1, r ? r->channel : -1);
        return;
    }
    Crossover &x = set->channels[size_t(r->channel)].crossover;
    // Both filters take the reported frequency, slope and type as they come; only the live set's
    // current output redraws the crossover.
    x.hp.SetFrequency(r->hpFreq);
    x.hp.SetSlope(r->hpSlope);
    x.hp.SetType(r->hpType);
    x.lp.SetFrequency(r->lpFreq);
    x.lp.SetSlope(r->lpSlope);
    x.lp.SetType(r->lpType);
    if (set == &live_ && r->channel == live_.currOutChannel)
        SetFreqDivider();
}

void EqualizerManager::ReadBandReply(PostedMessage &msg)
{
    const EqBandReply *r = RecordOf<EqBandReply>(msg);
    ParameterSet *set = r ? SetForScene(r->scene) : nullptr;
    // The band index is bounded by the live set's band count for that output, even when the reply
    // addresses a stored scene.
    if (!set || !IsValidOutput(r->channel) || r->band < 0 || r->band >= live_.BandCount(r->channel)) {
        KX_LOG("EQ band reply for scene %d output %d band %d dropped\n", r ? r->scene : -1, r ? r->channel : -1,
               r ? r->band : -1);
        return;
    }
    const std::optional<EqBand> reported = edits::ReportedBand(r->freq, r->q, r->gain);
    // A reply that ReportedBand cannot turn into a band is dropped whole, leaving the stored band
    // as it was.
    if (!reported) {
        KX_LOG("EQ band reply for output %d band %d carries no number: dropped\n", r->channel, r->band);
        return;
    }
    EqBand &b = set->Bands(r->channel)[size_t(r->band)];
    b.freq = reported->freq;
    b.eqFactor = reported->eqFactor;
    b.eqGain = reported->eqGain;
    if (set != &live_)
        return;
    // Only a live band is marked enabled, while stored scenes keep their enable flag; only the
    // current output's row is redrawn.
    b.enable = 1;
    if (r->channel == live_.currOutChannel)
        ShowBandRow(r->band);
}

void EqualizerManager::ReadEqBypassReply(PostedMessage &msg)
{
    const ChannelValueReply *r = RecordOf<ChannelValueReply>(msg);
    ParameterSet *set = r ? SetForScene(r->scene) : nullptr;
    if (!set || !IsValidOutput(r->channel)) {
        KX_LOG("EQ bypass reply for scene %d output %d ignored\n", r ? r->scene : -1, r ? r->channel : -1);
        return;
    }
    // Any non-zero value means bypassed.
    set->channels[size_t(r->channel)].bypass = r->value != 0 ? 1 : 0;
    if (set == &live_ && r->channel == live_.currOutChannel)
        SetBypassText(r->value != 0);
}

} // namespace kx
