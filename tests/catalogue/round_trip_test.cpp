// Each command family through the whole path: DeviceLink methods, the
// simulated USB device, the full simulated amplifier, and back through the
// frame parser and the reply decoder to the windows. Set, then get back.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <unistd.h>

#include "link/command_data.h"
#include "link/device_link.h"
#include "link/reply_decoder.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/catalogue/message_capture.h"

namespace kx {
namespace {

using test::RecordOf;
using namespace std::chrono_literals;

// Polls pred every millisecond until it holds, returning false once the limit, 5 s by default, has
// passed; a predicate already true returns at once without sleeping.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds limit = 5000ms)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Every test runs against a newly created simulated amplifier that keeps its settings in a file at
// statePath; the DeviceLink opened on it parses replies into the fixture's decoder, which posts to
// three captured windows.
class RoundTrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Per process: other build trees may run this suite at the same time.
        statePath = ::testing::TempDir() + "kx_amp_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json";
        // Removing any leftover file makes each test start from the amplifier's defaults;
        // StartAmplifier later reuses the same path, which is how the restart tests find their
        // stored scenes again.
        std::remove(statePath.c_str());
        StartAmplifier();
    }
    void TearDown() override
    {
        // The link goes first because members are destroyed in reverse order of declaration, which
        // would otherwise destroy the decoder, the link's frame sink, while the link still exists.
        link.reset();
        amp.reset();
        responder.reset();
        std::remove(statePath.c_str());
    }

    // Called from SetUp and again mid-test to stand for a power cycle: everything is rebuilt, but
    // the state file at statePath carries over.
    void StartAmplifier()
    {
        link.reset();  // the old amplifier writes its state file as it goes
        amp.reset();
        responder.reset();
        sim::FullResponderConfig config;
        config.statePath = statePath;
        sim::FullAmplifier full = sim::CreateFullAmplifier(config, 50ms);
        responder = full.responder;
        amp = full.device;
        // Fault injection stays installed, but with both latencies at zero replies come back
        // without delay.
        sim::SimFaults faults;
        faults.readLatencyMs = 0;
        faults.writeLatencyMs = 0;
        amp->SetFaults(faults);
        LinkOptions options;
        options.deviceFactory = amp->Factory();
        // Each millisecond value given to the policy comes back divided by 50 with integer
        // division: 5000 becomes 100, and anything under 50 becomes 0.
        options.timeoutPolicy = [](int ms) { return ms / 50; };
        link = std::make_unique<DeviceLink>(std::move(options));
        // The new decoder is built on the new link's state and windows; assigning it releases the
        // old one only after its link was reset above, and SetFrameSink then routes the new link's
        // parsed frames into it.
        decoder = std::make_unique<ReplyDecoder>(link->State(), link->Windows());
        decoder->SetMainWindow(main.handle());
        decoder->SetSceneWindow(scene.handle());
        decoder->SetMemoryWindow(memory.handle());
        link->SetFrameSink(decoder.get());
        // A failed open during SetUp makes gtest skip the test body; called mid-test, the ASSERT
        // only returns from this helper.
        ASSERT_TRUE(link->Open());
    }

    // The one message a get produced on the main window.
    PostedMessage Last(test::CapturedWindow &window)
    {
        // Takes everything the window holds and expects exactly one message; if none arrived the
        // failure is recorded and a default PostedMessage is returned instead.
        auto msgs = window.Take();
        EXPECT_EQ(msgs.size(), 1u);
        return msgs.empty() ? PostedMessage{} : std::move(msgs.back());
    }

    std::string statePath;
    test::CapturedWindow main, scene, memory;
    std::shared_ptr<sim::FullResponder> responder;
    std::shared_ptr<sim::SimulatedAmplifier> amp;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<ReplyDecoder> decoder;
};

