/*
 * Checks the link's frame encoding and its byte-at-a-time receive parser. A frame is 0xAA 0x55,
 * LEN, TYPE, then LEN − 1 payload bytes (subcommand, operation, data) and a checksum that makes
 * LEN through the checksum sum to 0 mod 256; EncodeFrame writes it into a Report after a leading
 * zero byte. FrameParser takes bytes one read at a time, returns its index to 0 after each
 * finished or abandoned frame, and hands good frames of known types to a FrameSink. RecordingSink
 * turns those calls into Dispatched values that the tables compare, and the last test reads the
 * parser's diagnostic log back through diaglog.
 */
#include "link/frame.h"
#include "link/frame_parser.h"

#include "platform/log/diag_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <string>
#include <vector>

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;

// One frame as the sink saw it: TYPE, LEN and the LEN − 1 bytes after TYPE, checksum left out; the
// defaulted == lets EXPECT_EQ compare whole lists of them.
struct Dispatched {
    uint8_t type;
    uint8_t len;
    Bytes payload;
    bool operator==(const Dispatched &) const = default;
};

class RecordingSink : public FrameSink {
public:
    std::vector<Dispatched> frames;
    void OnDspFrame(uint8_t len, const uint8_t *p) override { Add(CMD_DSP, len, p); }
    void OnFlashFrame(uint8_t len, const uint8_t *p) override { Add(CMD_FLASH, len, p); }
    void OnMcuFrame(uint8_t len, const uint8_t *p) override { Add(CMD_MCU, len, p); }

private:
    // p points at the byte after TYPE, so p + len − 1 stops just before the checksum; for the
    // volume query, LEN 3 gives {0x02, 0x66}.
    void Add(uint8_t type, uint8_t len, const uint8_t *p) { frames.push_back({type, len, Bytes(p, p + len - 1)}); }
};

// Returns only the frame: skips the report's leading byte and takes 7 + data bytes (two header
// bytes, LEN, TYPE, subcommand, operation, checksum), so one data byte gives 8.
Bytes Frame(uint8_t type, uint8_t subcmd, uint8_t optype, const Bytes &data)
{
    Report r{};
    EXPECT_TRUE(EncodeFrame(type, subcmd, optype, data.data(), data.size(), r));
    return Bytes(r.begin() + 1, r.begin() + 1 + 7 + data.size());
}

struct EncodeCase {
    const char *what;
    uint8_t type, subcmd, optype;
    Bytes data;
    Bytes frame;
};

TEST(EncodeFrame, WorkedExamples)
{
    // Checksums worked: volume query 0x03 + 0x01 + 0x02 + 0x66 = 0x6C and 0x6C + 0x94 = 0x100;
    // handshake 0x03 + 0x03 + 0x08 + 0xBB = 0xC9 and 0xC9 + 0x37 = 0x100.
    const EncodeCase cases[] = {
        {"main volume query", CMD_DSP, 2, OP_GET, {}, {0xAA, 0x55, 0x03, 0x01, 0x02, 0x66, 0x94}},
        {"global mute on", CMD_DSP, 4, OP_SET, {0x01}, {0xAA, 0x55, 0x04, 0x01, 0x04, 0xBB, 0x01, 0x3B}},
        {"handshake", CMD_MCU, 8, OP_SET, {}, {0xAA, 0x55, 0x03, 0x03, 0x08, 0xBB, 0x37}},
    };
    for (const auto &c : cases) {
        Report r{};
        ASSERT_TRUE(EncodeFrame(c.type, c.subcmd, c.optype, c.data.data(), c.data.size(), r)) << c.what;
        // The report's first byte stays zero; the frame starts at index 1 and everything after it
        // must be zero padding.
        EXPECT_EQ(r[0], 0) << c.what;
        EXPECT_EQ(Bytes(r.begin() + 1, r.begin() + 1 + c.frame.size()), c.frame) << c.what;
        for (size_t i = 1 + c.frame.size(); i < r.size(); ++i)
            EXPECT_EQ(r[i], 0) << c.what << " padding at " << i;
    }
}

