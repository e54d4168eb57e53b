/*
 * Checks the curve maths one function at a time: the frequency grid, peaking equaliser bands, and
 * the crossover designer whose sections become biquads evaluated in decibels. FilterDbAt measures
 * a whole crossover the way the tests expect it to be measured, summing SectionDb over the
 * designed sections and skipping empty ones, and most crossover checks go through it. Per the
 * cases' own comments, type 1 is Butterworth, 2 Linkwitz-Riley and 3 Bessel.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "curve/biquad.h"
#include "curve/crossover_design.h"
#include "curve/frequency_grid.h"
#include "curve/peaking.h"

namespace kx {
namespace {

double FilterDbAt(int type, int order, double corner, FilterSide side, double freq)
{
    double db = 0.0;
    // Sections are cascaded, so their decibels add; sections whose order is None are unused slots
    // of the design.
    for (const FilterSection &s : DesignCrossover(type, order, corner, side))
        if (s.order != SectionOrder::None)
            db += SectionDb(SectionCoefficients(s, side), freq);
    return db;
}

TEST(FrequencyGrid, LogarithmicUpToHalfTheRateThenTheRate)
{
    const auto &x = FrequencyGrid();
    // Point i is 24000^((i + 1) / 511): point 0 is 24000^(1/511), about 1.02 Hz, point 510 is
    // exactly 24000, and the last point, 511, is the 48000 Hz rate itself.
    EXPECT_NEAR(x[0], std::pow(10.0, std::log10(24000.0) / 511.0), 1e-12);
    EXPECT_NEAR(x[0], 1.02, 0.005);
    EXPECT_NEAR(x[510], 24000.0, 1e-8);
    EXPECT_EQ(x[511], 48000.0);
    for (int i = 1; i < kCurvePoints; ++i)
        ASSERT_GT(x[i], x[i - 1]) << i;
    // Constant ratio between neighbours below 24 kHz.
    EXPECT_NEAR(x[300] / x[299], x[10] / x[9], 1e-12);
}

TEST(PeakingBand, BoostAtTheCentreAndFlatFarAway)
{
    const Biquad boost = PeakingBand(1000.0, 6.0, 1.0);
    // The band reaches its full gain exactly at its centre frequency and returns to 0 dB far from
    // it on either side.
    EXPECT_NEAR(SectionDb(boost, 1000.0), 6.0, 1e-9);
    EXPECT_NEAR(SectionDb(boost, 20.0), 0.0, 0.01);
    EXPECT_NEAR(SectionDb(boost, 20000.0), 0.0, 0.01);
}

TEST(PeakingBand, CutMirrorsTheBoost)
{
    const struct {
        double f0, gain, q;
    } cases[] = {{1000.0, 6.0, 1.0}, {63.0, 12.0, 5.8}, {12500.0, 3.5, 0.5}, {20.0, 15.0, 9.0}};
    for (const auto &c : cases) {
        const Biquad boost = PeakingBand(c.f0, c.gain, c.q);
        const Biquad cut = PeakingBand(c.f0, -c.gain, c.q);
        for (double f : FrequencyGrid())
            ASSERT_NEAR(SectionDb(cut, f), -SectionDb(boost, f), 1e-7) << c.f0 << " Hz at " << f;
    }
}

TEST(PeakingBand, ZeroGainIsTransparent)
{
    const Biquad flat = PeakingBand(250.0, 0.0, 5.8);
    for (double f : FrequencyGrid())
        ASSERT_NEAR(SectionDb(flat, f), 0.0, 1e-12) << f;
}

TEST(CrossoverDesign, SectionsPerFamilyAndOrder)
{
    const struct {
        int type, order, second, first;
    } cases[] = {
        {1, 1, 0, 1}, {1, 2, 1, 0}, {1, 3, 1, 1}, {1, 8, 4, 0},
        {2, 3, 2, 0},  // Linkwitz-Riley rounds odd orders up
        {2, 5, 3, 0}, {2, 7, 4, 0},
        {3, 5, 2, 1}, {3, 8, 4, 0},
        {0, 5, 1, 0},  // type 0 is always one second-order section
        {1, 0, 0, 1},  // limited to 1..8
        {1, 12, 4, 0},
    };
    // Expected counts: Butterworth N gives N / 2 second-order sections plus one first-order if N
    // is odd (3 -> 1 + 1); Linkwitz-Riley rounds odd N up and uses N / 2 second-order ones (5 -> 6
    // -> 3); orders are clamped to 1..8, so 0 acts as 1 and 12 as 8.
    for (const auto &c : cases) {
        int second = 0, first = 0;
        for (const FilterSection &s : DesignCrossover(c.type, c.order, 1000.0, FilterSide::HighPass)) {
            second += s.order == SectionOrder::Second;
            first += s.order == SectionOrder::First;
        }
        EXPECT_EQ(second, c.second) << "type " << c.type << " order " << c.order;
        EXPECT_EQ(first, c.first) << "type " << c.type << " order " << c.order;
    }
}

TEST(CrossoverDesign, LevelAtTheCorner)
{
    const struct {
        int type, order;
        double corner;
        FilterSide side;
        double expectedDb;
    } cases[] = {
        {1, 2, 100.0, FilterSide::HighPass, -3.0103},
        {1, 2, 5000.0, FilterSide::LowPass, -3.0103},
        {1, 5, 1000.0, FilterSide::HighPass, -3.0103},
        {2, 3, 100.0, FilterSide::HighPass, -6.0206},  // designed as order 4
        {2, 4, 2000.0, FilterSide::LowPass, -6.0206},
        {2, 8, 300.0, FilterSide::HighPass, -6.0206},
    };
    // At the corner a Butterworth is at half power, 10 log10(0.5) = -3.0103 dB, and a
    // Linkwitz-Riley, two Butterworths in series, is at twice that, -6.0206 dB.
    for (const auto &c : cases)
        EXPECT_NEAR(FilterDbAt(c.type, c.order, c.corner, c.side, c.corner), c.expectedDb, 0.002)
            << "type " << c.type << " order " << c.order << " at " << c.corner;

    // Linkwitz-Riley 3 is the same filter as Linkwitz-Riley 4.
    EXPECT_EQ(FilterDbAt(2, 3, 100.0, FilterSide::HighPass, 50.0), FilterDbAt(2, 4, 100.0, FilterSide::HighPass, 50.0));
}

TEST(CrossoverDesign, SlopesFallAtTheirOrder)
{
    // Two octaves into the stop band an order-N Butterworth is down about 12 N dB.
    for (int order = 1; order <= 8; ++order) {
        // 500 Hz is two octaves below the 2000 Hz corner, a factor of 4, and 20 log10(4^N) = 12.04
        // N dB.
        const double db = FilterDbAt(1, order, 2000.0, FilterSide::HighPass, 500.0);
        EXPECT_NEAR(db, -12.04 * order, 0.6) << order;
    }
    // Passband stays flat.
    EXPECT_NEAR(FilterDbAt(3, 6, 100.0, FilterSide::HighPass, 5000.0), 0.0, 0.01);
    EXPECT_NEAR(FilterDbAt(3, 6, 5000.0, FilterSide::LowPass, 100.0), 0.0, 0.01);
}

bool SameDesign(const FilterDesign &a, const FilterDesign &b)
{
    // Exact comparison: limiting a corner must give bit-identical section values, not merely close
    // ones.
    for (int k = 0; k < kMaxFilterSections; ++k)
        if (a[k].order != b[k].order || a[k].q != b[k].q || a[k].r != b[k].r)
            return false;
    return true;
}

TEST(CrossoverDesign, CornerIsLimitedBelowHalfTheRate)
{
    for (FilterSide side : {FilterSide::HighPass, FilterSide::LowPass}) {
        const FilterDesign at22k = DesignCrossover(1, 4, 22000.0, side);
        // Every corner from 23 kHz up, even 48 kHz and 1e9, designs the same filter as 22 kHz
        // while 21 kHz does not, so the upper limit lies above 21 kHz and at most at 22 kHz.
        for (double corner : {23000.0, 24000.0, 48000.0, 1e9})
            EXPECT_TRUE(SameDesign(DesignCrossover(1, 4, corner, side), at22k)) << corner;
        EXPECT_FALSE(SameDesign(DesignCrossover(1, 4, 21000.0, side), at22k));

        const FilterDesign atFloor = DesignCrossover(1, 4, 0.0025, side);
        // Zero, negative and tiny corners all design the same as 0.0025 Hz, so the lower limit is
        // at least that.
        for (double corner : {0.001, 0.0, -50.0})
            EXPECT_TRUE(SameDesign(DesignCrossover(1, 4, corner, side), atFloor)) << corner;
    }
    // The Bessel scaling of a low-pass near the top is limited again after scaling.
    const FilterDesign bessel = DesignCrossover(3, 8, 20000.0, FilterSide::LowPass);
    const FilterDesign limited = DesignCrossover(3, 8, 30000.0, FilterSide::LowPass);
    EXPECT_EQ(bessel[3].r, limited[3].r);
    // The scaled section ends exactly at the cosine of the highest allowed corner, identical to
    // the 30 kHz design, and every q and r stays finite.
    EXPECT_EQ(bessel[3].r, std::cos(kMaxCornerW));
    for (const FilterSection &s : bessel)
        EXPECT_TRUE(std::isfinite(s.q) && std::isfinite(s.r));
}

TEST(SectionDb, FloorAtMinus400)
{
    // A high-pass far below its corner falls under |H|^2 = 1e-8 (-80 dB) and shows -400 dB.
    const FilterDesign hp = DesignCrossover(1, 2, 10000.0, FilterSide::HighPass);
    const Biquad section = SectionCoefficients(hp[0], FilterSide::HighPass);
    // At 10 Hz a second-order 10 kHz high-pass is three decades down, 40 log10(1e-3) = -120 dB,
    // below the -80 dB threshold, so the floor value is returned.
    EXPECT_EQ(SectionDb(section, 10.0), kFloorDb);
    // At 200 Hz it is 40 log10(0.02), about -68 dB, above the threshold and so still shown as
    // computed.
    EXPECT_GT(SectionDb(section, 200.0), -80.0);
    EXPECT_LT(SectionDb(section, 200.0), -60.0);
}

} // namespace
} // namespace kx
