#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "curve/frequency_grid.h"
#include "curve/response.h"
#include "measure/auto_eq.h"
#include "model/band_frequencies.h"

namespace kx::measure {
namespace {

std::vector<EqBand> ThirdOctaveBands()
{
    std::vector<EqBand> bands;
    for (int i = 0; i < kMaxBands; ++i)
        bands.push_back(FactoryBand(kMaxBands, i));
    return bands;
}

// What the output plays: its crossover and `bands` (all playing).
GridLevels Response(const OutputChannel &channel, const std::vector<EqBand> &bands)
{
    OutputChannel ch = channel;
    ch.bypass = 0;
    GridLevels y{};
    OutputResponse(ch, bands, y);
    return y;
}

OutputChannel WithHighPass()
{
    OutputChannel ch;
    ch.crossover.hp = CrossoverFilter(35, CROSSOVER_BUTTERWORTH, 2);
    return ch;
}

// The grid carries the measurement as given (no smoothing, no alignment).
GridCurves OnGrid(const GridLevels &measured)
{
    GridCurves c;
    c.measured = measured;
    c.first = 0;
    c.last = kCurvePoints - 2;
    EXPECT_EQ(SelectRange(c, 20, 20000), "");
    return c;
}

TEST(FitEq, GraphicFitRecoversTheBandGainsAMeasurementWasMadeFrom)
{
    const OutputChannel ch = WithHighPass();
    std::vector<EqBand> known = ThirdOctaveBands();
    // Cuts to the lower limit, boosts short of where neighbours would stack past +6 dB.
    const float gains[] = {-12.0f, 5.0f, -3.3f, 2.2f, 0.0f, -7.4f, 4.1f, -0.6f, 1.9f, -5.5f, 3.0f,
                           -1.2f,  0.4f, -9.9f, 2.7f, -2.1f, 5.0f, -4.4f, 0.9f, -0.3f, 3.6f, -6.8f,
                           1.1f,  -2.9f, 4.6f, -8.0f, 0.2f, 2.4f, -1.7f, 3.3f, -4.0f};
    for (size_t i = 0; i < known.size(); ++i)
        known[i].eqGain = gains[i];
    // Measured = target (flat) - crossover - the known bands.
    const GridLevels played = Response(ch, known);
    GridLevels measured{};
    for (int i = 0; i < kCurvePoints; ++i)
        measured[size_t(i)] = -played[size_t(i)];
    const GridCurves curves = OnGrid(measured);

    const FitResult r = FitEq(curves, Response(ch, {}), Response(ch, ThirdOctaveBands()), ThirdOctaveBands(), {});
    ASSERT_TRUE(r.Ok()) << r.error;
    ASSERT_EQ(r.bands.size(), known.size());
    for (size_t i = 0; i < known.size(); ++i) {
        EXPECT_NEAR(r.bands[i].eqGain, known[i].eqGain, 0.1) << "band " << i << " at " << known[i].freq << " Hz";
        EXPECT_EQ(r.bands[i].freq, known[i].freq);
        EXPECT_EQ(r.bands[i].eqFactor, known[i].eqFactor);
    }
    EXPECT_TRUE(r.dips.empty());
    EXPECT_LT(r.rmsAfterDb, 0.05);
    EXPECT_GT(r.rmsBeforeDb, 2.0);
}

// A speaker as measured: broad bumps and a sag, a deep narrow null at
// 180 Hz (a cancellation), measurement noise, at 85 dB, on its own grid.
MeasuredResponse NoisySpeaker()
{
    std::mt19937 rng(26);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    const auto bump = [](double f, double at, double db, double octaves) {
        const double d = std::log2(f / at) / octaves;
        return db * std::exp(-d * d);
    };
    MeasuredResponse m;
    for (double f = 15; f < 24000; f *= std::exp2(1.0 / 48.0)) {
        m.hz.push_back(f);
        m.db.push_back(85.0 + bump(f, 60, 7, 0.7) + bump(f, 450, -5, 1.2) + bump(f, 2500, 4, 0.4) +
                       bump(f, 9000, -6, 0.8) + bump(f, 180, -28, 0.05) + noise(rng));
    }
    return m;
}

TEST(FitEq, NoisyMeasurementWithANullStaysInLimitsAndLeavesTheNull)
{
    const OutputChannel ch = WithHighPass();
    const PrepareOutcome p = PrepareCurves(NoisySpeaker(), nullptr, {Smoothing::Sixth, 20, 20000});
    ASSERT_TRUE(p.Ok()) << p.error;
    const auto &grid = FrequencyGrid();
    const size_t null = size_t(std::lower_bound(grid.begin(), grid.end(), 180.0) - grid.begin());

    double rms[2] = {0, 0};
    for (const FitMode mode : {FitMode::Graphic, FitMode::Parametric}) {
        SCOPED_TRACE(mode == FitMode::Graphic ? "graphic" : "parametric");
        FitOptions options;
        options.mode = mode;
        const FitResult r = FitEq(p.curves, Response(ch, {}), Response(ch, {}), ThirdOctaveBands(), options);
        ASSERT_TRUE(r.Ok()) << r.error;
        ASSERT_EQ(r.dips.size(), 1u);
        EXPECT_LE(r.dips[0].lowHz, 180.0);
        EXPECT_GE(r.dips[0].highHz, 180.0);
        EXPECT_GT(r.dips[0].depthDb, 10.0);
        for (const EqBand &b : r.bands) {
            EXPECT_GE(b.eqGain, kMinEditedBandGain);
            EXPECT_LE(b.eqGain, 6.0f);
            EXPECT_GE(b.eqFactor, kMinBandQ);
            EXPECT_LE(b.eqFactor, kMaxBandQ);
            EXPECT_GE(b.freq, kMinFrequency);
            EXPECT_LE(b.freq, kMaxFrequency);
        }
        // Together the bands never boost much past the limit, and not into the null.
        const GridLevels eq = Response(OutputChannel{}, r.bands);
        for (int i = p.curves.rangeFirst; i <= p.curves.rangeLast; ++i)
            EXPECT_LE(eq[size_t(i)], 6.3) << grid[size_t(i)] << " Hz";
        EXPECT_LE(eq[null], 0.5);
        // The figures agree with the response math the curve draws.
        GridLevels fitted = Response(ch, r.bands);
        EXPECT_NEAR(RmsError(p.curves, fitted, r.dips), r.rmsAfterDb, 1e-9);
        EXPECT_LT(r.rmsAfterDb, r.rmsBeforeDb / 2.0);
        rms[mode == FitMode::Graphic ? 0 : 1] = r.rmsAfterDb;
    }
    EXPECT_LE(rms[1], rms[0]);
    RecordProperty("rms_graphic_db", std::to_string(rms[0]));
    RecordProperty("rms_parametric_db", std::to_string(rms[1]));
}

// Only the range counts: a graphic band centred outside it would buy a
// fraction of a dB at the edge with a large gain where nobody looked.
TEST(FitEq, GraphicBandsOutsideTheRangeStayFlat)
{
    const PrepareOutcome p = PrepareCurves(NoisySpeaker(), nullptr, {Smoothing::Sixth, 100, 2000});
    ASSERT_TRUE(p.Ok()) << p.error;
    const FitResult r = FitEq(p.curves, Response(OutputChannel{}, {}), Response(OutputChannel{}, {}),
                              ThirdOctaveBands(), {});
    ASSERT_TRUE(r.Ok()) << r.error;
    int inside = 0;
    for (const EqBand &b : r.bands) {
        if (b.freq < 100 || b.freq > 2000) {
            EXPECT_EQ(b.eqGain, 0.0f) << b.freq << " Hz";
        } else if (b.eqGain != 0.0f) {
            ++inside;
        }
    }
    EXPECT_GT(inside, 5);
}

} // namespace
} // namespace kx::measure