TEST_F(RoundTrip, DeviceWideValues)
{
    // Each row sets a value, checks that the acknowledgement posted nothing, then reads it back
    // and expects one message with the given id, the command id in wParam and the value in lParam.
    struct Row {
        const char *what;
        std::function<bool(DeviceLink &)> set, get;
        uint32_t id;
        uintptr_t wParam;
        intptr_t value;
    };
    // For the main volume the set sends 6 - (-20) = 26 and the get reads -20; ACC comes back
    // through the MCU message as command 146, the others through the DSP message.
    const Row rows[] = {
        {"source", [](DeviceLink &l) { return l.DSP_SOURCE_SWITCH(0x53, true); },
         [](DeviceLink &l) { return l.Get_Source(); }, WM_READ_DSP_VALUE, 1, 0x53},
        // The panel writes the attenuation 6 - v and reads v.
        {"main volume", [](DeviceLink &l) { return l.DSP_VOLUME(6 - (-20), true); },
         [](DeviceLink &l) { return l.Get_Volume(); }, WM_READ_DSP_VALUE, 2, -20},
        {"global mute", [](DeviceLink &l) { return l.DSP_MUTE(1, true); }, [](DeviceLink &l) { return l.Get_Mute(); },
         WM_READ_DSP_VALUE, 4, 1},
        {"amplifier off", [](DeviceLink &l) { return l.DSP_AMP_MUTE(1, true); },
         [](DeviceLink &l) { return l.Get_Amp_Mute(); }, WM_READ_DSP_VALUE, 63, 1},
        {"4 ohm", [](DeviceLink &l) { return l.DSP_SPK_OHM(0, true); }, [](DeviceLink &l) { return l.Get_Spk_Ohm(); },
         WM_READ_DSP_VALUE, 75, 0},
        {"ACC", [](DeviceLink &l) { return l.Set_Acc(-3, true); }, [](DeviceLink &l) { return l.Get_Acc(); },
         WM_READ_MCU_VALUE, 146, -3},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(r.set(*link));
        EXPECT_EQ(main.Count(), 0u) << "an acknowledgement posts nothing";
        ASSERT_TRUE(r.get(*link));
        const PostedMessage m = Last(main);
        EXPECT_EQ(m.id, r.id);
        EXPECT_EQ(m.wParam, r.wParam);
        EXPECT_EQ(m.lParam, r.value);
    }
    // Remote output takes two values and reads them back as a two-byte array, {0, 1} here.
    ASSERT_TRUE(link->DSP_REM_OUT(0, 1, true));
    ASSERT_TRUE(link->Get_Rem_Out());
    EXPECT_EQ(RecordOf<RemOutReply>(Last(main))->value, (std::array<uint8_t, 2>{0, 1}));
}

TEST_F(RoundTrip, EqualiserAndCrossover)
{
    // Bands 5 and 6 of channel 2 in scene 0; reading bands 5..6 gives one message per band, and q
    // and gain are compared within 1e-5.
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 2, 5, 1250, 0.7f, -3.7f, true));
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 2, 6, 20000, 9.0f, 12.0f, true));
    ASSERT_TRUE(link->Get_EQ(0, 0, 2, 5, 6));
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    const auto *b5 = RecordOf<EqBandReply>(msgs[0]);
    const auto *b6 = RecordOf<EqBandReply>(msgs[1]);
    EXPECT_EQ((std::vector<int>{b5->channel, b5->band, b5->freq, b6->band, b6->freq}),
              (std::vector<int>{2, 5, 1250, 6, 20000}));
    EXPECT_NEAR(b5->q, 0.7, 1e-5);
    EXPECT_NEAR(b5->gain, -3.7, 1e-5);
    EXPECT_NEAR(b6->q, 9.0, 1e-5);
    EXPECT_NEAR(b6->gain, 12.0, 1e-5);

    // An output's 31 bands read back in blocks of eight, the last one short.
    ASSERT_TRUE(link->Get_EQ(0, 0, 7, 24, 30));
    // Bands 24 to 30 are seven bands, so seven messages, whatever block size the link uses on the
    // wire.
    EXPECT_EQ(main.Take().size(), 7u);

    // The arguments after the filter kind are type, frequency and slope: high-pass type 2 at 80
    // with slope 3 and low-pass type 1 at 5000 with slope 2, both on channel 3.
    ASSERT_TRUE(link->DSP_FILTER(0, 0, 3, kHighPassFilter, 2, 80, 3, true));
    ASSERT_TRUE(link->DSP_FILTER(0, 0, 3, kLowPassFilter, 1, 5000, 2, true));
    // Reading channels 0..3 gives four records, channel 3's last.
    ASSERT_TRUE(link->Get_Filter(0, 0, 0, 3));
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 4u);
    const auto *f = RecordOf<FilterReply>(msgs[3]);
    EXPECT_EQ((std::vector<int>{f->channel, f->hpType, f->hpFreq, f->hpSlope, f->lpType, f->lpFreq, f->lpSlope}),
              (std::vector<int>{3, 2, 80, 3, 1, 5000, 2}));
}

