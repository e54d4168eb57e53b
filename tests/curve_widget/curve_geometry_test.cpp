// Pixel geometry of the curve control at the main window's plot size.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "curve/curve_geometry.h"
#include "curve/frequency_grid.h"

namespace kx {
namespace {

const PixelRect kPlot{0, 0, 1140, 196};

TEST(CurveGeometry, FrequencyAndLevelAxes)
{
    const CurveGeometry g(kPlot, 100);
    EXPECT_EQ(g.FreqToX(20), 0);
    EXPECT_EQ(g.FreqToX(20000), 1140);
    EXPECT_EQ(g.FreqToX(632.456), 570);  // geometric middle
    EXPECT_LT(g.FreqToX(10), 0);         // below 20 Hz: left of the plot, not clamped
    EXPECT_EQ(g.XToFreq(0), 20);
    EXPECT_EQ(g.XToFreq(1140), 20000);
    for (int hz : {20, 100, 1000, 12500})
        EXPECT_NEAR(g.XToFreq(g.FreqToX(hz)), hz, hz * 0.01) << hz;

    EXPECT_EQ(g.ZeroY(), 78);          // 196 * 12 / 30
    EXPECT_EQ(g.LevelToY(12), 0);      // top +12 dB
    EXPECT_EQ(g.LevelToY(-18), 196);   // bottom -18 dB
    EXPECT_EQ(g.LevelToY(0), 78);
    EXPECT_NEAR(g.YToLevel(0), 12.0f, 1e-4f);
    EXPECT_NEAR(g.YToLevel(196), -18.0f, 1e-4f);
    EXPECT_NEAR(g.YToLevel(g.LevelToY(6)), 6.0f, 0.15f);
    EXPECT_NEAR(g.YToLevel(g.LevelToY(-9)), -9.0f, 0.2f);
}

TEST(CurveGeometry, FrequencyToXSaturatesAndPutsNaNFarLeft)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const PixelRect wide{0, 0, INT_MAX, 196};
    struct Row {
        const char *what;
        PixelRect plot;
        double hz;
        int x;
    };
    const Row rows[] = {
        {"NaN: as far left as 0 Hz", kPlot, nan, -1634},
        {"0 Hz", kPlot, 0.0, -1634},
        {"-inf", kPlot, -inf, -1634},
        {"-1e30", kPlot, -1e30, -1634},
        {"inf", kPlot, inf, INT_MAX},
        {"1e30: right of the plot", kPlot, 1e30, 10905},
        {"1e300 on a plot as wide as an int", wide, 1e300, INT_MAX},
        {"20 Hz unchanged", kPlot, 20.0, 0},
        {"20 kHz unchanged", kPlot, 20000.0, 1140},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CurveGeometry(r.plot, 100).FreqToX(r.hz), r.x) << r.what;
}

TEST(CurveGeometry, QFromHandleDistance)
{
    const struct { int scale, dist; float q; } cases[] = {
        {100, 81, 1.0f}, {100, 10, 8.1f}, {100, 200, 0.5f}, {100, 1, 9.0f},  // 1 px counts as 3
        {150, 121, 1.0f},  // the scale stretches the distance
    };
    for (const auto &c : cases) {
        const CurveGeometry g(kPlot, c.scale);
        EXPECT_NEAR(g.QFromDrag(500 + c.dist, 500), c.q, 0.01f) << c.scale << " " << c.dist;
        EXPECT_NEAR(g.QFromDrag(500 - c.dist, 500), c.q, 0.01f);
    }
    // The handles sit where a drag to them gives the band's Q back.
    const CurveGeometry g(kPlot, 100);
    PixelRect l, r;
    g.QHandles({500, 100}, 1.0f, l, r);
    EXPECT_EQ((l.left + l.right) / 2, 500 - 81);
    EXPECT_EQ((r.left + r.right) / 2, 500 + 81);
    EXPECT_EQ(r.top, 104);  // below the point
}

TEST(CurveGeometry, RectanglesStayInsideThePlot)
{
    const CurveGeometry g(kPlot, 100);
    EXPECT_EQ(g.LabelRect({500, 100}), (PixelRect{492, 92, 508, 108}));
    EXPECT_EQ(g.LabelRect({2, 1}), (PixelRect{0, 0, 16, 16}));
    EXPECT_EQ(g.LabelRect({1139, 195}), (PixelRect{1124, 180, 1140, 196}));
    EXPECT_EQ(g.HighPassHandle(20).left, 0);
    EXPECT_EQ(g.LowPassHandle(20000).right, 1140);
    EXPECT_EQ(g.HighPassHandle(1000).top, g.LevelToY(-8));
    EXPECT_EQ(g.LowPassHandle(1000).Height(), 12);

    struct { int y; int top; } info[] = {{5, 22}, {100, 114}, {180, 151}, {190, 159}};
    for (const auto &c : info)
        EXPECT_EQ(g.InfoRect({3, c.y}, false).top, c.top) << c.y;
    EXPECT_EQ(g.InfoRect({3, 100}, false), (PixelRect{0, 114, 50, 129}));
    EXPECT_EQ(g.InfoRect({1138, 100}, true), (PixelRect{990, 114, 1140, 129}));
}

TEST(CurveGeometry, PointListsLeaveOutTheSampleRateAndTheLastPoint)
{
    const CurveGeometry g(kPlot, 100);
    const auto &hz = FrequencyGrid();
    std::array<double, kCurvePoints> db{};
    int inRange = 0;
    for (double f : hz)
        inRange += f >= 10 && f <= 20100;
    ASSERT_EQ(inRange, 386);

    const auto current = CurvePointList(g, hz, db, true);
    const auto other = CurvePointList(g, hz, db, false);
    ASSERT_EQ(current.size(), 386u);
    EXPECT_EQ(BezierPointCount(current.size()), 385u);  // 128 segments
    // Walked from the top: 48000 Hz never, the first point near 20094 Hz.
    int top = kCurvePoints - 1;
    while (hz[size_t(top)] > 20100)
        --top;
    EXPECT_NEAR(hz[size_t(top)], 20094, 1);
    EXPECT_EQ(current.front().x, g.FreqToX(hz[size_t(top)]));
    // The current curve runs on left of the plot; the averaged ones stop at its edge.
    EXPECT_LT(current.back().x, 0);
    EXPECT_GE(other.back().x, 0);
    EXPECT_EQ(other[0], current[0]);
    EXPECT_EQ(other[1].x, (current[0].x + current[1].x + 1) / 2);

    // Levels that are no number land below the plot, like a filter's floor.
    db.fill(std::nan(""));
    for (const PixelPoint &p : CurvePointList(g, hz, db, true))
        ASSERT_EQ(p.y, g.LevelToY(-1000));
}

} // namespace
} // namespace kx
