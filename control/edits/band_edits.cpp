#include "control/edits/band_edits.h"

#include <algorithm>
#include <cmath>

#include "control/edits/edit_group.h"
#include "control/edits/set_commands.h"

namespace kx::edits {
namespace {

bool InUse(const ParameterSet &set, int output, int band)
{
    return band >= 0 && size_t(band) < set.BandsInUse(output).size();
}

bool Bypassed(const ParameterSet &set, int output) { return set.channels[size_t(output)].bypass == 1; }

bool Near(float a, float b, float within) { return std::fabs(a - b) < within; }

// While the equaliser is bypassed the user hears it flat, and an edit starts
// from that: every band that still holds a gain is cleared and sent first,
// on the current output, its group members in its half and its partner.
void UnbypassOnEdit(ParameterSet &set, EditResult &r)
{
    auto clear = [&](int output) {
        if (!Bypassed(set, output))
            return;
        std::span<EqBand> bands = set.BandsInUse(output);
        for (size_t i = 0; i < bands.size(); ++i) {
            if (!NonZeroGain(bands[i].eqGain))
                continue;
            bands[i].eqGain = 0.0f;
            bands[i].enable = 1;
            r.Mark(output, View::Bands);
            r.Send(BandCommand(set, output, int(i)));
        }
    };
    const int c = set.currOutChannel;
    clear(c);
    for (int m : OtherSyncMembersInHalf(set, c))
        clear(m);
    if (const int partner = PartnerOf(set, c); partner != kNoPartner)
        clear(partner);
}

// The EQ bypass after a band of the current output took `newGain`: off while
// any band plays a gain, on when all are flat. The group and the partner
// take the current output's flag.
void FollowBypass(ParameterSet &set, float newGain, EditResult &r)
{
    const int c = set.currOutChannel;
    uint8_t b = 0;
    if (!NonZeroGain(newGain)) {
        b = 1;
        for (const EqBand &band : set.BandsInUse(c))
            if (NonZeroGain(band.eqGain))
                b = 0;
    }
    OutputChannel &cur = set.channels[size_t(c)];
    r.Mark(c, View::Bypass);
    if (cur.bypass != b) {
        cur.bypass = b;
        r.Send(EqBypassCommand(set, c));
    }
    std::vector<int> others = SyncMembers(set, c);
    if (const int partner = PartnerOf(set, c); partner != kNoPartner)
        others.push_back(partner);
    for (int m : others) {
        if (m == c || set.channels[size_t(m)].bypass == cur.bypass)
            continue;
        set.channels[size_t(m)].bypass = cur.bypass;
        r.Mark(m, View::Bypass);
        r.Send(EqBypassCommand(set, m));
    }
}

void StoreBand(ParameterSet &set, int output, int band, const EqBand &value, EditResult &r)
{
    set.Bands(output)[size_t(band)] = value;
    r.Mark(output, View::Bands);
}

// The band goes into the current output and the synchronise group (every
// member, or with onlyOthersInHalf the other members in its half; each
// sent) and the partner; then the bypass follows, and the current output's
// and the partner's band go out.
void CommitBand(ParameterSet &set, int band, const EqBand &value, bool onlyOthersInHalf, EditResult &r)
{
    const int c = set.currOutChannel;
    StoreBand(set, c, band, value, r);
    for (int m : SyncMembers(set, c)) {
        if (onlyOthersInHalf && (m == c || !SameHalf(m, c)))
            continue;
        if (!InUse(set, m, band))
            continue;  // a member using fewer bands has no such band
        StoreBand(set, m, band, value, r);
        r.Send(BandCommand(set, m, band));
    }
    const int partner = PartnerOf(set, c);
    const bool partnerHasBand = partner != kNoPartner && InUse(set, partner, band);
    if (partnerHasBand)
        StoreBand(set, partner, band, value, r);
    FollowBypass(set, value.eqGain, r);
    r.Send(BandCommand(set, c, band));
    if (partnerHasBand)
        r.Send(BandCommand(set, partner, band));
}

// A row committed as it was shown is no edit: the focus passing through a
// bypassed equaliser or a switched-off band (shown at 0 dB) must not wipe
// the gains they keep.
bool RowUnchanged(const ParameterSet &set, const EqBand &stored, const EqBand &value)
{
    if (value.freq != stored.freq || !Near(value.eqFactor, stored.eqFactor, 0.01f))
        return false;
    const bool bypassed = Bypassed(set, set.currOutChannel);
    if (stored.enable && !bypassed && Near(value.eqGain, stored.eqGain, 0.01f))
        return true;
    return (bypassed || !stored.enable) && Near(value.eqGain, 0.0f, 0.01f);
}

bool CurveUnchanged(const ParameterSet &set, int band, const EqBand &stored, const EqBand &value)
{
    if (value.freq != stored.freq || !Near(value.eqFactor, stored.eqFactor, 0.01f))
        return false;
    const bool bypassed = Bypassed(set, set.currOutChannel);
    const bool sameGain = Near(value.eqGain, stored.eqGain, 0.01f) || (bypassed && !NonZeroGain(value.eqGain));
    if (sameGain && stored.enable)
        return true;
    // Hovering a switched-off band reports the 0 dB it is drawn at; that is
    // no edit, and its stored gain must survive for switching it on.
    return !stored.enable && Near(value.eqGain, ShownBandGain(set, set.currOutChannel, band), 0.01f);
}

} // namespace

float ShownBandGain(const ParameterSet &set, int output, int band)
{
    if (!InUse(set, output, band))
        return 0.0f;
    const EqBand &b = set.Bands(output)[size_t(band)];
    return Bypassed(set, output) || !b.enable ? 0.0f : b.eqGain;
}

bool AnyBandShown(const ParameterSet &set, int output)
{
    const int n = int(set.BandsInUse(output).size());
    for (int i = 0; i < n; ++i)
        if (NonZeroGain(ShownBandGain(set, output, i)))
            return true;
    return false;
}

EqBand LimitEditedBand(const ParameterSet &set, int output, int band, int freq, float q, float gainDb)
{
    EqBand value;
    const std::span<const EqBand> row = set.Bands(output);
    const bool known = band >= 0 && size_t(band) < row.size();
    const bool freqOk = freq >= kMinFrequency && freq <= kMaxFrequency;
    value.freq = freqOk || !known ? std::clamp(freq, kMinFrequency, kMaxFrequency) : row[size_t(band)].freq;
    value.eqFactor = std::isnan(q) ? kMinBandQ : std::clamp(q, kMinBandQ, kMaxBandQ);
    const float tenths = std::isnan(gainDb) ? 0.0f : std::round(std::clamp(gainDb * 10.0f, -1e6f, 1e6f));
    value.eqGain = std::clamp(tenths, kMinEditedBandGain * 10.0f, kMaxBandGain * 10.0f) / 10.0f;
    value.enable = 1;
    return value;
}

EditResult EditBand(ParameterSet &set, int band, const EqBand &value, BandEditFrom from)
{
    EditResult r;
    const int c = set.currOutChannel;
    if (!IsValidOutput(c) || !InUse(set, c, band))
        return r;
    const EqBand stored = set.Bands(c)[size_t(band)];
    const EqBand edited{value.eqGain, value.eqFactor, value.freq, 1};
    switch (from) {
    case BandEditFrom::Row:
        if (RowUnchanged(set, stored, edited))
            return r;
        UnbypassOnEdit(set, r);
        break;
    case BandEditFrom::Slider:
        UnbypassOnEdit(set, r);
        break;
    case BandEditFrom::Curve:
        if (CurveUnchanged(set, band, stored, edited))
            return r;
        if (NonZeroGain(edited.eqGain))
            UnbypassOnEdit(set, r);
        break;
    }
    CommitBand(set, band, edited, from == BandEditFrom::Slider, r);
    return r;
}

EditResult ToggleBand(ParameterSet &set, int band)
{
    EditResult r;
    const int c = set.currOutChannel;
    if (!IsValidOutput(c) || !InUse(set, c, band))
        return r;
    EqBand &b = set.Bands(c)[size_t(band)];
    const float shown = ShownBandGain(set, c, band);
    if (b.enable && NonZeroGain(shown)) {
        b.enable = 0;
        r.Mark(c, View::Bands);
        r.Send(BandCommand(set, c, band, 0.0f));
    } else if (!b.enable && !Near(b.eqGain, shown, 0.001f)) {
        b.enable = 1;
        r.Mark(c, View::Bands);
        r.Send(BandCommand(set, c, band));
    }
    std::vector<int> others = OtherSyncMembersInHalf(set, c);
    if (const int partner = PartnerOf(set, c); partner != kNoPartner)
        others.push_back(partner);
    for (int m : others) {
        if (!InUse(set, m, band))
            continue;
        EqBand &mb = set.Bands(m)[size_t(band)];
        mb.enable = b.enable;
        r.Mark(m, View::Bands);
        r.Send(BandCommand(set, m, band, mb.enable ? mb.eqGain : 0.0f));
    }
    return r;
}

BypassQuestion AskBypass(const ParameterSet &set)
{
    const int c = set.currOutChannel;
    if (!IsValidOutput(c))
        return BypassQuestion::None;
    const std::span<const EqBand> bands = set.BandsInUse(c);
    long shownTenths = 0;
    bool storedGain = false;
    for (size_t i = 0; i < bands.size(); ++i) {
        shownTenths += std::labs(std::lround(ShownBandGain(set, c, int(i)) * 10.0f));
        storedGain = storedGain || NonZeroGain(bands[i].eqGain);
    }
    if (bands.empty())
        return BypassQuestion::None;
    if (shownTenths == 0)
        return storedGain ? BypassQuestion::Restore : BypassQuestion::None;
    return BypassQuestion::Bypass;
}

EditResult SetOutputBypass(ParameterSet &set, BypassQuestion question)
{
    EditResult r;
    const int c = set.currOutChannel;
    if (!IsValidOutput(c))
        return r;
    OutputChannel &cur = set.channels[size_t(c)];
    if (question == BypassQuestion::Restore)
        cur.bypass = 0;
    else if (question == BypassQuestion::Bypass)
        cur.bypass = 1;
    r.Mark(c, View::Bypass | View::Bands);
    r.Send(EqBypassCommand(set, c));
    std::vector<int> others = SyncMembers(set, c);
    if (const int partner = PartnerOf(set, c); partner != kNoPartner)
        others.push_back(partner);
    for (int m : others) {
        if (m == c)
            continue;
        set.channels[size_t(m)].bypass = cur.bypass;
        r.Mark(m, View::Bypass | View::Bands);
        r.Send(EqBypassCommand(set, m));
    }
    return r;
}

EditResult ResetOutputEq(ParameterSet &set)
{
    EditResult r;
    const int c = set.currOutChannel;
    if (!set.ResetBands(c))
        return r;
    r.Mark(c, View::Bands);
    for (int m : OtherSyncMembersInHalf(set, c)) {
        if (!set.ResetBands(m))
            continue;
        r.Mark(m, View::Bands);
        for (int i = 0; i < int(set.BandsInUse(m).size()); ++i)
            r.Send(BandCommand(set, m, i));
    }
    const int partner = PartnerOf(set, c);
    if (partner != kNoPartner && set.ResetBands(partner))
        r.Mark(partner, View::Bands);
    // The current output first, then the partner.
    const uint8_t outputs[2] = {uint8_t(c), uint8_t(partner != kNoPartner ? partner : 0)};
    r.Send(cmd::DSP_EQ_RESET(set.scene, 0, std::span<const uint8_t>(outputs, partner != kNoPartner ? 2 : 1)));
    return r;
}

} // namespace kx::edits