TEST_F(RoundTrip, ChannelLists)
{
    // Delays and attenuations for channels 0..7 go out in one call each; the sixteen replies come
    // back delays first, and trims read back negated, so 6.5 returns as -6.5.
    const float delays[8] = {0, 1.234f, 2.5f, 12.345f, 15, 0.001f, 7, 0.7f};
    const float attenuation[8] = {0, 0.7f, 6.5f, 12.25f, 60, 0.1f, 3, 59.99f};
    ASSERT_TRUE(link->DSP_DELAY_CH(0, 0, 0, 7, delays, true));
    ASSERT_TRUE(link->DSP_TRIM_CH(0, 0, 0, 7, attenuation, true));
    ASSERT_TRUE(link->Get_Delay(0, 0, 0, 7));
    ASSERT_TRUE(link->Get_Trim(0, 0, 0, 7));
    const auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 16u);
    for (int c = 0; c < 8; ++c) {
        EXPECT_NEAR(RecordOf<ChannelFloatReply>(msgs[size_t(c)])->value, delays[c], 1e-5) << c;
        EXPECT_NEAR(RecordOf<ChannelFloatReply>(msgs[size_t(8 + c)])->value, -attenuation[c], 1e-5) << c;
    }

    // The one-byte-per-channel commands share a signature, so a table of member pointers runs them
    // all through one loop.
    struct Row {
        const char *what;
        bool (DeviceLink::*set)(uint8_t, uint8_t, uint8_t, uint8_t, const uint8_t *, bool);
        bool (DeviceLink::*get)(uint8_t, uint8_t, uint8_t, uint8_t);
        uint8_t id;
    };
    const Row rows[] = {
        {"mute", &DeviceLink::DSP_MUTE_CH, &DeviceLink::Get_Mute_Ch, 9},
        {"phase", &DeviceLink::DSP_PHASE_CH, &DeviceLink::Get_Phase, 10},
        {"role", &DeviceLink::DSP_CH_TYPE, &DeviceLink::Get_CH_Type, 13},
        {"EQ bypass", &DeviceLink::DSP_EQ_BYPASS, &DeviceLink::Get_PEQ_Bypass, 18},
    };
    const uint8_t values[3] = {1, 0, 1};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Channels 5..7 are set and 4..7 read: the first reply is channel 4, left as it was, so
        // values[i] is compared with got[i + 1].
        ASSERT_TRUE(((*link).*r.set)(0, 0, 5, 7, values, true));
        ASSERT_TRUE(((*link).*r.get)(0, 0, 4, 7));
        const auto got = main.Take();
        ASSERT_EQ(got.size(), 4u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(got[i + 1].wParam, r.id);
            EXPECT_EQ(RecordOf<ChannelValueReply>(got[i + 1])->value, values[i]);
        }
    }

    // Input masks for channels 0..7 of source 5; channel 6's mask 15 and the source are checked on
    // the seventh message.
    const uint16_t masks[8] = {1, 2, 4, 8, 3, 3, 15, 0};
    ASSERT_TRUE(link->DSP_MIX_CH(0, 5, 0, 7, masks, true));
    ASSERT_TRUE(link->Get_Mix_Ch(0, 5, 0, 7));
    const auto mix = main.Take();
    ASSERT_EQ(mix.size(), 8u);
    EXPECT_EQ(RecordOf<MixReply>(mix[6])->inputMask, 15);
    EXPECT_EQ(RecordOf<MixReply>(mix[6])->source, 5);
}

