// The simulated amplifier on its own: what it answers, how faults shape the
// reports it sends, and how its handles behave when it goes away.
#include "link/frame.h"
#include "link/frame_parser.h"
#include "sim/basic_responder.h"
#include "sim/reply_frame.h"
#include "sim/sim_amplifier.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

namespace kx::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// One parameterised case: the responder's config, the frame type and payload it is handed, and
// every reply frame it must produce, in order. An empty replies list means the responder has to
// stay silent.
struct ResponderCase {
    const char *name;
    BasicResponderConfig config;
    uint8_t type;
    Bytes payload;                 // SUBCMD, OPTYPE, DATA as the panel sends them
    std::vector<Bytes> replies;    // expected reply frames, complete
};

class BasicResponderTest : public ::testing::TestWithParam<ResponderCase> {};

// Compares the whole vector, so a case fails on an extra or missing frame as well as on any wrong
// byte, checksum included. A fresh responder per case keeps written state from leaking between
// cases.
TEST_P(BasicResponderTest, AnswersAsTheReplyDecodersExpect)
{
    const ResponderCase &c = GetParam();
    BasicResponder responder(c.config);
    EXPECT_EQ(responder.Respond(c.type, c.payload.data(), c.payload.size()), c.replies);
}

// The refusal flag is the only change from the defaults, so the refused handshake differs from the
// plain one in that alone.
BasicResponderConfig Refusing()
{
    BasicResponderConfig config;
    config.refuseHandshake = true;
    return config;
}

// Changes the model and both version numbers, so the handshake case shows they are taken from the
// config.
BasicResponderConfig OtherModel()
{
    BasicResponderConfig config;
    config.model = 77;
    config.mainVersion = 2;
    config.slaveVersion = 3;
    return config;
}

// Non-default volume and mute, read back by the get cases; -12 travels as its two's-complement
// byte, 0xF4.
BasicResponderConfig LoudAndMuted()
{
    BasicResponderConfig config;
    config.volume = -12;
    config.mute = 1;
    return config;
}