TEST(EncodeFrame, LongestDataFillsTheReportAndLongerIsRefused)
{
    Bytes data(kMaxFrameData);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    Report r{};
    ASSERT_TRUE(EncodeFrame(CMD_DSP, 9, OP_SET, data.data(), data.size(), r));
    // LEN counts the subcommand, the operation and the checksum on top of the data, hence + 3.
    EXPECT_EQ(r[3], kMaxFrameData + 3);
    unsigned sum = 0;
    for (size_t i = 3; i < r.size(); ++i)  // LEN through CHK, the checksum in the last byte
        sum += r[i];
    EXPECT_EQ(sum % 256, 0u);

    // Prefilled with 0x5A so any write by a refused encode would show in the byte checked below.
    Report untouched{};
    untouched.fill(0x5A);
    Bytes tooLong(kMaxFrameData + 1);
    EXPECT_FALSE(EncodeFrame(CMD_DSP, 9, OP_SET, tooLong.data(), tooLong.size(), untouched));
    EXPECT_EQ(untouched[64], 0x5A);
}

TEST(PacketChecksum, MakesTheCoveredBytesSumToZero)
{
    const uint8_t payload[] = {0x04, 0xBB, 0x01};
    // 0x04 + 0x01 + 0x04 + 0xBB + 0x01 = 0xC5 and 0x100 − 0xC5 = 0x3B, the same last byte as
    // kMuteOn.
    EXPECT_EQ(packet_checksum(0x04, CMD_DSP, payload), 0x3B);
}

struct ParseCase {
    const char *what;
    std::vector<Bytes> reads;              // fed one read at a time
    std::vector<Dispatched> expected;
};

const Bytes kVolumeQuery = {0xAA, 0x55, 0x03, 0x01, 0x02, 0x66, 0x94};
const Bytes kMuteOn = {0xAA, 0x55, 0x04, 0x01, 0x04, 0xBB, 0x01, 0x3B};

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes WithLen(uint8_t len)
{
    // A frame whose LEN is `len` with len - 1 payload bytes and a correct checksum.
    Bytes f = {0xAA, 0x55, len, CMD_MCU};
    unsigned sum = len + CMD_MCU;
    for (int i = 0; i < len - 1; ++i) {
        const uint8_t b = static_cast<uint8_t>(0x10 + i);
        f.push_back(b);
        sum += b;
    }
    // 0u − sum reduced to a byte is the value that brings LEN through the checksum to 0 mod 256.
    f.push_back(static_cast<uint8_t>(0u - sum));
    return f;
}

// The same bytes WithLen writes as payload, as the sink should report them without the checksum.
Bytes PayloadOf(uint8_t len)
{
    Bytes p;
    for (int i = 0; i < len - 1; ++i)
        p.push_back(static_cast<uint8_t>(0x10 + i));
    return p;
}

TEST(FrameParser, ReceiveStateMachine)
{
    Bytes corrupted = kVolumeQuery;
    corrupted.back() ^= 0x01;
    const Dispatched volume{CMD_DSP, 3, {0x02, 0x66}};
    const Dispatched mute{CMD_DSP, 4, {0x04, 0xBB, 0x01}};

    // At index 1 a byte other than 0x55 is skipped without leaving index 1, and a 0x55 at index 0
    // is not a header. LEN 0 comes with 61 zeros, 65 bytes in all. In the unknown-type frame 0x03
    // + 0x09 + 0x02 + 0x66 = 0x74 and 0x100 − 0x74 = 0x8C, so only the type is wrong.
    const ParseCase cases[] = {
        {"one frame", {kVolumeQuery}, {volume}},
        {"split over two reads", {{0xAA, 0x55, 0x03}, {0x01, 0x02, 0x66, 0x94}}, {volume}},
        {"stray byte while waiting for 0x55", {{0xAA, 0x00, 0x55, 0x03, 0x01, 0x02, 0x66, 0x94}}, {volume}},
        {"garbage before the header", {Concat({{0x00, 0x13, 0x55}, kVolumeQuery})}, {volume}},
        {"bad checksum dropped, next frame accepted", {corrupted, kMuteOn}, {mute}},
        {"two frames back to back", {Concat({kVolumeQuery, kMuteOn})}, {volume, mute}},
        {"LEN 61 with 60 payload bytes accepted", {WithLen(61)}, {{CMD_MCU, 61, PayloadOf(61)}}},
        {"LEN 62 abandoned, resynchronised on the next frame", {WithLen(62), kVolumeQuery}, {volume}},
        {"LEN 0 abandoned at index 64", {Concat({{0xAA, 0x55, 0x00, 0x01}, Bytes(61, 0x00)}), kVolumeQuery}, {volume}},
        {"unknown type with good checksum ignored", {{0xAA, 0x55, 0x03, 0x09, 0x02, 0x66, 0x8C}, kVolumeQuery}, {volume}},
        {"KTV and DWRITE logged only", {Frame(CMD_KTV, 1, OP_UPDATE, {1}), Frame(CMD_DSP_DWRITE, 1, OP_ACK, {})}, {}},
        {"flash and MCU dispatched to their hooks",
         {Frame(CMD_FLASH, 5, OP_UPDATE, {7}), Frame(CMD_MCU, 8, OP_UPDATE, {1, 41})},
         {{CMD_FLASH, 4, {5, OP_UPDATE, 7}}, {CMD_MCU, 5, {8, OP_UPDATE, 1, 41}}}},
    };
    for (const auto &c : cases) {
        RecordingSink sink;
        FrameParser parser(&sink);
        for (const auto &read : c.reads)
            parser.Feed(read.data(), read.size());
        EXPECT_EQ(sink.frames, c.expected) << c.what;
        // After every case the parser must be back at index 0, whether the last frame was
        // dispatched or abandoned.
        EXPECT_EQ(parser.index(), 0) << c.what;
    }
}

