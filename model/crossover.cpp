/*
 * Builds crossover filters whose setters repair out-of-range input instead of refusing it. It also
 * works out the band-pass kind of a filter pair from the two slopes.
 */
#include "model/crossover.h"

#include "model/limits.h"

namespace kx {

CrossoverFilter::CrossoverFilter(int32_t fs, int32_t type, int32_t slope)
{
    SetFrequency(fs);
    SetType(type);
    SetSlope(slope);
}

void CrossoverFilter::SetFrequency(int32_t hz)
{
    // 25000 Hz and 10 Hz both become 20 Hz.
    fs_ = (hz < kMinFrequency || hz > kMaxFrequency) ? kMinFrequency : hz;
}

void CrossoverFilter::SetType(int32_t type)
{
    type_ = (type < CROSSOVER_BUTTERWORTH || type > CROSSOVER_BESSEL) ? CROSSOVER_BUTTERWORTH : type;
}

void CrossoverFilter::SetSlope(int32_t slope)
{
    slope_ = slope < 0 ? 0 : slope;
    bypass_ = slope_ == 0 ? 1 : 0;
}

int32_t BandPassTypeOf(int32_t hpSlope, int32_t lpSlope)
{
    const bool hp = hpSlope != 0;
    const bool lp = lpSlope != 0;
    if (hp && lp)
        return BP_BOTH;
    if (hp)
        return BP_HIGH_PASS;
    if (lp)
        return BP_LOW_PASS;
    return BP_NONE;
}

Crossover MakeCrossover(int32_t hpFs, int32_t hpSlope, int32_t lpFs, int32_t lpSlope, int32_t type)
{
    Crossover x;
    x.hp = CrossoverFilter(hpFs, type, hpSlope);
    x.lp = CrossoverFilter(lpFs, type, lpSlope);
    // Uses the slopes as stored, so a negative slope counts as off once SetSlope has turned it
    // into 0.
    x.bpType = BandPassTypeOf(x.hp.slope(), x.lp.slope());
    return x;
}

} // namespace kx
