// Recalling and storing one stored scene through the controller's scene
// thread, against the simulated amplifier with its default USB latency
// (1 ms per report and direction). The floor is two reports per exchange;
// the target is at most 1.25 times the floor, as for the initial read.
#include <benchmark/benchmark.h>

#include "bench/support/answering_scene_view.h"
#include "bench/support/controller_on_simulator.h"

#include <QCoreApplication>
#include <chrono>
#include <thread>

namespace kx {
namespace {

struct Bench : bench::ControllerOnSimulator {
    Bench() : ControllerOnSimulator([](EqualizerManager &eq) { eq.SetSceneCodePage("GBK"); }) {}

    // Runs one scene action and reports its time and exchanges.
    template <typename Action>
    void Measure(benchmark::State &state, Action action, int unanswered)
    {
        uint64_t exchanges = 0;
        double seconds = 0;
        int runs = 0;
        for (auto _ : state) {
            const uint64_t before = amp->ReportsWritten();
            const auto t0 = std::chrono::steady_clock::now();
            if (!action()) {
                state.SkipWithError("the scene action was not started");
                return;
            }
            while (eq->SceneWorkRunning())
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            const auto t1 = std::chrono::steady_clock::now();
            const double took = std::chrono::duration<double>(t1 - t0).count();
            state.SetIterationTime(took);
            seconds += took;
            ++runs;
            exchanges = amp->ReportsWritten() - before - uint64_t(unanswered);
            QCoreApplication::processEvents();  // the views' refresh, outside the timing
        }
        const double floor = double(exchanges) * 2.0;
        state.counters["exchanges"] = double(exchanges);
        state.counters["floor_ms"] = floor;
        state.counters["over_floor"] = floor > 0 && runs > 0 ? seconds * 1000.0 / runs / floor : 0.0;
    }
};

void BM_RecallScene(benchmark::State &state)
{
    Bench b;
    bench::AnsweringSceneView view;
    // The read-back's PC_Connect 1 is not waited for.
    b.Measure(state, [&] { return b.eq->RecallScene(3, view); }, 1);
}
BENCHMARK(BM_RecallScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_StoreScene(benchmark::State &state)
{
    Bench b;
    bench::AnsweringSceneView view;
    b.Measure(state, [&] { return b.eq->StoreScene(4, view); }, 0);
}
BENCHMARK(BM_StoreScene)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace kx

int main(int argc, char **argv) { return kx::bench::RunControllerBenchmarks(argc, argv); }
