// Command DATA: the worked encodings as whole reports, the decimal traps of
// the float model, the exchange rules of each command, and refused lists.
#include "link/command_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;


// Formats each byte as two upper-case hex digits, separated by single spaces. Four chars fit a
// space, two digits and the NUL.
std::string ToHex(const Bytes &bytes)
{
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%s%02X", s.empty() ? "" : " ", b);
        s += buf;
    }
    return s;
}

// The frame inside the 65-byte report, after checking the report around it:
// report id 0, zero padding, and a checksum that makes LEN..CHK sum to 0.
Bytes FrameOf(const CommandData &c)
{
    // Filled with 0xCC so that any byte the encoder leaves unwritten shows up as bad padding.
    Report report;
    report.fill(0xCC);
    EXPECT_TRUE(EncodeFrame(c.type, c.subcmd, c.optype, c.data.data(), c.length, report));
    EXPECT_EQ(report[0], 0);
    // One report-id byte plus a frame of DATA length + 7 bytes: AA 55 LEN TYPE SUB OP DATA CHK.
    // For the volume query with no DATA, that is bytes 1..7.
    const size_t frameEnd = 1 + c.length + 7;
    unsigned sum = 0;
    // Sums from LEN, at report index 3, through CHK. For "AA 55 03 01 02 66 94": 3+1+2+0x66+0x94 =
    // 256, which is 0 modulo 256.
    for (size_t i = 3; i < frameEnd; ++i)
        sum += report[i];
    EXPECT_EQ(sum % 256, 0u) << "checksum";
    for (size_t i = frameEnd; i < report.size(); ++i)
        EXPECT_EQ(report[i], 0) << "padding at " << i;
    // Returns the frame from AA to the checksum, with the report id left off.
    return Bytes(report.begin() + 1, report.begin() + long(frameEnd));
}

struct Case {
    const char *what;
    CommandData command;
    const char *frame;  // whole frame, checksum included
};

// Goes out as 0C 01 59: whole milliseconds (12), then 0x0159 = 345 microseconds.
const float kDelay12345[] = {12.345f};
const float kDelays[] = {0.0f, 15.0f};
// Trims are sent as magnitudes in whole dB then hundredths: 6.5 gives 06 32 and 12.25 gives 0C 19.
// Without hundredths, 6.5 gives only 06.
const float kTrims[] = {0.0f, 6.5f, 12.25f};
const uint8_t kOne[] = {1};
// With 4 channels each mask goes out as one byte (03, 02). With 9 channels each is two bytes, high
// first (01 03, 00 02).
const uint16_t kMasks[] = {0x0103, 0x0002};
const ChannelPair kPairs[] = {{0, 1}, {2, 3}};
const uint8_t kResetChannels[] = {3, 4};
const uint8_t kBridges[] = {1, 0, 1, 0};
const uint8_t kLevel[] = {100};
// The unnamed rest is zero, and all 16 bytes go out after the 03 10 head of the scene-name frame.
const uint8_t kName[16] = {'R', 'o', 'a', 'd'};

class WorkedEncodings : public ::testing::TestWithParam<Case> {};

TEST_P(WorkedEncodings, WholeFrame)
{
    const Case &c = GetParam();
    ASSERT_TRUE(c.command.valid);
    EXPECT_EQ(ToHex(FrameOf(c.command)), c.frame);
}