TEST(FrameParser, WaitingForSecondHeaderByteStaysAtIndexOne)
{
    FrameParser parser;
    // Index 1 means the 0xAA was seen and the parser is waiting for 0x55; a stray 0xAA here must
    // not start over.
    parser.Feed(0xAA);
    for (uint8_t b : {0x00, 0xAA, 0x13})
        parser.Feed(b);
    EXPECT_EQ(parser.index(), 1);
    parser.Feed(0x55);
    EXPECT_EQ(parser.index(), 2);
}

TEST(FrameParser, NeverStoresPastItsBufferWhateverLenSays)
{
    RecordingSink sink;
    FrameParser parser(&sink);
    for (int len = 0; len <= 255; ++len) {
        const Bytes head = {0xAA, 0x55, static_cast<uint8_t>(len), CMD_DSP};
        parser.Feed(head.data(), head.size());
        // The cap of 300 turns a parser that never resets into a failed ASSERT instead of an
        // endless loop.
        for (int i = 0; i < 300 && parser.index() != 0; ++i)
            parser.Feed(0xFF);
        ASSERT_EQ(parser.index(), 0) << "LEN " << len;
    }
    parser.Feed(kVolumeQuery.data(), kVolumeQuery.size());
    // The 0xFF fill can make a checksum come out right by chance and dispatch a frame, so only the
    // last frame is checked.
    ASSERT_FALSE(sink.frames.empty());
    EXPECT_EQ(sink.frames.back(), (Dispatched{CMD_DSP, 3, {0x02, 0x66}}));
}

TEST(FrameParser, LogsEachByteTheChecksumAndThePacketType)
{
    // The process id in the name keeps runs that happen at the same time out of each other's log
    // files.
    const auto path = std::filesystem::temp_directory_path() / ("kx_frame_log_" + std::to_string(::getpid()));
    diaglog::SetConsoleEcho(false);
    ASSERT_TRUE(diaglog::Start(path.string()));
    FrameParser parser;
    parser.Feed(kVolumeQuery.data(), kVolumeQuery.size());
    diaglog::Close();
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::filesystem::remove(path);
    std::string text = ss.str();
    // Strip the time stamps to compare the lines themselves.
    std::string lines;
    std::istringstream split(text);
    for (std::string line; std::getline(split, line);)
        lines += line.substr(line.find("] ") + 2) + "\n";
    // Only bytes from index 4 on are logged; packet_length 6 is LEN + 3, the index of the checksum
    // byte. The logged sum 0xffffff94 has the checksum 0x94 as its low byte.
    EXPECT_EQ(lines,
              "packet_process: temp_index(0x00000004), packet_length(0x00000006), packet_byte(0x00000002)\n"
              "packet_process: temp_index(0x00000005), packet_length(0x00000006), packet_byte(0x00000066)\n"
              "packet_process: temp_index(0x00000006), packet_length(0x00000006), packet_byte(0x00000094)\n"
              "packet_checksum: temp_sum(0xffffff94)\n"
              "packet_process: packet_type(CMD_DSP)\n");
}

} // namespace
} // namespace kx
