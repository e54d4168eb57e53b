// A session as the window drives it, without the window: import, the lines
// the curve draws following the model, the fit's preview and its apply.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "control/auto_eq_session.h"
#include "control/edits/fit_edits.h"
#include "curve/response.h"

namespace kx {
namespace {

// Fixture: SetUp writes a woofer measurement into a fresh temporary directory and computes the
// model response of output 2 before each test, and TearDown deletes the directory.
class AutoEqSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = std::filesystem::path(testing::TempDir()) / "auto_eq_session";
        std::filesystem::create_directories(dir_);
        // A woofer: 85 dB with a 6 dB hump at 100 Hz, measured 10..10000 Hz.
        std::ofstream out(Path("woofer.txt"));
        out << "* Freq(Hz) SPL(dB)\n";
        // Multiplying by 2^(1/24) gives 24 points per octave, about 240 points from 10 Hz up to
        // 10000 Hz.
        for (double f = 10; f <= 10000; f *= std::exp2(1.0 / 24.0)) {
            // d counts half-octaves from 100 Hz, so at 200 Hz d is 2 and the hump adds 6·e^-4,
            // about 0.11 dB.
            const double d = std::log2(f / 100.0) / 0.5;
            out << f << ' ' << 85.0 + 6.0 * std::exp(-d * d) << '\n';
        }
        set.currOutChannel = 2;
        // The prediction checks read set.curveY[2], so the model response must already be computed
        // when a test starts.
        ASSERT_TRUE(UpdateOutputResponse(set, 2));
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string Path(const char *name) const { return (dir_ / name).string(); }

    // Returns the first line of the given kind, or nullptr so a test can assert that a line is not
    // drawn.
    const CurveTrace *Line(const CurveTraces &t, TraceKind kind) const
    {
        for (const CurveTrace &l : t.lines)
            if (l.kind == kind)
                return &l;
        return nullptr;
    }

    std::filesystem::path dir_;
    ParameterSet set;
    AutoEqSession session;
};

TEST_F(AutoEqSessionTest, ThePredictionFollowsTheModelAndTheFitLandsOnIt)
{
    ASSERT_EQ(session.ImportMeasurement(2, Path("woofer.txt")), "");
    measure::OutputSession *s = session.Output(2);
    s->lowHz = 30;
    s->highHz = 5000;
    // Editing the range fields alone is not enough: Changed tells the session that output 2's
    // settings moved.
    session.Changed(2);

    CurveTraces t = session.Traces(set, 2);
    const CurveTrace *measured = Line(t, TraceKind::Measured);
    const CurveTrace *predicted = Line(t, TraceKind::Predicted);
    ASSERT_TRUE(measured && predicted);
    EXPECT_EQ(Line(t, TraceKind::Target), nullptr);  // flat
    EXPECT_EQ(Line(t, TraceKind::Preview), nullptr);
    // Middle grid index of the measured span; the predicted line there is exactly the measurement
    // plus the model curve, hence the exact double compare.
    const int at = (measured->first + measured->last) / 2;
    EXPECT_DOUBLE_EQ(predicted->db[size_t(at)], measured->db[size_t(at)] + set.curveY[2][size_t(at)]);

    // An edit of the output moves the prediction with it.
    set.channels[2].crossover.hp = CrossoverFilter(200, CROSSOVER_BUTTERWORTH, 4);
    ASSERT_TRUE(UpdateOutputResponse(set, 2));
    const CurveTraces moved = session.Traces(set, 2);
    // A fourth-order 200 Hz high-pass must pull the point 100 grid steps below the middle down by
    // more than 10 dB.
    EXPECT_LT(Line(moved, TraceKind::Predicted)->db[size_t(at - 100)], predicted->db[size_t(at - 100)] - 10.0);
    // The high-pass is set to 20 Hz at order 0 and the response is recomputed, so the fit below
    // starts from that response.
    set.channels[2].crossover.hp = CrossoverFilter(20, CROSSOVER_BUTTERWORTH, 0);
    ASSERT_TRUE(UpdateOutputResponse(set, 2));

    // The fit's starting error must equal the session's predicted error for the same set, within
    // 1e-9.
    const double before = *session.PredictedError(set, 2);
    const measure::FitResult fit = session.Fit(set, 2);
    ASSERT_TRUE(fit.Ok()) << fit.error;
    EXPECT_TRUE(session.HasPreview(2));
    EXPECT_NE(Line(session.Traces(set, 2), TraceKind::Preview), nullptr);
    EXPECT_NEAR(before, fit.rmsBeforeDb, 1e-9);

    // Applied, the model plays what the preview showed.
    EXPECT_FALSE(edits::ApplyBandSet(set, fit.bands).Empty());
    // Only after the response is recomputed does the predicted error reflect the applied bands; it
    // must match the fit's after-figure and be under a third of the starting error.
    ASSERT_TRUE(UpdateOutputResponse(set, 2));
    EXPECT_NEAR(*session.PredictedError(set, 2), fit.rmsAfterDb, 1e-6);
    EXPECT_LT(fit.rmsAfterDb, before / 3.0);

    // New settings drop the preview.
    s->smoothing = measure::Smoothing::Third;
    session.Changed(2);
    EXPECT_FALSE(session.HasPreview(2));
}

TEST_F(AutoEqSessionTest, AMeasurementAndATargetLandInTheirOwnPlaces)
{
    ASSERT_EQ(session.ImportMeasurement(2, Path("woofer.txt")), "");
    const size_t measured = session.Output(2)->measurement.Size();
    // A three-point target at 20, 200 and 20000 Hz; it must not replace the measurement already
    // imported.
    std::ofstream(Path("house.txt")) << "20 6\n200 0\n20000 -4\n";
    ASSERT_EQ(session.ImportTarget(2, Path("house.txt")), "");

    const measure::OutputSession &s = *session.Output(2);
    EXPECT_EQ(s.measurementPath, Path("woofer.txt"));
    EXPECT_EQ(s.measurement.Size(), measured);
    EXPECT_EQ(s.targetPath, Path("house.txt"));
    EXPECT_EQ(s.target.Size(), 3u);
    EXPECT_FALSE(session.Output(3)->HasMeasurement());
    // Output 8 is rejected with an error string rather than creating a session.
    EXPECT_EQ(session.ImportTarget(8, Path("house.txt")), "no such output");
}

TEST_F(AutoEqSessionTest, AFileThatCannotBeReadLeavesTheSessionAsItWas)
{
    ASSERT_EQ(session.ImportMeasurement(2, Path("woofer.txt")), "");
    std::ofstream(Path("bad.csv")) << "20;85,5\n";
    EXPECT_NE(session.ImportMeasurement(2, Path("bad.csv")).find("line 1: decimal comma"), std::string::npos);
    EXPECT_NE(session.ImportTarget(2, Path("missing.txt")).find("cannot open"), std::string::npos);
    EXPECT_EQ(session.Output(2)->measurementPath, Path("woofer.txt"));
    EXPECT_TRUE(session.Output(2)->FlatTarget());

    // A range the measurement does not reach shows nothing and fits nothing.
    session.Output(2)->lowHz = 12000;
    session.Changed(2);
    EXPECT_NE(session.Problem(2).find("less than a third of an octave"), std::string::npos);
    EXPECT_TRUE(session.Traces(set, 2).Empty());
    EXPECT_FALSE(session.Fit(set, 2).Ok());
    // Output 3 never got a measurement, so it draws nothing either.
    EXPECT_TRUE(session.Traces(set, 3).Empty());
}

} // namespace
} // namespace kx