TEST_F(RoundTrip, MixerLinkAndMemory)
{
    // Levels for outputs 0..7 of source 5, input 2, read back as one record.
    const uint8_t levels[8] = {100, 94, 0, 75, 50, 1, 99, 100};
    ASSERT_TRUE(link->DSP_INPUT_MIX_CH_TRIM(0, 5, 2, 0, 7, levels, true));
    ASSERT_TRUE(link->Get_Input_Mix_CH_Trim(0, 5, 2, 0, 7));
    const PostedMessage trimMsg = Last(main);
    const auto *trim = RecordOf<InputMixTrimReply>(trimMsg);
    ASSERT_TRUE(trim);
    // The record's trims are signed, 0xFF decoding as -1, so each is cast back to uint8_t before
    // comparing with the level sent.
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(uint8_t(trim->trims[size_t(o)]), levels[o]) << o;

    // Source 3, channel 1 taking from source 2, channel 1 at gain 40.
    ASSERT_TRUE(link->DSP_CROSS_SOURCE_MIX(0, 3, 1, 2, 1, 40, true));
    ASSERT_TRUE(link->Get_Cross_Source_Mix(0, 3, 1));
    const PostedMessage mixMsg = Last(main);
    const auto *mix = RecordOf<CrossMixReply>(mixMsg);
    EXPECT_EQ((std::vector<int>{mix->source, mix->channel, mix->viceSource, mix->viceChannel, mix->viceGain}),
              (std::vector<int>{3, 1, 2, 1, 40}));

    const uint8_t bridges[4] = {1, 0, 0, 1};
    ASSERT_TRUE(link->DSP_OUPUT_BRIDGE(0, 0, bridges, 4, true));
    ASSERT_TRUE(link->Get_Output_Bridge(0, 0, 4));
    const PostedMessage bridgeMsg = Last(main);
    const auto *bridge = RecordOf<OutputBridgeReply>(bridgeMsg);
    EXPECT_EQ((std::vector<int>{bridge->count, bridge->bridges[0], bridge->bridges[1], bridge->bridges[3]}),
              (std::vector<int>{4, 1, 0, 1}));

    const uint8_t phases[2] = {1, 1};
    ASSERT_TRUE(link->INPUT_CH_PHASE(0, 5, 2, 3, phases, true));
    // Input phase is checked in the responder's snapshot rather than through a get: channel 3 of
    // source 5 is now 1.
    EXPECT_EQ(responder->Snapshot().scenes[0].inputPhase[5][3], 1);

    // Two pairs, (0, 1) and (2, 3); the link reply reports them packed one pair per byte, so the
    // second pair reads 0x23.
    const uint8_t pairs[4] = {0, 1, 2, 3};
    ASSERT_TRUE(link->DSP_CH_LINK(0, 1, pairs, 2, true));
    ASSERT_TRUE(link->DSP_CH_LOCK(0, 1, true));
    ASSERT_TRUE(link->Get_CH_Link(0));
    ASSERT_TRUE(link->Get_CH_Lock(0));
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(RecordOf<LinkReply>(msgs[0])->link, 1);
    EXPECT_EQ(RecordOf<LinkReply>(msgs[0])->pairs[1], 0x23);
    EXPECT_EQ(RecordOf<LockReply>(msgs[1])->lock, 1);

    const uint8_t reset[1] = {2};
    // Band 0 of channel 2 is raised to +6 dB, then channel 2's EQ is reset, after which the band
    // reads gain 0.
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 2, 0, 20, 2.0f, 6.0f, true));
    ASSERT_TRUE(link->DSP_EQ_RESET(0, 0, reset, 1, true));
    ASSERT_TRUE(link->Get_EQ(0, 0, 2, 0, 0));
    EXPECT_NEAR(RecordOf<EqBandReply>(Last(main))->gain, 0.0, 1e-6);

    // The memory word's reply arrives on the memory window, not the main one.
    ASSERT_TRUE(link->DSP_MEM_DATA(0x00012345, 0xDEADBEEF, true));
    ASSERT_TRUE(link->Get_Mem_Data(0x00012345));
    const PostedMessage wordMsg = Last(memory);
    const auto *word = RecordOf<MemDataReply>(wordMsg);
    ASSERT_TRUE(word);
    EXPECT_EQ(word->address, 0x00012345u);
    EXPECT_EQ(word->word, 0xDEADBEEFu);
}

