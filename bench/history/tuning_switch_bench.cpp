// Switching between the two stored tunings (A/B) through the controller,
// against the simulated amplifier with its default USB latency (1 ms per
// report and direction). The tunings differ in all 31 bands of one output,
// so a switch is 31 band commands. The floor is two reports per exchange;
// the target is at most 1.25 times the floor.
#include <benchmark/benchmark.h>

#include "bench/support/controller_on_simulator.h"
#include "control/edits/band_edits.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <thread>

namespace kx {
namespace {

struct Bench : bench::ControllerOnSimulator {
    Bench()
    {
        // Without a window the read's replies and its end are not delivered:
        // the set keeps its defaults, as the simulated amplifier does, and the
        // queue is switched on here.
        eq->Link().EnableQueue();
        Tune(1.0f);
        eq->StoreTuning(0);
        Tune(-1.0f);
        eq->StoreTuning(1);
    }

    // Every band of output 0 at `db`, as edited band by band.
    void Tune(float db)
    {
        ParameterSet &live = eq->Live();
        live.currOutChannel = 0;
        for (int band = 0; band < kMaxBands; ++band) {
            const EqBand &b = live.Bands(0)[size_t(band)];
            eq->Apply(edits::EditBand(live, band, edits::LimitEditedBand(live, 0, band, b.freq, b.eqFactor, db),
                                      edits::BandEditFrom::Row));
        }
        while (eq->Link().QueuedCount() > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the last exchange
    }
};

void BM_TuningSwitch(benchmark::State &state)
{
    Bench b;
    uint64_t exchanges = 0;
    double seconds = 0, best = 1e9;
    int runs = 0, slot = 1;  // the set holds B: the first switch is to A
    for (auto _ : state) {
        slot = 1 - slot;
        const uint64_t before = b.amp->ReportsWritten();
        const auto t0 = std::chrono::steady_clock::now();
        if (!b.eq->RecallTuning(slot)) {
            state.SkipWithError("the switch was refused");
            return;
        }
        while (b.eq->TuningSwitchRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t1 = std::chrono::steady_clock::now();
        const double took = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(took);
        seconds += took;
        best = std::min(best, took);
        ++runs;
        exchanges = b.amp->ReportsWritten() - before;
        QCoreApplication::processEvents();  // the window's report of the switch, outside the timing
    }
    const double floor = double(exchanges) * 2.0;
    state.counters["exchanges"] = double(exchanges);
    state.counters["commands"] = b.eq->LastTuningSwitch().commands;
    state.counters["floor_ms"] = floor;
    state.counters["over_floor"] = floor > 0 && runs > 0 ? seconds * 1000.0 / runs / floor : 0.0;
    // The fastest switch: what the path costs when the machine is not busy elsewhere.
    state.counters["best_over_floor"] = floor > 0 && runs > 0 ? best * 1000.0 / floor : 0.0;
}
BENCHMARK(BM_TuningSwitch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
} // namespace kx

int main(int argc, char **argv) { return kx::bench::RunControllerBenchmarks(argc, argv); }
