#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "measure/fit_curves.h"
#include "measure/smoothing.h"
#include "curve/frequency_grid.h"

namespace kx::measure {
namespace {

// Window of 1/N octave: 2^(+-1/2N) around each point. Worked by hand:
//   1/3 octave (x1.1225): 100 -> {100, 110}, 110 -> {100, 110, 120},
//   120 -> {110, 120, 125}, 125 -> {120, 125}, 200 -> {200};
//   1/6 octave (x1.0595): 120 and 125 see each other, the rest only themselves.
TEST(SmoothLevels, AveragesTheLevelsInsideEachPointsWindow)
{
    const std::vector<double> hz = {100, 110, 120, 125, 200};
    const std::vector<double> db = {0, 3, 6, 9, 12};
    const struct {
        Smoothing smoothing;
        std::vector<double> expected;
    } cases[] = {
        {Smoothing::Third, {1.5, 3, 6, 7.5, 12}},
        {Smoothing::Sixth, {0, 3, 7.5, 7.5, 12}},
        {Smoothing::None, {0, 3, 6, 9, 12}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.smoothing));
        const std::vector<double> out = SmoothLevels(hz, db, c.smoothing);
        ASSERT_EQ(out.size(), c.expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-12) << hz[i] << " Hz";
    }
}

TEST(SmoothLevels, APointOnTheWindowEdgeCounts)
{
    const double edge = 1000.0 * std::exp2(1.0 / 24.0);  // half of 1/12 octave above 1000 Hz
    const std::vector<double> out = SmoothLevels(std::vector<double>{1000, edge}, std::vector<double>{0, 10},
                                                 Smoothing::Twelfth);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    EXPECT_DOUBLE_EQ(out[1], 5.0);
}

// 85 dB with a 6 dB step at 1 kHz, aligned to a flat target over 100..500 Hz.
TEST(PrepareCurves, AlignsOverTheRangeAndKeepsToWhatTheMeasurementCovers)
{
    MeasuredResponse m;
    for (double f = 10; f < 30000; f *= 1.02) {
        m.hz.push_back(f);
        m.db.push_back(f < 1000 ? 85.0 : 91.0);
    }
    PrepareOutcome p = PrepareCurves(m, nullptr, {Smoothing::None, 100, 500});
    ASSERT_TRUE(p.Ok()) << p.error;
    const GridCurves &c = p.curves;
    EXPECT_NEAR(c.offsetDb, -85.0, 1e-9);
    const auto &grid = FrequencyGrid();
    EXPECT_GE(grid[size_t(c.rangeFirst)], 100.0);
    EXPECT_LT(grid[size_t(c.rangeFirst - 1)], 100.0);
    EXPECT_LE(grid[size_t(c.rangeLast)], 500.0);
    EXPECT_GT(grid[size_t(c.rangeLast + 1)], 500.0);
    EXPECT_NEAR(c.measured[size_t(c.rangeFirst)], 0.0, 1e-9);
    EXPECT_NEAR(c.measured[400], 6.0, 1e-9) << grid[400];

    // A target curve: 85 dB measured against +3 dB wanted.
    MeasuredResponse target{{20, 20000}, {3, 3}, {}};
    p = PrepareCurves(m, &target, {Smoothing::None, 20, 500});
    ASSERT_TRUE(p.Ok()) << p.error;
    EXPECT_NEAR(p.curves.offsetDb, -82.0, 1e-9);
    EXPECT_NEAR(p.curves.target[300], 3.0, 1e-12);

    // The range ends where the data does.
    MeasuredResponse narrow{{200, 4000}, {80, 80}, {}};
    p = PrepareCurves(narrow, nullptr, {Smoothing::Sixth, 20, 20000});
    ASSERT_TRUE(p.Ok()) << p.error;
    EXPECT_GE(grid[size_t(p.curves.rangeFirst)], 200.0);
    EXPECT_LE(grid[size_t(p.curves.rangeLast)], 4000.0);

    MeasuredResponse tiny{{1000, 1100}, {80, 80}, {}};
    p = PrepareCurves(tiny, nullptr, {Smoothing::None, 20, 20000});
    EXPECT_NE(p.error.find("less than a third of an octave"), std::string::npos) << p.error;
}

} // namespace
} // namespace kx::measure