TEST_F(RoundTrip, QueuedEditsReachTheAmplifierOnlyWhileTheQueueIsOn)
{
    const uint8_t on[1] = {1};
    // With the queue off, a write made with the last argument false fails and never reaches the
    // amplifier; after EnableQueue the same kind of write succeeds, and the test waits for the
    // amplifier to apply it and the queue to drain.
    EXPECT_FALSE(link->DSP_MUTE_CH(0, 0, 4, 4, on, false));
    link->EnableQueue();
    EXPECT_TRUE(link->DSP_MUTE_CH(0, 0, 6, 6, on, false));
    ASSERT_TRUE(WaitFor([&] { return responder->Snapshot().scenes[0].outputs[6].mute == 1; }));
    ASSERT_TRUE(WaitFor([&] { return link->QueuedCount() == 0; }));
    std::this_thread::sleep_for(20ms);  // the worker's read of the acknowledgement
    ASSERT_TRUE(link->Get_Mute_Ch(0, 0, 4, 6));
    const auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 3u);
    // Channel 4 still reads 0 because its write was refused; channel 6 reads 1 from the queued
    // write.
    EXPECT_EQ(RecordOf<ChannelValueReply>(msgs[0])->value, 0);
    EXPECT_EQ(RecordOf<ChannelValueReply>(msgs[2])->value, 1);
}

