// Cost of the command catalogue: building one command, decoding one reply,
// and the whole read-back after connecting (the handshake and about a
// hundred exchanges) against the simulated amplifier, with and without
// USB latency.
#include <benchmark/benchmark.h>

#include "link/command_data.h"
#include "link/device_link.h"
#include "link/reply_decoder.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"

namespace kx {
namespace {

void BM_EncodeEqBand(benchmark::State &state)
{
    Report report;
    float gain = -3.7f;
    for (auto _ : state) {
        const CommandData c = cmd::DSP_EQ_CH(0, 0, 3, 5, 1000, 4.3f, gain);
        benchmark::DoNotOptimize(EncodeFrame(c.type, c.subcmd, c.optype, c.data.data(), c.length, report));
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_EncodeEqBand);

// One reply of eight EQ bands through the parser into eight records. No
// window is registered, so each record is made and dropped.
void BM_DecodeEqReply(benchmark::State &state)
{
    DeviceState device;
    LinkWindows windows;
    ReplyDecoder decoder(device, windows);
    FrameParser parser(&decoder);
    std::vector<uint8_t> frame{0xAA, 0x55, 0, CMD_DSP, 6, OP_UPDATE, 0, 0, 2, 0, 7};
    for (int b = 0; b < 8; ++b)
        frame.insert(frame.end(), {0x03, 0xE8, 0x04, 0x1E, 0x15, 0x05});
    frame[2] = uint8_t(frame.size() - 4 + 1);
    unsigned sum = 0;
    for (size_t i = 2; i < frame.size(); ++i)
        sum += frame[i];
    frame.push_back(uint8_t(-sum));
    for (auto _ : state)
        parser.Feed(frame.data(), frame.size());
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_DecodeEqReply);

// The read-back of the connection sequence, request by request.
bool ReadBack(DeviceLink &link)
{
    bool ok = link.Hand_Connect();
    ok &= link.Get_Source() && link.Get_Volume() && link.Get_Acc() && link.Get_SubVolume() && link.Get_Mute();
    ok &= link.Get_Amp_Mute() && link.Get_Rem_Out() && link.Get_Spk_Ohm() && link.Get_Spk_Config();
    ok &= link.Get_Valid_Scenes() && link.Get_Delay(0, 0, 0, 7) && link.Get_CH_Type(0, 0, 0, 7);
    ok &= link.Get_Ch_Solo(0, 0, 0, 7) && link.Get_CH_Link(0) && link.Get_CH_Lock(0);
    ok &= link.Get_Filter(0, 0, 0, 3) && link.Get_Filter(0, 0, 4, 7) && link.Get_PEQ_Bypass(0, 0, 0, 7);
    for (uint8_t c = 0; c < 8; ++c)
        for (uint8_t first = 0; first < 31; first += 8)
            ok &= link.Get_EQ(0, 0, c, first, uint8_t(std::min(first + 7, 30)));
    ok &= link.Get_Trim(0, 0, 0, 7) && link.Get_Mute_Ch(0, 0, 0, 7) && link.Get_Phase(0, 0, 0, 7);
    constexpr int kRows[9] = {2, 0, 2, 2, 0, 4, 0, 2, 2};
    for (uint8_t s = 0; s < 9; ++s)
        ok &= link.Get_Mix_Ch(0, s, 0, 7);
    for (uint8_t s = 0; s < 9; ++s)
        for (uint8_t r = 0; r < kRows[s]; ++r)
            ok &= link.Get_Input_Mix_CH_Trim(0, s, r, 0, 7);
    for (uint8_t s = 0; s < 9; ++s)
        for (uint8_t r = 0; r < kRows[s]; ++r)
            ok &= link.Get_Cross_Source_Mix(0, s, r);
    for (uint8_t n = 1; n <= 10; ++n)
        ok &= link.Get_Scene_Name(n);
    ok &= link.Get_Output_Bridge(0, 0, 4);
    return ok;
}

void BM_InitialReadBack(benchmark::State &state)
{
    auto amp = sim::SimulatedAmplifier::Create(std::make_shared<sim::FullResponder>());
    sim::SimFaults faults;
    // Arg: USB latency per report and direction in ms (1 is a full-speed interrupt endpoint).
    faults.readLatencyMs = int(state.range(0));
    faults.writeLatencyMs = int(state.range(0));
    amp->SetFaults(faults);
    LinkOptions options;
    options.deviceFactory = amp->Factory();
    DeviceLink link(std::move(options));
    ReplyDecoder decoder(link.State(), link.Windows());
    link.SetFrameSink(&decoder);
    if (!link.Open()) {
        state.SkipWithError("cannot open the simulated amplifier");
        return;
    }
    const uint64_t before = amp->ReportsWritten();
    for (auto _ : state)
        if (!ReadBack(link)) {
            state.SkipWithError("an exchange failed");
            break;
        }
    state.counters["exchanges"] = double(amp->ReportsWritten() - before) / double(state.iterations());
}
BENCHMARK(BM_InitialReadBack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kx

BENCHMARK_MAIN();
