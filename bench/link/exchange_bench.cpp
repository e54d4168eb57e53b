// One exchange (a 65-byte write and the 64-byte reply read and parsed)
// through the device link and the simulated amplifier.
#include "link/device_link.h"
#include "sim/sim_amplifier.h"

#include <benchmark/benchmark.h>

namespace {

void Exchange(benchmark::State &state, int latencyMs)
{
    auto amp = kx::sim::SimulatedAmplifier::Create();
    kx::sim::SimFaults faults;
    faults.writeLatencyMs = latencyMs;
    faults.readLatencyMs = latencyMs;
    amp->SetFaults(faults);
    kx::LinkOptions options;
    options.deviceFactory = amp->Factory();
    kx::DeviceLink link(std::move(options));
    if (!link.Open()) {
        state.SkipWithError("simulated amplifier did not open");
        return;
    }
    const uint8_t mute = 1;
    bool query = true;
    for (auto _ : state) {
        // Main-volume queries and global-mute writes alternate; each iteration is one exchange.
        const bool ok = query ? link.SendCtrlCommand(kx::CMD_DSP, 0x02, kx::OP_GET, nullptr, 0)
                              : link.SendCtrlCommand(kx::CMD_DSP, 0x04, kx::OP_SET, &mute, 1);
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        query = !query;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ExchangeZeroLatency(benchmark::State &state) { Exchange(state, 0); }
void BM_ExchangeUsbLatency(benchmark::State &state) { Exchange(state, 1); }

} // namespace

BENCHMARK(BM_ExchangeZeroLatency)->UseRealTime();
BENCHMARK(BM_ExchangeUsbLatency)->UseRealTime();
BENCHMARK_MAIN();
