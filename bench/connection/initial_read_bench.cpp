// The initial read after connecting, through the controller's read thread,
// against the simulated amplifier with its default USB latency (1 ms per
// report and direction). The floor is the protocol's own: two reports per
// exchange. The diagnostic log is on, as in the field, and the time between
// its "PC_UI_Status_Init" and "PC_UI_Status_Init done" lines is reported too.
#include <benchmark/benchmark.h>

#include "control/equalizer_manager.h"
#include "platform/log/diag_log.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace kx {
namespace {

// Milliseconds of the day from a "[hh:mm:ss.mmm] " line prefix; -1 if none.
long LineMs(const std::string &line)
{
    int h, m, s, ms;
    if (std::sscanf(line.c_str(), "[%d:%d:%d.%d]", &h, &m, &s, &ms) != 4)
        return -1;
    return ((h * 60L + m) * 60L + s) * 1000L + ms;
}

// Mean of the spans between each "PC_UI_Status_Init" line and its "done".
double LoggedReadMs(const std::string &path, int &reads)
{
    std::ifstream in(path);
    std::string line;
    long start = -1, sum = 0;
    reads = 0;
    while (std::getline(in, line)) {
        if (line.size() > 15 && line.compare(15, std::string::npos, "PC_UI_Status_Init") == 0)
            start = LineMs(line);
        else if (line.find("] PC_UI_Status_Init done") != std::string::npos && start >= 0) {
            long span = LineMs(line) - start;
            if (span < 0)
                span += 24L * 3600 * 1000;  // past midnight
            sum += span;
            ++reads;
            start = -1;
        }
    }
    return reads ? double(sum) / reads : 0.0;
}

void BM_ConnectAndInitialRead(benchmark::State &state)
{
    const std::string logPath = "/tmp/kx_bench_connection_" + std::to_string(getpid()) + ".log";
    diaglog::SetConsoleEcho(false);
    if (!diaglog::Start(logPath)) {
        state.SkipWithError("cannot open the log file");
        return;
    }
    auto amp = sim::SimulatedAmplifier::Create(std::make_shared<sim::FullResponder>());
    LinkOptions options;
    options.deviceFactory = amp->Factory();
    EqualizerManager eq(std::move(options));
    eq.SetReadSettleMs(0);
    uint64_t exchanges = 0;
    for (auto _ : state) {
        const uint64_t before = amp->ReportsWritten();
        const auto t0 = std::chrono::steady_clock::now();
        eq.ConnectDevice(false);
        while (eq.ReadThreadRunning())
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const auto t1 = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Every report but the PC_Connect 1 that is not waited for.
        exchanges = amp->ReportsWritten() - before - 1;
        eq.DisconnectDevice();
    }
    diaglog::Close();
    int reads = 0;
    const double logged = LoggedReadMs(logPath, reads);
    std::remove(logPath.c_str());
    const double floor = double(exchanges) * 2.0;
    state.counters["exchanges"] = double(exchanges);
    state.counters["floor_ms"] = floor;
    state.counters["logged_read_ms"] = logged;
    state.counters["logged_over_floor"] = floor > 0 ? logged / floor : 0.0;
}
BENCHMARK(BM_ConnectAndInitialRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
