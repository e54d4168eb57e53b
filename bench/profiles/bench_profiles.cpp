// Saving and loading one whole configuration (the live set and ten scenes,
// every output with 31 bands of fractional gain and Q): the document alone
// and through a file, the save flushed to the disk as the panel does it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "profiles/profile_files.h"
#include "profiles/profile_reader.h"
#include "profiles/profile_writer.h"

namespace {
using namespace kx;
using namespace kx::profiles;

// Fills every output with values derived from `seed`, so the live set and each scene differ. Gains
// are 0.1 × ((i·7 + c + seed) mod 241 − 120), from −12.0 to +12.0 dB; e.g. i 2, c 1, seed 0 gives
// 15 − 120 = −105, or −10.5 dB. Q is 0.5 + 0.1 × ((i + seed) mod 85), from 0.5 to 8.9.
ParameterSet FullSet(int seed)
{
    ParameterSet set;
    for (int c = 0; c < kOutputCount; ++c) {
        OutputChannel &ch = set.channels[size_t(c)];
        ch.gain = -2.5f - 0.5f * float(c);
        ch.delay = 1.234f + 0.111f * float(c + seed);
        int i = 0;
        for (EqBand &band : set.Bands(c)) {
            band.eqGain = 0.1f * float((i * 7 + c + seed) % 241 - 120);
            band.eqFactor = 0.5f + 0.1f * float((i + seed) % 85);
            ++i;
        }
    }
    return set;
}

// The live set uses seed 0 and scene n uses seed n + 1. Each name is "Scene " plus the single
// character u'0' + n, which is a digit while n is below 10.
struct Config {
    ParameterSet live = FullSet(0);
    std::array<ParameterSet, kSceneCount> scenes;
    SceneNameSlots names{};
    Config()
    {
        for (int n = 0; n < kSceneCount; ++n) {
            scenes[size_t(n)] = FullSet(n + 1);
            names[size_t(n)] = SceneNameSlotFromUtf16(u"Scene " + std::u16string(1, char16_t(u'0' + n)));
        }
    }
};

std::string TempPath()
{
    // The process id in the name keeps benchmark processes running at the same time from sharing
    // one file.
    return (std::filesystem::temp_directory_path() / ("kx-bench-" + std::to_string(::getpid()) + ".wpf")).string();
}

void BM_WholeConfigText(benchmark::State &state)
{
    const Config config;
    size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<std::string> text = WholeConfigText(config.live, config.scenes, config.names);
        // Every iteration renders the same configuration, so the size from the last one serves for
        // the bytes counter.
        bytes = text->size();
        benchmark::DoNotOptimize(text);
    }
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_WholeConfigText)->Unit(benchmark::kMillisecond);

void BM_ReadWholeConfigText(benchmark::State &state)
{
    const Config config;
    const std::string text = *WholeConfigText(config.live, config.scenes, config.names);
    // target is overwritten on each iteration, so every read parses the same text into the same
    // objects.
    Config target;
    for (auto _ : state) {
        const bool ok = ReadWholeConfigText(text, target.live, target.scenes, target.names, nullptr);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ReadWholeConfigText)->Unit(benchmark::kMillisecond);

void BM_SaveWholeConfigFile(benchmark::State &state)
{
    const Config config;
    const std::string path = TempPath();
    for (auto _ : state) {
        // Each iteration rewrites the same path; the file is removed once, after the loop.
        const bool ok = SaveWholeConfig(path, config.live, config.scenes, config.names);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveWholeConfigFile)->Unit(benchmark::kMillisecond);

// The same without waiting for the disk: what the flush costs is the difference.
void BM_SaveWholeConfigFileUnflushed(benchmark::State &state)
{
    const Config config;
    const std::string path = TempPath();
    FileOps ops = SystemFileOps();
    // The replaced fsync returns 0 without flushing anything, so the saves skip only the wait for
    // the disk.
    ops.fsync = [](int) { return 0; };
    for (auto _ : state) {
        const bool ok = SaveWholeConfig(path, config.live, config.scenes, config.names, ops);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SaveWholeConfigFileUnflushed)->Unit(benchmark::kMillisecond);

void BM_LoadWholeConfigFile(benchmark::State &state)
{
    const Config config;
    const std::string path = TempPath();
    // The file is written once before timing, so the loop times loading alone; if it cannot be
    // written, the benchmark is skipped.
    if (!SaveWholeConfig(path, config.live, config.scenes, config.names)) {
        state.SkipWithError("profile not written");
        return;
    }
    Config target;
    for (auto _ : state) {
        const bool ok = LoadWholeConfig(path, target.live, target.scenes, target.names, nullptr);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_LoadWholeConfigFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