TEST_F(RoundTrip, StoredScenes)
{
    // Live band +6 dB, stored as scene 3 with a name.
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 0, 0, 20, 1.0f, 6.0f, true));
    // Saving scene 3 posts one acknowledgement on the scene window, with wParam 3.
    ASSERT_TRUE(link->SaveScene(3, 0));
    auto acks = scene.Take();
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].id, WM_READ_SENCE_VALUE);
    EXPECT_EQ(acks[0].wParam, 3u);
    uint8_t name[16] = {};
    // Nine characters, then zeros up to sixteen bytes.
    std::memcpy(name, "Road trip", 9);
    ASSERT_TRUE(link->SetSceneName(3, name, 16));

    ASSERT_TRUE(link->Get_Scene_Name(3));
    const PostedMessage nMsg = Last(main);
    const auto *n = RecordOf<SceneNameReply>(nMsg);
    ASSERT_TRUE(n);
    // The name reply reports slot 3 as index 2, counting from 0.
    EXPECT_EQ(n->index, 2);
    EXPECT_EQ(std::memcmp(n->name.data(), name, 16), 0);
    ASSERT_TRUE(link->Get_Scene_Name(4));
    EXPECT_EQ(RecordOf<SceneNameReply>(Last(main))->name, (std::array<uint8_t, 16>{})) << "never named";
    ASSERT_TRUE(link->Get_Valid_Scenes());
    // Valid scenes is a bitmask with slot n at bit n - 1, so slot 3 gives 1 << 2.
    EXPECT_EQ(RecordOf<IntReply>(Last(main))->value, 1 << 2);
    ASSERT_TRUE(link->Get_Scene_Id());
    EXPECT_EQ(Last(scene).lParam, 3);

    // The live band changes; the stored scene keeps +6 dB and comes back live.
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 0, 0, 20, 1.0f, -2.0f, true));
    // Scene 3 in the first argument reads the stored band, still +6 though the live band is now
    // -2; ReadScene then brings the stored scene back into the live settings.
    ASSERT_TRUE(link->Get_EQ(3, 0, 0, 0, 0));
    EXPECT_NEAR(RecordOf<EqBandReply>(Last(main))->gain, 6.0, 1e-6);
    ASSERT_TRUE(link->ReadScene(3, 0));
    ASSERT_TRUE(link->Get_EQ(0, 0, 0, 0, 0));
    EXPECT_NEAR(RecordOf<EqBandReply>(Last(main))->gain, 6.0, 1e-6);

    // Writes addressed to a stored scene leave the live settings alone.
    const float m[1] = {9.5f};
    // Scene 4 in the first argument sends the trim there: 9.5 reads back as -9.5 from scene 4
    // while the live channel stays 0.
    ASSERT_TRUE(link->DSP_TRIM_CH(4, 0, 1, 1, m, true));
    ASSERT_TRUE(link->Get_Trim(4, 0, 1, 1));
    ASSERT_TRUE(link->Get_Trim(0, 0, 1, 1));
    const auto trims = main.Take();
    ASSERT_EQ(trims.size(), 2u);
    EXPECT_NEAR(RecordOf<ChannelFloatReply>(trims[0])->value, -9.5, 1e-6);
    EXPECT_EQ(RecordOf<ChannelFloatReply>(trims[0])->scene, 4);
    EXPECT_NEAR(RecordOf<ChannelFloatReply>(trims[1])->value, 0.0, 1e-6);

    // Deleting scene 3 posts WM_SENCE_DELETED on the scene window, clears its bit and empties its
    // name.
    ASSERT_TRUE(link->DeleteScene(3));
    const PostedMessage deleted = Last(scene);
    EXPECT_EQ(deleted.id, WM_SENCE_DELETED);
    EXPECT_EQ(deleted.wParam, 3u);
    ASSERT_TRUE(link->Get_Valid_Scenes());
    EXPECT_EQ(RecordOf<IntReply>(Last(main))->value, 0);
    ASSERT_TRUE(link->Get_Scene_Name(3));
    EXPECT_EQ(RecordOf<SceneNameReply>(Last(main))->name, (std::array<uint8_t, 16>{}));
}

TEST_F(RoundTrip, SaveSceneStoresTheLiveSetOrWhatTheTransferWroteToTheScene)
{
    // Role 22 goes to the live settings, role 9 directly to scenes 4 and 6.
    const uint8_t live[1] = {22}, written[1] = {9};
    ASSERT_TRUE(link->DSP_CH_TYPE(0, 0, 7, 7, live, true));
    ASSERT_TRUE(link->DSP_CH_TYPE(4, 0, 7, 7, written, true));
    ASSERT_TRUE(link->DSP_CH_TYPE(6, 0, 7, 7, written, true));
    // With second argument 1 scene 4 keeps the role 9 written to it; with 0 scene 6 takes the live
    // role 22 over what was written, and slots 4 and 6 set bits 3 and 5.
    ASSERT_TRUE(link->SaveScene(4, 1));  // the whole configuration's transfer
    ASSERT_TRUE(link->SaveScene(6, 0));  // the scene dialog
    EXPECT_EQ(responder->Snapshot().scenes[4].outputs[7].role, 9);
    EXPECT_EQ(responder->Snapshot().scenes[6].outputs[7].role, 22);
    EXPECT_EQ(responder->Snapshot().device.validScenes, (1 << 3) | (1 << 5));
}

