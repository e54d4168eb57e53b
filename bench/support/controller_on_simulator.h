#pragma once
// The controller alone, without a window, on the simulated amplifier at its
// default USB latency (1 ms per report and direction), for the benchmarks
// that time the controller's own transfers.
#include "control/equalizer_manager.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace kx::bench {

struct ControllerOnSimulator {
    std::shared_ptr<sim::SimulatedAmplifier> amp =
        sim::SimulatedAmplifier::Create(std::make_shared<sim::FullResponder>());
    std::unique_ptr<EqualizerManager> eq;

    // Connected and read back; `prepare` sets the controller up before it connects.
    explicit ControllerOnSimulator(const std::function<void(EqualizerManager &)> &prepare = {})
    {
        LinkOptions options;
        options.deviceFactory = amp->Factory();
        eq = std::make_unique<EqualizerManager>(std::move(options));
        eq->SetReadSettleMs(0);
        if (prepare)
            prepare(*eq);
        eq->ConnectDevice(false);
        while (eq->ReadThreadRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

// main() of such a benchmark: the controller posts to the Qt event loop.
inline int RunControllerBenchmarks(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}

} // namespace kx::bench
