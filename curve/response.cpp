#include "curve/response.h"

#include <algorithm>
#include <cmath>

#include "curve/frequency_grid.h"
#include "curve/peaking.h"
#include "curve/power_product.h"
#include "model/parameter_set.h"

namespace kx {
namespace {

// How far one crossover section can move the product, in decades of power:
// it stays above the floor (1e-8) unless floored, and peaks by a few dB at most.
constexpr double kCrossoverSectionDecades = 8.0;

void AddFilter(PowerProduct &product, const CrossoverFilter &filter, FilterSide side)
{
    const FilterDesign design = DesignCrossover(filter.type(), filter.slope(), filter.fs(), side);
    for (const FilterSection &section : design)
        if (section.order != SectionOrder::None)
            product.Add(SectionCoefficients(section, side), kCrossoverSectionDecades);
}

} // namespace

void FilterResponseDb(const CrossoverFilter &filter, FilterSide side, std::span<double, kCurvePoints> out)
{
    PowerProduct product;
    AddFilter(product, filter, side);
    product.Finish(out);
}

void OutputResponse(const OutputChannel &channel, std::span<const EqBand> bandsInUse,
                    std::span<double, kCurvePoints> y)
{
    // One product for the filters and the bands: one logarithm per point.
    PowerProduct product;
    if (channel.crossover.hp.bypass() == 0)
        AddFilter(product, channel.crossover.hp, FilterSide::HighPass);
    if (channel.crossover.lp.bypass() == 0)
        AddFilter(product, channel.crossover.lp, FilterSide::LowPass);
    for (const EqBand &band : bandsInUse) {
        const double gain = (channel.bypass == 1 || band.enable == 0) ? 0.0 : band.eqGain;
        // A 0 dB band has equal numerator and denominator: exactly 0 dB everywhere.
        if (gain == 0.0)
            continue;
        product.AddPeaking(PeakingBand(band.freq, gain, band.eqFactor), gain);
    }
    product.Finish(y);
}

bool UpdateOutputResponse(ParameterSet &set, int output)
{
    if (!IsValidOutput(output))
        return false;
    const auto &grid = FrequencyGrid();
    std::copy(grid.begin(), grid.end(), set.curveX[output].begin());
    OutputResponse(set.channels[output], set.BandsInUse(output), set.curveY[output]);
    return true;
}

} // namespace kx