// The name generator turns each case's name into the test's suffix, so names must stay unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Commands, BasicResponderTest,
    ::testing::Values(
        // Handshake: model 92, firmware 1.41 (01 29).
        ResponderCase{"handshake", {}, CMD_MCU, {0x08, 0xBB}, {{0xAA, 0x55, 0x07, 0x03, 0x08, 0xDD, 0x00, 0x5C, 0x01, 0x29, 0x8B}}},
        ResponderCase{"handshake_refused", Refusing(), CMD_MCU, {0x08, 0xBB}, {{0xAA, 0x55, 0x04, 0x03, 0x08, 0xDD, 0xF0, 0x24}}},
        ResponderCase{"handshake_other_model", OtherModel(), CMD_MCU, {0x08, 0xBB}, {{0xAA, 0x55, 0x07, 0x03, 0x08, 0xDD, 0x00, 0x4D, 0x02, 0x03, 0xBF}}},
        // PC_Connect is written without a read: any answer would poison the next exchange.
        ResponderCase{"pc_connect_silent", {}, CMD_MCU, {0x1F, 0xBB, 0x01}, {}},
        ResponderCase{"volume_get", LoudAndMuted(), CMD_DSP, {0x02, 0x66}, {{0xAA, 0x55, 0x04, 0x01, 0x02, 0xDD, 0xF4, 0x28}}},
        ResponderCase{"mute_get", LoudAndMuted(), CMD_DSP, {0x04, 0x66}, {{0xAA, 0x55, 0x04, 0x01, 0x04, 0xDD, 0x01, 0x19}}},
        ResponderCase{"mute_set_acked", {}, CMD_DSP, {0x04, 0xBB, 0x01}, {{0xAA, 0x55, 0x05, 0x01, 0x04, 0xEE, 0x0A, 0x01, 0xFD}}},
        // Every other write is acknowledged, naming its first data byte (scene acks need it).
        ResponderCase{"flash_save_acked", {}, CMD_FLASH, {0x08, 0xBB, 0x03, 0x00}, {{0xAA, 0x55, 0x05, 0x02, 0x08, 0xEE, 0x0A, 0x03, 0xF6}}},
        ResponderCase{"set_without_data_acked", {}, CMD_DSP, {0x11, 0xBB}, {{0xAA, 0x55, 0x04, 0x01, 0x11, 0xEE, 0x0A, 0xF2}}},
        ResponderCase{"unknown_query_unanswered", {}, CMD_DSP, {0x06, 0x66, 0x00, 0x00, 0x03, 0x08, 0x0F}, {}},
        ResponderCase{"truncated_payload_ignored", {}, CMD_DSP, {0x02}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

// Writes go through Respond like any other command; their replies are discarded because only the
// stored values matter here. The expected get reply is built with MakeFrame, so its checksum is
// computed rather than written out.
TEST(BasicResponder, RemembersWrittenVolumeAndMute)
{
    BasicResponder responder;
    const Bytes setVolume{0x02, 0xBB, 0xF6};   // -10 dB
    const Bytes setMute{0x04, 0xBB, 0x01};
    (void)responder.Respond(CMD_DSP, setVolume.data(), setVolume.size());
    (void)responder.Respond(CMD_DSP, setMute.data(), setMute.size());
    EXPECT_EQ(responder.Volume(), -10);
    EXPECT_EQ(responder.Mute(), 1);
    const Bytes getVolume{0x02, 0x66};
    EXPECT_EQ(responder.Respond(CMD_DSP, getVolume.data(), getVolume.size()),
              std::vector<Bytes>{MakeFrame(CMD_DSP, {0x02, 0xDD, 0xF6})});
}

// Only the one well-formed frame may survive: the leading noise is skipped, the copy whose last
// byte differs by one is dropped, and the frame whose length byte claims more bytes than remain is
// not read past the buffer.
TEST(ExtractFrames, SkipsJunkBadChecksumsAndImpossibleLengths)
{
    // noise, a good frame, a frame with a wrong checksum, a LEN running past the end
    Bytes report{0x00, 0x13, 0xAA, 0x55, 0x03, 0x01, 0x02, 0x66, 0x94,
                 0xAA, 0x55, 0x03, 0x01, 0x02, 0x66, 0x95,
                 0xAA, 0x55, 0x30, 0x01};
    // Pads the buffer to a 64-byte report, the size the device reads deliver.
    report.resize(64, 0);
    // Ends the report with the byte that opens every frame above, so the extractor also meets a
    // frame start with nothing after it.
    report[report.size() - 1] = 0xAA;
    const std::vector<ParsedFrame> frames = ExtractFrames(report.data(), report.size());
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, CMD_DSP);
    EXPECT_EQ(frames[0].payload, (Bytes{0x02, 0x66}));
}

// --- the device behind its HID handle ---

class CountingSink : public FrameSink {
public:
    // Keeps the first three payload bytes of each DSP frame, which is all the volume reply checks
    // need; p[2] is read unconditionally, so this expects DSP payloads of at least three bytes.
    void OnDspFrame(uint8_t, const uint8_t *p) override { frames.push_back({p[0], p[1], p[2]}); }
    void OnFlashFrame(uint8_t, const uint8_t *) override {}
    void OnMcuFrame(uint8_t, const uint8_t *) override {}
    std::vector<Bytes> frames;
};

// Each test gets a fresh simulated amplifier with zero latency, so reads and writes complete
// without waiting, and a handle from its factory that is already open.
class SimDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        amp = SimulatedAmplifier::Create();
        faults.writeLatencyMs = 0;
        faults.readLatencyMs = 0;
        amp->SetFaults(faults);
        // Factory() returns a callable; each call makes a new handle that still has to be opened.
        device = amp->Factory()();
        ASSERT_TRUE(device->Open(0x0483, 0x5750));
    }

    // Writes a main-volume query and reads every report the device sends back.
    std::vector<Bytes> QueryVolume()
    {
        Report report{};
        // A get carries no data, so the data pointer is null and its length zero.
        EXPECT_TRUE(EncodeFrame(CMD_DSP, 0x02, OP_GET, nullptr, 0, report));
        // A write reports 65 bytes, one more than the 64-byte reports read back.
        EXPECT_EQ(device->Write(report.data(), report.size()), 65);
        std::vector<Bytes> reports;
        uint8_t buffer[64];
        // A zero timeout returns at once, so the loop takes only what is already queued and stops
        // at the first read that does not return a full report.
        while (device->ReadTimeout(buffer, sizeof buffer, 0) == 64)
            reports.emplace_back(buffer, buffer + 64);
        return reports;
    }

    std::shared_ptr<SimulatedAmplifier> amp;
    SimFaults faults;
    std::unique_ptr<HidDevice> device;
};

