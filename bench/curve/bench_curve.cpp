// Response of one output as the controller recomputes it on every edit step:
// 31 bands in use and both crossover filters at order 8 (39 sections).
//
// `bench_curve --dump-sections` prints the grid, the 39 sections and the
// computed total as JSON instead, for compare_scipy.py.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "curve/biquad.h"
#include "curve/crossover_design.h"
#include "curve/frequency_grid.h"
#include "curve/peaking.h"
#include "curve/response.h"
#include "model/band_frequencies.h"
#include "model/parameter_set.h"

namespace {

// Builds the loaded set shared by every benchmark and the dump. Output 0 is not bypassed, and both
// crossovers are Butterworth at order 8 (80 Hz and 8 kHz). Every band is enabled, with its gain
// alternating in sign and cycling over nine sizes: band 0 gets +1 dB, band 1 gets −2 dB, band 9
// gets −1 dB. Its Q steps by 0.25 from 0.5 and wraps at band 30.
kx::ParameterSet MakeLoadedSet()
{
    kx::ParameterSet set;
    kx::OutputChannel &ch = set.channels[0];
    ch.bypass = 0;
    ch.crossover.hp = kx::CrossoverFilter(80, kx::CROSSOVER_BUTTERWORTH, 8);
    ch.crossover.lp = kx::CrossoverFilter(8000, kx::CROSSOVER_BUTTERWORTH, 8);
    int i = 0;
    for (kx::EqBand &band : set.Bands(0)) {
        band.eqGain = static_cast<float>((i % 2 ? -1 : 1) * (1 + i % 9));
        band.eqFactor = 0.5f + 0.25f * static_cast<float>(i % 30);
        band.enable = 1;
        ++i;
    }
    return set;
}

void BM_OutputResponse(benchmark::State &state)
{
    kx::ParameterSet set = MakeLoadedSet();
    for (auto _ : state) {
        // ClobberMemory after each call keeps the update's writes into `set` from being optimised
        // away between iterations.
        benchmark::DoNotOptimize(kx::UpdateOutputResponse(set, 0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OutputResponse);

// The sections in the order the output response uses them.
std::vector<kx::Biquad> Sections(const kx::ParameterSet &set)
{
    std::vector<kx::Biquad> out;
    const kx::OutputChannel &ch = set.channels[0];
    const struct {
        const kx::CrossoverFilter &filter;
        kx::FilterSide side;
    } filters[] = {{ch.crossover.hp, kx::FilterSide::HighPass}, {ch.crossover.lp, kx::FilterSide::LowPass}};
    // High-pass sections come first, then low-pass. Sections whose order is None are dropped, so
    // only real filter stages are summed or dumped.
    for (const auto &f : filters)
        for (const kx::FilterSection &s : kx::DesignCrossover(f.filter.type(), f.filter.slope(), f.filter.fs(), f.side))
            if (s.order != kx::SectionOrder::None)
                out.push_back(kx::SectionCoefficients(s, f.side));
    // Only the bands in use get a peaking section, which matches what UpdateOutputResponse counts.
    for (const kx::EqBand &band : set.BandsInUse(0))
        out.push_back(kx::PeakingBand(band.freq, band.eqGain, band.eqFactor));
    return out;
}

// The plain way: one complex evaluation and one logarithm per section and point.
void BM_OutputResponseDirect(benchmark::State &state)
{
    const kx::ParameterSet set = MakeLoadedSet();
    const std::vector<kx::Biquad> sections = Sections(set);
    std::array<double, kx::kCurvePoints> y{}, one{};
    for (auto _ : state) {
        // The dB responses of cascaded sections add, so the total starts from zero each iteration
        // and every section's curve is summed into it.
        y.fill(0.0);
        for (const kx::Biquad &s : sections) {
            kx::SectionResponseDb(s, kx::FrequencyGrid(), one);
            for (int i = 0; i < kx::kCurvePoints; ++i)
                y[i] += one[i];
        }
        benchmark::DoNotOptimize(y.data());
    }
}
BENCHMARK(BM_OutputResponseDirect);

void DumpSections()
{
    kx::ParameterSet set = MakeLoadedSet();
    // If the response update fails, nothing is printed, so the output is never half-written JSON.
    if (!kx::UpdateOutputResponse(set, 0))
        return;
    // The format %.17g round-trips each double exactly. `last` suppresses the trailing comma so
    // the object stays valid JSON.
    const auto print = [](const char *name, const double *v, size_t n, bool last) {
        std::printf("\"%s\": [", name);
        for (size_t i = 0; i < n; ++i)
            std::printf("%s%.17g", i ? ", " : "", v[i]);
        std::printf("]%s\n", last ? "" : ",");
    };
    std::printf("{\n");
    print("freqs", set.curveX[0].data(), kx::kCurvePoints, false);
    print("total_db", set.curveY[0].data(), kx::kCurvePoints, false);
    std::printf("\"sos\": [\n");
    const std::vector<kx::Biquad> sections = Sections(set);
    for (size_t i = 0; i < sections.size(); ++i) {
        const kx::Biquad &b = sections[i];
        // Each row uses the [b0, b1, b2, a0, a1, a2] section layout, with a0 written as 1.0
        // because Biquad holds only a1 and a2.
        std::printf("  [%.17g, %.17g, %.17g, 1.0, %.17g, %.17g]%s\n", b.b0, b.b1, b.b2, b.a1, b.a2,
                    i + 1 < sections.size() ? "," : "");
    }
    std::printf("]\n}\n");
}

} // namespace

int main(int argc, char **argv)
{
    // The dump flag is checked before benchmark::Initialize, which would otherwise report it as
    // unrecognised and exit with 1.
    if (argc > 1 && std::strcmp(argv[1], "--dump-sections") == 0) {
        DumpSections();
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
