/*
 * Checks that UpdateOutputResponse fills one output's curve with the same decibels as evaluating
 * every section separately. Reference rebuilds that curve plainly: each crossover side that is not
 * bypassed contributes its designed sections and each band in use a peaking section, every one
 * evaluated over the grid by SectionResponseDb and added. Each Case prepares a parameter set
 * through LoadBands or direct edits before the comparison, and further tests cover bypass, empty
 * band lists, out-of-range outputs and FilterResponseDb.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "curve/biquad.h"
#include "curve/crossover_design.h"
#include "curve/frequency_grid.h"
#include "curve/peaking.h"
#include "curve/response.h"
#include "model/parameter_set.h"

namespace kx {
namespace {

using Levels = std::array<double, kCurvePoints>;

// Every section evaluated on its own by complex arithmetic, with its own
// floor, and the decibels summed: the computation written out plainly.
Levels Reference(const ParameterSet &set, int output)
{
    Levels y{}, one{};
    const auto add = [&](const Biquad &section) {
        // one is overwritten for every section before it is added, so y ends as the sum of
        // per-section decibels, each with its own floor.
        SectionResponseDb(section, FrequencyGrid(), one);
        for (int i = 0; i < kCurvePoints; ++i)
            y[i] += one[i];
    };
    const OutputChannel &ch = set.channels[output];
    const struct {
        const CrossoverFilter &filter;
        FilterSide side;
    } filters[] = {{ch.crossover.hp, FilterSide::HighPass}, {ch.crossover.lp, FilterSide::LowPass}};
    for (const auto &f : filters) {
        if (f.filter.bypass() == 1)
            continue;
        for (const FilterSection &s : DesignCrossover(f.filter.type(), f.filter.slope(), f.filter.fs(), f.side))
            if (s.order != SectionOrder::None)
                add(SectionCoefficients(s, f.side));
    }
    for (const EqBand &band : set.BandsInUse(output)) {
        // A bypassed channel or a disabled band still adds a section, but with 0 dB gain, which is
        // flat across the grid.
        const double gain = (ch.bypass == 1 || band.enable == 0) ? 0.0 : band.eqGain;
        add(PeakingBand(band.freq, gain, band.eqFactor));
    }
    return y;
}

void LoadBands(ParameterSet &set, int output, const std::function<void(int, EqBand &)> &fill)
{
    // Clears the channel bypass so the filled bands count, then hands each band its index starting
    // at 0.
    set.channels[output].bypass = 0;
    int i = 0;
    for (EqBand &band : set.Bands(output))
        fill(i++, band);
}

struct Case {
    const char *name;
    std::function<void(ParameterSet &)> setUp;
};

const Case kCases[] = {
    {"31 bands, Butterworth 8 both sides",
     [](ParameterSet &s) {
         s.channels[0].crossover.hp = CrossoverFilter(80, 1, 8);
         s.channels[0].crossover.lp = CrossoverFilter(8000, 1, 8);
         LoadBands(s, 0, [](int i, EqBand &b) {
             // Gains alternate in sign and cycle in size: band 0 gets +1, band 1 -2, band 9 -1; Q
             // runs from 0.5 to 7.75 in steps of 0.25 and wraps back at band 30.
             b.eqGain = static_cast<float>((i % 2 ? -1 : 1) * (1 + i % 9));
             b.eqFactor = 0.5f + 0.25f * static_cast<float>(i % 30);
         });
     }},
    {"Bessel at the ends of the range, extreme bands",
     [](ParameterSet &s) {
         s.channels[0].crossover.hp = CrossoverFilter(20, 3, 7);
         s.channels[0].crossover.lp = CrossoverFilter(20000, 3, 8);
         LoadBands(s, 0, [](int i, EqBand &b) {
             // Odd bands sit at 20 Hz with Q 9 and even ones at 20 kHz with Q 0.5; every third
             // band from 0 is a -20 dB cut, the rest +20 dB boosts.
             b.freq = i % 2 ? 20 : 20000;
             b.eqGain = i % 3 ? 20.0f : -20.0f;
             b.eqFactor = i % 2 ? 9.0f : 0.5f;
         });
     }},
    {"Linkwitz-Riley odd slopes, narrow crossover",
     [](ParameterSet &s) {
         s.channels[0].crossover.hp = CrossoverFilter(1000, 2, 5);
         s.channels[0].crossover.lp = CrossoverFilter(1200, 2, 3);
         LoadBands(s, 0, [](int i, EqBand &b) { b.eqGain = 0.1f * static_cast<float>(i); });
     }},
    {"low-pass only, half-octave bands, some disabled",
     [](ParameterSet &s) {
         // The band count changes before ResetBands and the fill, so the fill sees the new 21
         // bands; every fourth band from 0 is disabled.
         s.channels[0].eqSize = 21;
         ASSERT_TRUE(s.ResetBands(0));
         s.channels[0].crossover.lp = CrossoverFilter(320, 3, 2);
         LoadBands(s, 0, [](int i, EqBand &b) {
             b.eqGain = 4.5f;
             b.enable = i % 4 ? 1 : 0;
         });
     }},
    // Far beyond what the controls allow: the product must be folded into
    // decibels on the way, and cuts below -80 dB reach the floor.
    {"huge boosts and cuts",
     [](ParameterSet &s) {
         s.channels[0].crossover.hp = CrossoverFilter(50, 1, 4);
         LoadBands(s, 0, [](int i, EqBand &b) {
             // Bands 0 to 15 boost by 90 dB and the rest cut by 100 dB.
             b.eqGain = i < 16 ? 90.0f : -100.0f;
             b.eqFactor = 2.0f;
         });
     }},
    // Past the range of a double if multiplied out in one go.
    {"31 equal boosts on one frequency",
     [](ParameterSet &s) {
         LoadBands(s, 0, [](int, EqBand &b) {
             b.freq = 1000;
             // 31 bands of 120 dB on one frequency add up to 3720 dB there, a power ratio of
             // 10^372, beyond the largest double.
             b.eqGain = 120.0f;
             b.eqFactor = 4.0f;
         });
     }},
    {"factory set, role 22 crossover",
     [](ParameterSet &s) { s.channels[0].crossover = s.channels[6].crossover; }},
};

TEST(OutputResponse, MatchesPlainEvaluationOfEverySection)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        c.setUp(set);
        // curveX must hold the grid itself and curveY must match the reference within 1e-6 dB at
        // every point.
        ASSERT_TRUE(UpdateOutputResponse(set, 0));
        const Levels expected = Reference(set, 0);
        double worst = 0.0;
        for (int i = 0; i < kCurvePoints; ++i) {
            ASSERT_EQ(set.curveX[0][i], FrequencyGrid()[i]);
            ASSERT_NEAR(set.curveY[0][i], expected[i], 1e-6) << "point " << i << " at " << FrequencyGrid()[i] << " Hz";
            worst = std::max(worst, std::fabs(set.curveY[0][i] - expected[i]));
        }
        // The largest deviation is stored as a test property so it appears in the test report.
        RecordProperty("worst_db", std::to_string(worst));
    }
}

TEST(OutputResponse, BypassedPartsContributeNothing)
{
    ParameterSet set;
    OutputChannel &ch = set.channels[2];
    // Both crossover sides are bypassed through slope 0, leaving the bands as the only possible
    // contribution.
    ch.crossover.hp = CrossoverFilter(200, 1, 0);  // slope 0: bypassed
    ch.crossover.lp = CrossoverFilter(20000, 1, 0);
    LoadBands(set, 2, [](int, EqBand &b) { b.eqGain = 9.0f; });

    ch.bypass = 1;  // whole equaliser bypassed: gains kept but not played
    ASSERT_TRUE(UpdateOutputResponse(set, 2));
    for (double level : set.curveY[2])
        ASSERT_EQ(level, 0.0);

    // With the channel live but every band disabled, the curve must still be exactly 0 dB.
    ch.bypass = 0;
    for (EqBand &b : set.Bands(2))
        b.enable = 0;
    ASSERT_TRUE(UpdateOutputResponse(set, 2));
    for (double level : set.curveY[2])
        ASSERT_EQ(level, 0.0);

    ch.crossover.hp.SetSlope(2);
    ASSERT_TRUE(UpdateOutputResponse(set, 2));
    // Slope 2 switches the 200 Hz high-pass on, so the lowest grid point, near 1 Hz, falls far
    // below 0 dB.
    EXPECT_LT(set.curveY[2][0], -50.0);
}

TEST(OutputResponse, WithoutBandsInUseTheCrossoverStillShows)
{
    ParameterSet set;
    set.channels[1].eqSize = 0;
    set.channels[1].crossover.hp = CrossoverFilter(100, 1, 2);
    set.curveY[1].fill(123.0);  // stale values from an earlier computation
    // The stale values must be overwritten even with no bands, leaving only the crossover.
    ASSERT_TRUE(UpdateOutputResponse(set, 1));
    const Levels expected = Reference(set, 1);
    for (int i = 0; i < kCurvePoints; ++i)
        ASSERT_NEAR(set.curveY[1][i], expected[i], 1e-6) << i;
}

TEST(OutputResponse, OtherOutputsAndBadIndicesAreLeftAlone)
{
    ParameterSet set;
    set.channels[3].crossover.hp = CrossoverFilter(100, 1, 2);
    // A full copy, compared afterwards to show that failed calls change nothing at all.
    const ParameterSet before = set;
    EXPECT_FALSE(UpdateOutputResponse(set, -1));
    EXPECT_FALSE(UpdateOutputResponse(set, 8));
    EXPECT_EQ(set, before);

    ASSERT_TRUE(UpdateOutputResponse(set, 3));
    // Updating output 3 must not touch any other output's curve.
    for (int c = 0; c < kOutputCount; ++c) {
        if (c != 3) {
            EXPECT_EQ(set.curveY[c], before.curveY[c]) << c;
        }
    }
}

TEST(FilterResponseDb, IsTheSumOfItsSections)
{
    const CrossoverFilter filter(3400, 3, 5);
    Levels y{};
    FilterResponseDb(filter, FilterSide::HighPass, y);
    // Every 17th point samples the sum across the whole grid.
    for (int i = 0; i < kCurvePoints; i += 17) {
        double expected = 0.0;
        for (const FilterSection &s : DesignCrossover(3, 5, 3400, FilterSide::HighPass))
            if (s.order != SectionOrder::None)
                expected += SectionDb(SectionCoefficients(s, FilterSide::HighPass), FrequencyGrid()[i]);
        EXPECT_NEAR(y[i], expected, 1e-6) << i;
    }
}

} // namespace
} // namespace kx