TEST_F(SimDeviceTest, FaultsShapeTheReplyReports)
{
    // reports counts the raw 64-byte reports read back; decoded counts the frames the parser
    // delivered from them.
    struct Case {
        const char *name;
        void (*set)(SimFaults &);
        size_t reports;
        size_t decoded;
    };
    // Noise pushes the reply along the report stream: 5 bytes still fit in one report, 62 push the
    // frame into a second, and 70 with a split reply give three reports, yet each of these still
    // decodes one frame.
    const Case cases[] = {
        {"clean", [](SimFaults &) {}, 1, 1},
        {"dropped", [](SimFaults &f) { f.dropReplies = 1; }, 0, 0},
        {"corrupted", [](SimFaults &f) { f.corruptChecksums = 1; }, 1, 0},
        {"split", [](SimFaults &f) { f.splitReplies = 1; }, 2, 1},
        {"noise", [](SimFaults &f) { f.noiseBytes = 5; }, 1, 1},
        {"noise_spills_over", [](SimFaults &f) { f.noiseBytes = 62; }, 2, 1},
        {"split_after_long_noise", [](SimFaults &f) { f.noiseBytes = 70; f.splitReplies = 1; }, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the zero-latency base, so one case's fault settings do not carry
        // into the next.
        SimFaults f = faults;
        c.set(f);
        amp->SetFaults(f);
        const std::vector<Bytes> reports = QueryVolume();
        EXPECT_EQ(reports.size(), c.reports);
        CountingSink sink;
        // A new parser per case, so a frame left half-read by one case cannot mask a failure in
        // the next.
        FrameParser parser(&sink);
        for (const Bytes &r : reports)
            parser.Feed(r.data(), r.size());
        EXPECT_EQ(sink.frames.size(), c.decoded);
        if (c.decoded) {
            // Every decoded reply is the volume reply carrying the default value 0.
            EXPECT_EQ(sink.frames[0], (Bytes{0x02, 0xDD, 0x00}));
        }
        EXPECT_EQ(parser.index(), 0) << "a frame left half-parsed would swallow the next reply";
    }
    // Counters count down: the next reply is clean again.
    amp->SetFaults(faults);
    EXPECT_EQ(QueryVolume().size(), 1u);
}

TEST_F(SimDeviceTest, PeriodicFaultsHitEveryNthReplyOnly)
{
    // Only every third reply takes a fault, and only those spend a drop: six queries drop two
    // replies, leaving 998 of the 1000.
    faults.faultEvery = 3;
    faults.dropReplies = 1000;
    amp->SetFaults(faults);
    std::vector<size_t> reports;
    for (int i = 0; i < 6; ++i)
        reports.push_back(QueryVolume().size());
    EXPECT_EQ(reports, (std::vector<size_t>{1, 1, 0, 1, 1, 0}));
    EXPECT_EQ(amp->Faults().dropReplies, 998);
}

TEST_F(SimDeviceTest, UnplugAfterAReadCutsASplitReplyHalfWay)
{
    std::atomic<int> unplugs{0};
    // The listener is called with false on an unplug; only those calls are counted.
    amp->SetPlugListener([&](bool plugged) { unplugs += plugged ? 0 : 1; });
    faults.splitReplies = 1;
    // After the first read the device unplugs, so the second half of the split reply never
    // arrives.
    faults.unplugAfterReads = 1;
    amp->SetFaults(faults);
    Report report{};
    ASSERT_TRUE(EncodeFrame(CMD_DSP, 0x02, OP_GET, nullptr, 0, report));
    EXPECT_EQ(device->Write(report.data(), report.size()), 65);
    uint8_t buffer[64];
    EXPECT_EQ(device->ReadTimeout(buffer, sizeof buffer, 50), 64);
    // The read after the unplug fails with -1 rather than timing out with 0.
    EXPECT_EQ(device->ReadTimeout(buffer, sizeof buffer, 50), -1);
    EXPECT_EQ(unplugs.load(), 1);
    EXPECT_FALSE(amp->Plugged());
}

TEST_F(SimDeviceTest, UnplugDuringExchangeTakesTheCommandAndKillsTheHandle)
{
    std::atomic<int> unplugs{0};
    amp->SetPlugListener([&](bool plugged) { unplugs += plugged ? 0 : 1; });
    // A zero count unplugs on the first write: the write itself still reports 65, but no reply
    // comes and the handle fails from then on.
    faults.unplugAfterWrites = 0;
    amp->SetFaults(faults);
    Report report{};
    ASSERT_TRUE(EncodeFrame(CMD_DSP, 0x02, OP_GET, nullptr, 0, report));
    EXPECT_EQ(device->Write(report.data(), report.size()), 65);
    uint8_t buffer[64];
    EXPECT_EQ(device->ReadTimeout(buffer, sizeof buffer, 50), -1);
    EXPECT_EQ(device->Write(report.data(), report.size()), -1);
    // A dead handle explains itself through ErrorText.
    EXPECT_FALSE(device->ErrorText().empty());
    EXPECT_EQ(unplugs.load(), 1);

    // A new handle cannot open while unplugged and reports NotFound; after Plug the same handle
    // opens without being recreated.
    auto other = amp->Factory()();
    EXPECT_FALSE(other->Open(0x0483, 0x5750));
    EXPECT_EQ(other->OpenError(), HidOpenError::NotFound);
    amp->Plug();
    EXPECT_TRUE(other->Open(0x0483, 0x5750));
}

TEST_F(SimDeviceTest, CloseEndsAReadWaitingOnAnotherThread)
{
    std::atomic<int> result{1};
    std::thread reader([&] {
        uint8_t buffer[64];
        result = device->ReadTimeout(buffer, sizeof buffer, -1);   // would block for ever
    });
    // Waits until the amplifier counts one open handle, then sleeps briefly so the reader is most
    // likely inside its endless read when Close runs.
    while (amp->OpenHandles() != 1)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    device->Close();
    reader.join();
    // Close makes the blocked read return -1 and releases the handle, so the count drops to 0.
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(amp->OpenHandles(), 0);
}

TEST_F(SimDeviceTest, ReadTimesOutWithZero)
{
    uint8_t buffer[64];
    // With nothing queued, a 5 ms read ends with 0, which callers can tell apart from the -1 of a
    // failed handle.
    EXPECT_EQ(device->ReadTimeout(buffer, sizeof buffer, 5), 0);
}

TEST_F(SimDeviceTest, CaptureLogsBothDirectionsOneLineEach)
{
    const std::string path = ::testing::TempDir() + "wire_capture.txt";
    // Removes any earlier capture file, so the comparison below sees only this run's output.
    std::remove(path.c_str());
    ASSERT_TRUE(amp->Capture().StartFile(path));
    (void)QueryVolume();
    // One query gives exactly one line per direction: the request written and the single reply
    // report read.
    const std::vector<std::string> lines = amp->Capture().Lines();
    ASSERT_EQ(lines.size(), 2u);
    std::ifstream file(path);
    std::stringstream written;
    written << file.rdbuf();
    // Each line already ends in its newline, so the file must equal the two lines joined as they
    // are.
    EXPECT_EQ(written.str(), lines[0] + lines[1]);
    std::remove(path.c_str());
    EXPECT_NE(lines[0].find("] OUT 00 aa 55 03 01 02 66 94 00"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("] IN  aa 55 04 01 02 dd 00 1c 00"), std::string::npos) << lines[1];
    EXPECT_EQ(lines[0].front(), '[');
    // Each byte takes three characters, a space and two hex digits, and the line ends in a
    // newline: a 65-byte write gives 17 + 195 + 1 characters. The IN label is padded to the width
    // of OUT, so both prefixes are 17 long.
    EXPECT_EQ(lines[0].size(), std::string("[   0.000000] OUT").size() + 65 * 3 + 1);
    EXPECT_EQ(lines[1].size(), std::string("[   0.000000] IN ").size() + 64 * 3 + 1);

    // With capture off, another exchange adds no lines to the two already held.
    amp->Capture().Enable(false);
    (void)QueryVolume();
    EXPECT_EQ(amp->Capture().Lines().size(), 2u);
}

} // namespace
} // namespace kx::sim