TEST_F(RoundTrip, StoredScenesSurviveARestart)
{
    // Role 22 on output 7, saved as scene 5 and named "Night".
    const uint8_t roles[1] = {22};
    ASSERT_TRUE(link->DSP_CH_TYPE(0, 0, 7, 7, roles, true));
    ASSERT_TRUE(link->SaveScene(5, 0));
    const uint8_t name[16] = {'N', 'i', 'g', 'h', 't'};
    ASSERT_TRUE(link->SetSceneName(5, name, 16));

    // The amplifier is rebuilt on the same state file, so slot 5 shows as bit 4, its name's fifth
    // byte reads 't' and output 7's role in scene 5 reads 22.
    StartAmplifier();
    ASSERT_TRUE(link->Get_Valid_Scenes());
    EXPECT_EQ(RecordOf<IntReply>(Last(main))->value, 1 << 4);
    ASSERT_TRUE(link->Get_Scene_Name(5));
    EXPECT_EQ(RecordOf<SceneNameReply>(Last(main))->name[4], 't');
    ASSERT_TRUE(link->Get_CH_Type(5, 0, 7, 7));
    EXPECT_EQ(RecordOf<ChannelValueReply>(Last(main))->value, 22);
}

TEST_F(RoundTrip, LinkOnCopiesEachPairItself)
{
    // Channel 2 gets a band, a high-pass filter, EQ bypass 0 and a 7 dB trim; channel 4 gets band
    // 5 at +3 dB, which differs from the default.
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 2, 5, 630, 2.5f, -4.0f, true));
    ASSERT_TRUE(link->DSP_FILTER(0, 0, 2, kHighPassFilter, 2, 90, 4, true));
    const uint8_t played[1] = {0};
    ASSERT_TRUE(link->DSP_EQ_BYPASS(0, 0, 2, 2, played, true));
    ASSERT_TRUE(link->DSP_EQ_CH(0, 0, 4, 5, 630, 2.5f, 3.0f, true));
    const float attenuation[1] = {7.0f};
    ASSERT_TRUE(link->DSP_TRIM_CH(0, 0, 2, 2, attenuation, true));

    // Pairs sent with link off are not copied.
    const uint8_t offPairs[2] = {4, 5};
    // Link flag 0 with pair (4, 5): had this pair been copied, channel 5's band 5 would no longer
    // match the default checked at the end.
    ASSERT_TRUE(link->DSP_CH_LINK(0, 0, offPairs, 1, true));
    const uint8_t pairs[2] = {2, 3};
    // Link on with pair (2, 3) copies channel 2's EQ, filter and bypass to channel 3 but leaves
    // channel 3's role and trim.
    ASSERT_TRUE(link->DSP_CH_LINK(0, 1, pairs, 1, true));

    const sim::SceneSettings live = responder->Snapshot().scenes[0];
    const sim::SimOutput &from = live.outputs[2], &to = live.outputs[3];
    EXPECT_EQ(to.bands[5].gain10, from.bands[5].gain10);
    EXPECT_EQ(to.bands[5].freq, 630);
    EXPECT_EQ(to.hp.freq, 90);
    EXPECT_EQ(to.hp.slope, 4);
    EXPECT_EQ(to.eqBypass, 0);
    EXPECT_EQ(to.role, sim::SceneSettings::Defaults().outputs[3].role);  // role and level stay its own
    EXPECT_EQ(to.trim100, 0);
    EXPECT_EQ(live.outputs[5].bands[5].gain10, sim::SceneSettings::Defaults().outputs[5].bands[5].gain10);
}

