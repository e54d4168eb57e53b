// The automatic EQ of one output, as "fit" runs it: a measured speaker
// (broad bumps and sags, a deep narrow null, noise; 96 points per octave,
// sixth-octave smoothing, flat target over 20..20000 Hz) behind a 35 Hz
// high-pass, fitted with the 31 third-octave bands (gains only) and with
// 10 parametric bands.
//
// `bench_autoeq --dump-case` prints the fitted problem (range frequencies,
// the levels to correct, the dips, weights and limits) and both results as
// JSON instead, for compare_scipy.py.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "curve/frequency_grid.h"
#include "curve/response.h"
#include "measure/auto_eq.h"
#include "measure/eq_fit_model.h"
#include "model/band_frequencies.h"

namespace {

using namespace kx;
using namespace kx::measure;

// Builds a synthetic measurement with 96 points per octave from 10 Hz to just below 24 kHz: an 88
// dB baseline plus Gaussian bumps and sags, with noise of standard deviation 0.7 dB. The fixed
// seed makes every run and every --dump-case print fit the same curve.
MeasuredResponse Speaker()
{
    std::mt19937 rng(2026);
    std::normal_distribution<double> noise(0.0, 0.7);
    // This is a Gaussian in octaves: it gives the full db at `at` and db/e one `octaves` away. The
    // 140 Hz term, -30 dB over 0.04 octave, is the deep narrow null.
    const auto bump = [](double f, double at, double db, double octaves) {
        const double d = std::log2(f / at) / octaves;
        return db * std::exp(-d * d);
    };
    MeasuredResponse m;
    // Each step multiplies f by 2^(1/96), so 96 steps double it.
    for (double f = 10; f < 24000; f *= std::exp2(1.0 / 96.0)) {
        m.hz.push_back(f);
        m.db.push_back(88.0 + bump(f, 55, 8, 0.6) + bump(f, 320, -4, 1.0) + bump(f, 1400, 3, 0.5) +
                       bump(f, 3200, -5, 0.3) + bump(f, 11000, 4, 0.7) + bump(f, 140, -30, 0.04) + noise(rng));
    }
    return m;
}

// The fitted problem: the prepared curves on the grid, the crossover's response at each grid
// point, and the factory band set that FitEq is given.
struct Case {
    GridCurves curves;
    GridLevels crossover{};
    std::vector<EqBand> bands;
};

const Case &TheCase()
{
    // Built once on first use and shared by both benchmarks and the dump, so curve preparation
    // stays outside the timed loops. A failed preparation aborts, because no benchmark could run
    // without it.
    static const Case c = [] {
        Case k;
        const PrepareOutcome p = PrepareCurves(Speaker(), nullptr, {Smoothing::Sixth, 20, 20000});
        if (!p.Ok()) {
            std::fprintf(stderr, "bench case: %s\n", p.error.c_str());
            std::abort();
        }
        k.curves = p.curves;
        OutputChannel ch;
        ch.crossover.hp = CrossoverFilter(35, CROSSOVER_BUTTERWORTH, 2);
        // OutputResponse fills k.crossover with the response of a channel whose only filter is the
        // 35 Hz Butterworth high-pass.
        OutputResponse(ch, {}, k.crossover);
        for (int i = 0; i < kMaxBands; ++i)
            k.bands.push_back(FactoryBand(kMaxBands, i));
        return k;
    }();
    return c;
}

FitResult Fit(FitMode mode)
{
    const Case &c = TheCase();
    FitOptions o;
    o.mode = mode;
    o.parametricBands = 10;
    // The same crossover curve is passed to both of FitEq's curve arguments, and parametricBands
    // is set in both modes.
    return FitEq(c.curves, c.crossover, c.crossover, c.bands, o);
}

void BM_GraphicFit(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fit(FitMode::Graphic));
}
BENCHMARK(BM_GraphicFit)->Unit(benchmark::kMillisecond);

void BM_ParametricFit10(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Fit(FitMode::Parametric));
}
BENCHMARK(BM_ParametricFit10)->Unit(benchmark::kMillisecond);

void PrintArray(const char *name, const std::vector<double> &v, bool comma = true)
{
    // Writes one JSON array on a line. %.17g keeps enough digits for each double to read back to
    // the same value, and `comma` decides the trailing separator.
    std::printf("\"%s\": [", name);
    for (size_t i = 0; i < v.size(); ++i)
        std::printf("%s%.17g", i ? ", " : "", v[i]);
    std::printf("]%s\n", comma ? "," : "");
}

void PrintResult(const char *name, const FitResult &r, bool comma)
{
    std::vector<double> f, q, g;
    // The bands are split into parallel frequency, Q and gain arrays.
    for (const EqBand &b : r.bands) {
        f.push_back(b.freq);
        q.push_back(b.eqFactor);
        g.push_back(b.eqGain);
    }
    std::printf("\"%s\": {\n", name);
    PrintArray("freqs", f);
    PrintArray("qs", q);
    PrintArray("gains", g);
    std::printf("\"rms_exact\": %.17g, \"rms_after\": %.17g}%s\n", r.rmsExactDb, r.rmsAfterDb, comma ? "," : "");
}

int DumpCase()
{
    const Case &c = TheCase();
    const FitResult geq = Fit(FitMode::Graphic);
    const FitResult peq = Fit(FitMode::Parametric);
    if (!geq.Ok() || !peq.Ok())
        return 1;
    std::vector<double> hz, base, dip;
    // Only grid points from rangeFirst through rangeLast are written. base is measured plus
    // crossover minus target; e.g. 90 + (-3) - 88 gives -1 dB. dip is 1 where the point lies
    // inside any dip the graphic fit found, otherwise 0.
    for (int i = c.curves.rangeFirst; i <= c.curves.rangeLast; ++i) {
        const size_t k = size_t(i);
        hz.push_back(FrequencyGrid()[k]);
        base.push_back(c.curves.measured[k] + c.crossover[k] - c.curves.target[k]);
        bool in = false;
        for (const Dip &d : geq.dips)
            in = in || (i >= d.first && i <= d.last);
        dip.push_back(in ? 1.0 : 0.0);
    }
    std::printf("{\n");
    PrintArray("hz", hz);
    PrintArray("base", base);
    PrintArray("dip", dip);
    std::printf("\"min_gain\": %g, \"max_boost\": %g, \"min_q\": %g, \"max_q\": %g,\n", double(kMinEditedBandGain),
                6.0, double(kMinBandQ), double(kMaxBandQ));
    std::printf("\"gain_pull\": %.17g, \"dip_weight\": %.17g, \"cap_weight\": %.17g,\n", kGainPull, kDipBoostWeight,
                kBoostCapWeight);
    std::printf("\"parametric_bands\": 10,\n");
    PrintResult("graphic", geq, true);
    PrintResult("parametric", peq, false);
    std::printf("}\n");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // --dump-case counts only as the first argument and is checked before benchmark::Initialize,
    // whose unrecognized-argument check would otherwise reject it.
    if (argc > 1 && std::strcmp(argv[1], "--dump-case") == 0)
        return DumpCase();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