// LEN is the DATA length plus 3. In the EQ frame, 03 E8 is 1000 Hz and 04 03 is Q 4.3 as whole and
// tenths. 15 05 is +3.5 dB, stored as whole dB plus 18 (0x15 = 21) followed by tenths. A range
// with T below F carries no values, and -5 dB volume is the byte FB.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, WorkedEncodings,
    ::testing::Values(
        Case{"main volume query", cmd::Get_Volume(), "AA 55 03 01 02 66 94"},
        Case{"global mute on", cmd::DSP_MUTE(1), "AA 55 04 01 04 BB 01 3B"},
        Case{"handshake", cmd::Hand_Connect(), "AA 55 03 03 08 BB 37"},
        Case{"EQ band +3.5 dB 1000 Hz Q 4.3", cmd::DSP_EQ_CH(0, 0, 3, 5, 1000, 4.3f, 3.5f),
             "AA 55 0D 01 06 BB 00 00 03 05 03 E8 04 03 15 05 1D"},
        Case{"EQ query ch 3 bands 8..15", cmd::Get_EQ(0, 0, 3, 8, 15), "AA 55 08 01 06 66 00 00 03 08 0F 71"},
        Case{"delay 12.345 ms", cmd::DSP_DELAY_CH(0, 0, 2, 2, kDelay12345), "AA 55 0A 01 07 BB 00 00 02 02 0C 01 59 C9"},
        Case{"delays 0 and 15 ms", cmd::DSP_DELAY_CH(0, 0, 0, 1, kDelays),
             "AA 55 0D 01 07 BB 00 00 00 01 00 00 00 0F 00 00 20"},
        Case{"trims 0, -6.5, -12.25 dB", cmd::DSP_TRIM_CH(1, 0, 0, 2, kTrims, true),
             "AA 55 0D 01 08 BB 01 00 00 02 00 00 06 32 0C 19 CF"},
        Case{"trim without hundredths", cmd::DSP_TRIM_CH(0, 0, 1, 1, std::span(kTrims + 1, 1), false),
             "AA 55 08 01 08 BB 00 00 01 01 06 2C"},
        Case{"range with F = T", cmd::DSP_MUTE_CH(0, 0, 5, 5, kOne), "AA 55 08 01 09 BB 00 00 05 05 01 28"},
        Case{"range with T below F", cmd::DSP_MUTE_CH(0, 0, 5, 4, {}), "AA 55 07 01 09 BB 00 00 05 04 2B"},
        Case{"main volume -5 dB", cmd::DSP_VOLUME(-5), "AA 55 04 01 02 BB FB 43"},
        Case{"filter high-pass", cmd::DSP_FILTER(0, 0, 2, kHighPassFilter, 2, 1000, 4),
             "AA 55 0B 01 05 BB 00 00 02 02 02 03 E8 04 3F"},
        Case{"routing, one-byte masks", cmd::DSP_MIX_CH(0, 5, 0, 1, kMasks, 4),
             "AA 55 09 01 0B BB 00 05 00 01 03 02 25"},
        Case{"routing, two-byte masks", cmd::DSP_MIX_CH(0, 5, 0, 1, kMasks, 9),
             "AA 55 0B 01 0B BB 00 05 00 01 01 03 00 02 22"},
        Case{"link two pairs", cmd::DSP_CH_LINK(0, 1, kPairs), "AA 55 0A 01 0E BB 00 01 02 00 01 02 03 23"},
        Case{"link off, no pairs", cmd::DSP_CH_LINK(0, 0, {}), "AA 55 06 01 0E BB 00 00 00 30"},
        Case{"EQ reset of two channels", cmd::DSP_EQ_RESET(0, 0, kResetChannels), "AA 55 08 01 11 BB 00 00 02 03 04 22"},
        Case{"memory word, little-endian", cmd::DSP_MEM_DATA(0x12345678, 0xAABBCCDD),
             "AA 55 0B 01 42 BB 78 56 34 12 DD CC BB AA D5"},
        Case{"memory query", cmd::Get_Mem_Data(0x10), "AA 55 0B 01 42 66 10 00 00 00 00 00 00 00 3C"},
        Case{"input mix level", cmd::DSP_INPUT_MIX_CH_TRIM(0, 5, 2, 4, 4, kLevel), "AA 55 09 01 24 BB 00 05 02 04 04 64 A4"},
        Case{"cross-source mix query", cmd::Get_Cross_Source_Mix(0, 3, 1), "AA 55 09 01 47 66 00 03 01 00 00 00 45"},
        Case{"output bridge", cmd::DSP_OUPUT_BRIDGE(0, 0, kBridges), "AA 55 0A 01 4C BB 00 00 04 01 00 01 00 E8"},
        Case{"scene name", cmd::SetSceneName(3, kName),
             "AA 55 15 02 0B BB 03 10 52 6F 61 64 00 00 00 00 00 00 00 00 00 00 00 00 8A"},
        Case{"save scene from the whole transfer", cmd::SaveScene(3, 1), "AA 55 05 02 08 BB 03 01 32"},
        Case{"read scene back", cmd::ReadScene(3, 255), "AA 55 05 02 09 BB 03 FF 33"},
        Case{"goodbye", cmd::PC_Connect(0), "AA 55 04 03 1F BB 00 1F"},
        Case{"ACC -3", cmd::Set_Acc(-3), "AA 55 04 03 92 BB FD AF"}),
    [](const auto &info) {
        // Test names may hold only letters, digits and underscores, so each other character
        // becomes '_'. For example, "delay 12.345 ms" becomes delay_12_345_ms.
        std::string name;
        for (const char *p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

// The model keeps floats: 0.7 is 0.699999988, 1.234 is 1.23399997. The
// digits the user sees must go out; real fractions below the last digit
// are still cut off, never rounded up.
struct DecimalCase {
    const char *what;
    CommandData command;
    Bytes tail;  // the DATA bytes after the command's fixed head
    // The number of DATA bytes before `tail`: 6 for EQ (two zeros, channel, band, two frequency
    // bytes) and 4 for delay and trim.
    size_t head;
};

TEST(DecimalScaling, SendsTheDigitsTheUserSees)
{
    const auto eq = [](float q, float gain) { return cmd::DSP_EQ_CH(0, 0, 0, 0, 1000, q, gain); };
    const auto delay = [](float ms) { return cmd::DSP_DELAY_CH(0, 0, 0, 0, std::span(&ms, 1)); };
    const auto trim = [](float m) { return cmd::DSP_TRIM_CH(0, 0, 0, 0, std::span(&m, 1), true); };
    const DecimalCase cases[] = {
        {"Q 0.7", eq(0.7f, 0), {0x00, 0x07, 0x12, 0x00}, 6},
        {"Q 9.0", eq(9.0f, 0), {0x09, 0x00, 0x12, 0x00}, 6},
        {"Q 0.5", eq(0.5f, 0), {0x00, 0x05, 0x12, 0x00}, 6},
        {"Q 4.35 keeps truncating", eq(4.35f, 0), {0x04, 0x03, 0x12, 0x00}, 6},
        {"gain -3.7 dB", eq(1, -3.7f), {0x01, 0x00, 0x0E, 0x03}, 6},
        {"gain -0.7 dB", eq(1, -0.7f), {0x01, 0x00, 0x11, 0x03}, 6},
        {"gain -12.3 dB", eq(1, -12.3f), {0x01, 0x00, 0x05, 0x07}, 6},
        {"gain +0.1 dB", eq(1, 0.1f), {0x01, 0x00, 0x12, 0x01}, 6},
        {"gain -18 dB", eq(1, -18.0f), {0x01, 0x00, 0x00, 0x00}, 6},
        {"gain +12 dB", eq(1, 12.0f), {0x01, 0x00, 0x1E, 0x00}, 6},
        {"delay 1.234 ms", delay(1.234f), {0x01, 0x00, 0xEA}, 4},
        {"delay 0.001 ms", delay(0.001f), {0x00, 0x00, 0x01}, 4},
        {"delay 14.999 ms", delay(14.999f), {0x0E, 0x03, 0xE7}, 4},
        {"delay 1.2345 ms keeps truncating", delay(1.2345f), {0x01, 0x00, 0xEA}, 4},
        {"trim -0.7 dB", trim(0.7f), {0x00, 0x46}, 4},
        {"trim -0.1 dB", trim(0.1f), {0x00, 0x0A}, 4},
        {"trim -59.99 dB", trim(59.99f), {0x3B, 0x63}, 4},
        {"trim -6.499 dB keeps truncating", trim(6.499f), {0x06, 0x31}, 4},
    };
    for (const DecimalCase &c : cases) {
        // Slices DATA from the end of the head up to the command's length, so only the scaled
        // bytes are compared.
        const Bytes data(c.command.data.begin() + long(c.head), c.command.data.begin() + long(c.command.length));
        EXPECT_EQ(ToHex(data), ToHex(c.tail)) << c.what;
    }
}

TEST(DecimalScaling, SnapsOnlyWithinFloatPrecision)
{
    // The float 0.7f times 10 snaps to 7, but the double 0.69 times 10 truncates to 6. Snapping
    // applies only within float precision.
    EXPECT_EQ(ScaleDecimal(0.7f, 10), 7);
    EXPECT_EQ(ScaleDecimal(0.69, 10), 6);
    EXPECT_EQ(ScaleDecimal(-3.7f, 10), -37);
    // Negative values truncate toward zero, so -37.9 becomes -37 and not -38.
    EXPECT_EQ(ScaleDecimal(-3.79, 10), -37);  // toward zero
    EXPECT_EQ(ScaleDecimal(14.999f, 1000), 14999);
    EXPECT_EQ(ScaleDecimal(14.9989, 1000), 14998);
}

TEST(DecimalScaling, SaturatesBeyondTheLongRangeAndSendsNaNAsZero)
{
    constexpr long kMax = std::numeric_limits<long>::max(), kMin = std::numeric_limits<long>::min();
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    // With a 64-bit long, 2^63 is one past the maximum and saturates, while -2^63 is exactly the
    // minimum.
    const double edge = 9223372036854775808.0;  // 2^63: the first double past the long range
    struct Row {
        const char *what;
        double value;
        long scale, expected;
    };
    const Row rows[] = {
        {"inf", inf, 1000, kMax},
        {"-inf", -inf, 1000, kMin},
        {"NaN", nan, 10, 0},
        {"1e30", 1e30, 100, kMax},
        {"-1e30", -1e30, 100, kMin},
        {"2^63", edge, 1, kMax},
        {"-2^63 still fits", -edge, 1, kMin},
        {"inf x 0 is NaN", inf, 0, 0},
        {"0.7f unchanged", 0.7f, 10, 7},
        {"-3.79 unchanged", -3.79, 10, -37},
        {"14.999f ms unchanged", 14.999f, 1000, 14999},
    };
    for (const Row &r : rows)
        EXPECT_EQ(ScaleDecimal(r.value, r.scale), r.expected) << r.what;

    // The builders that scale still make a whole command of such values.
    struct Builder {
        // Each builder must still produce a valid command of its normal DATA length: 10 for EQ (6
        // + 4), 7 for delay (4 + 3) and 6 for trim (4 + 2).
        CommandData (*make)(float);
        size_t length;
    };
    const Builder builders[] = {
        {[](float v) { return cmd::DSP_EQ_CH(0, 0, 0, 0, 1000, v, v); }, 10},
        {[](float v) { return cmd::DSP_DELAY_CH(0, 0, 0, 0, std::span<const float>(&v, 1)); }, 7},
        {[](float v) { return cmd::DSP_TRIM_CH(0, 0, 0, 0, std::span<const float>(&v, 1), true); }, 6},
    };
    const float fInf = std::numeric_limits<float>::infinity();
    for (const Builder &b : builders)
        for (const float v : {fInf, -fInf, std::numeric_limits<float>::quiet_NaN(), 1e30f, -1e30f}) {
            const CommandData c = b.make(v);
            EXPECT_TRUE(c.valid) << c.name << " " << v;
            EXPECT_EQ(c.length, b.length) << c.name << " " << v;
        }
}

// Factory_Reset waits 30 s, the three scene store, read and delete commands 20 s, and the rest 10
// s. Among these, only PC_Connect expects no reply. Only the setters listed here (EQ band, source
// switch, Set_Acc) may be queued. Queries, the handshake and scene commands may not.
TEST(CommandExchange, TimeoutsQueueingAndReads)
{
    struct Row {
        CommandData c;
        uint32_t timeoutMs;
        bool read, queueable;
    };
    const Row rows[] = {
        {cmd::DSP_EQ_CH(0, 0, 0, 0, 20, 1, 0), 10000, true, true},
        {cmd::Get_EQ(0, 0, 0, 0, 7), 10000, true, false},
        {cmd::DSP_SOURCE_SWITCH(0x51), 10000, true, true},
        {cmd::Set_Acc(3), 10000, true, true},
        {cmd::Get_Acc(), 10000, true, false},
        {cmd::Hand_Connect(), 10000, true, false},
        {cmd::PC_Connect(1), 10000, false, false},
        {cmd::Factory_Reset(), 30000, true, false},
        {cmd::SaveScene(1, 0), 20000, true, false},
        {cmd::ReadScene(1, 0), 20000, true, false},
        {cmd::DeleteScene(1), 20000, true, false},
        {cmd::SetSceneName(1, kName), 10000, true, false},
        {cmd::Get_Scene_Id(), 10000, true, false},
        {cmd::Get_Valid_Scenes(), 10000, true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.c.name);
        EXPECT_EQ(r.c.timeoutMs, r.timeoutMs);
        EXPECT_EQ(r.c.readReply, r.read);
        EXPECT_EQ(r.c.queueable, r.queueable);
    }
}

TEST(CommandLists, TheLongestFrameFitsAndOverlongOnesAreRefused)
{
    const float eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const CommandData delays = cmd::DSP_DELAY_CH(0, 0, 0, 7, eight);
    EXPECT_TRUE(delays.valid);
    // The eight delays give 4 head bytes plus 8 x 3 = 28 DATA bytes, a 35-byte frame.
    EXPECT_EQ(delays.length, 28u);

    const uint8_t many[60] = {};
    // Sixty list bytes cannot fit in the 64 frame bytes of a report.
    EXPECT_FALSE(cmd::DSP_OUPUT_BRIDGE(0, 0, many).valid);
    EXPECT_FALSE(cmd::SetSceneName(1, many).valid);
    const ChannelPair pairs[28] = {};
    EXPECT_FALSE(cmd::DSP_CH_LINK(0, 1, pairs).valid);
    // Twenty-seven pairs make 3 + 54 = 57 DATA bytes, a 64-byte frame that fills the report after
    // its id. Twenty-eight pairs would need 59.
    EXPECT_TRUE(cmd::DSP_CH_LINK(0, 1, std::span(pairs, 27)).valid);

    // A list shorter than its range is refused instead of read past its end.
    EXPECT_FALSE(cmd::DSP_MUTE_CH(0, 0, 0, 7, std::span(many, 3)).valid);
    // The range 0..7 needs eight delays, so seven are refused.
    EXPECT_FALSE(cmd::DSP_DELAY_CH(0, 0, 0, 7, std::span(eight, 7)).valid);
}

} // namespace
} // namespace kx