TEST_F(RoundTrip, RolesLinkLockAndBridgesSurviveARestartPerScene)
{
    // Roles 1 and 7 on outputs 2..3, link on with pair (2, 3), lock on and output 2 bridged, all
    // in scene 0; scene 4 gets only its lock.
    const uint8_t roles[2] = {1, 7};
    ASSERT_TRUE(link->DSP_CH_TYPE(0, 0, 2, 3, roles, true));
    const uint8_t pairs[2] = {2, 3};
    ASSERT_TRUE(link->DSP_CH_LINK(0, 1, pairs, 1, true));
    ASSERT_TRUE(link->DSP_CH_LOCK(0, 1, true));
    const uint8_t bridges[4] = {0, 0, 1, 0};
    ASSERT_TRUE(link->DSP_OUPUT_BRIDGE(0, 0, bridges, 4, true));
    ASSERT_TRUE(link->DSP_CH_LOCK(4, 1, true));  // another scene's own flag

    StartAmplifier();
    ASSERT_TRUE(link->Get_CH_Type(0, 0, 2, 3));
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(RecordOf<ChannelValueReply>(msgs[0])->value, 1);
    EXPECT_EQ(RecordOf<ChannelValueReply>(msgs[1])->value, 7);
    ASSERT_TRUE(link->Get_CH_Link(0));
    EXPECT_EQ(RecordOf<LinkReply>(Last(main))->link, 1);
    ASSERT_TRUE(link->Get_CH_Lock(0));
    EXPECT_EQ(RecordOf<LockReply>(Last(main))->lock, 1);
    ASSERT_TRUE(link->Get_Output_Bridge(0, 0, 4));
    EXPECT_EQ(RecordOf<OutputBridgeReply>(Last(main))->bridges[2], 1);
    // Scene 4 kept its own lock but not scene 0's link, so link and lock are stored per scene.
    ASSERT_TRUE(link->Get_CH_Link(4));
    EXPECT_EQ(RecordOf<LinkReply>(Last(main))->link, 0);
    ASSERT_TRUE(link->Get_CH_Lock(4));
    EXPECT_EQ(RecordOf<LockReply>(Last(main))->lock, 1);
}

TEST_F(RoundTrip, HandshakeAndFactoryReset)
{
    // An accepted handshake sets normal mode and model 92 and posts slave version 41; once the
    // responder refuses, the same call posts WM_HANDSHAKE_REFUSED and clears the mode.
    ASSERT_TRUE(link->Hand_Connect());
    EXPECT_TRUE(link->State().mcu_is_normal_mode);
    EXPECT_EQ(link->State().model, 92);
    EXPECT_EQ(RecordOf<HandshakeReply>(Last(main))->slaveVersion, 41);
    responder->SetRefuseHandshake(true);
    ASSERT_TRUE(link->Hand_Connect());
    EXPECT_FALSE(link->State().mcu_is_normal_mode);
    EXPECT_EQ(Last(main).id, WM_HANDSHAKE_REFUSED);
    responder->SetRefuseHandshake(false);

    // The responder sees the panel connection asynchronously, hence the wait.
    ASSERT_TRUE(link->PC_Connect(1));
    ASSERT_TRUE(WaitFor([&] { return responder->PanelConnected(); }));

    ASSERT_TRUE(link->DSP_VOLUME(0, true));
    ASSERT_TRUE(link->SaveScene(1, 0));
    // After a factory reset the simulated device unplugs and plugs back in, so the test waits for
    // both and reopens the link.
    ASSERT_TRUE(link->Factory_Reset());
    ASSERT_TRUE(WaitFor([&] { return !amp->Plugged(); }));
    ASSERT_TRUE(WaitFor([&] { return amp->Plugged(); }));
    ASSERT_TRUE(link->Open());
    ASSERT_TRUE(link->Get_Volume());
    // Volume 0 set before the reset would read back as 6 under the 6 - v relation; reading -5
    // shows the setting did not survive, and no scene is valid.
    EXPECT_EQ(Last(main).lParam, -5);
    ASSERT_TRUE(link->Get_Valid_Scenes());
    EXPECT_EQ(RecordOf<IntReply>(Last(main))->value, 0);
    // Drains the scene window, which still holds the acknowledgement of the save made before the
    // reset.
    scene.Take();
}

} // namespace
} // namespace kx
