// Reply decoding: hand-built frames go through the frame parser into the
// decoder; the posted messages and their records are checked field by field.
#include "link/reply_decoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "link/frame.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "tests/catalogue/message_capture.h"

namespace kx {
namespace {

using Bytes = std::vector<uint8_t>;
using test::RecordOf;

// Short name for the update operation, which the replies below carry as their second payload byte
// when they are meant to produce a message.
constexpr uint8_t UPD = OP_UPDATE;

// Each test gets a fresh DeviceState, decoder and three captured windows. Frames built by Feed go
// through FrameParser, which hands complete frames to the decoder, and the tests then read what
// each window received.
class ReplyDecoderTest : public ::testing::Test {
protected:
    ReplyDecoderTest()
    {
        decoder.SetMainWindow(main.handle());
        decoder.SetSceneWindow(scene.handle());
        decoder.SetMemoryWindow(memory.handle());
    }

    // Frames the payload (SUBCMD, OPTYPE, DATA) and feeds it byte by byte.
    void Feed(uint8_t type, const Bytes &payload)
    {
        // Frame layout is 0xAA, 0x55, a length counting the type byte plus the payload, the type,
        // the payload, then a checksum; a three-byte payload gives length 4.
        Bytes frame{0xAA, 0x55, uint8_t(payload.size() + 1), type};
        frame.insert(frame.end(), payload.begin(), payload.end());
        // The checksum covers everything from the length byte on; the two header bytes are left
        // out.
        unsigned sum = 0;
        for (size_t i = 2; i < frame.size(); ++i)
            sum += frame[i];
        // Appending the negated sum makes the covered bytes plus the checksum add up to zero
        // modulo 256: a sum of 0x1F3 gives uint8_t(-0x1F3) = 0x0D, and 0xF3 + 0x0D = 0x100.
        frame.push_back(uint8_t(-sum));
        parser.Feed(frame.data(), frame.size());
        // The parser's index being back at 0 after the whole frame is how each test checks that
        // the frame was finished and the next Feed starts fresh; inside a helper, the ASSERT only
        // returns from Feed, not from the test.
        ASSERT_EQ(parser.index(), 0);
    }
    void Dsp(const Bytes &p) { Feed(CMD_DSP, p); }

    // Declaration order matters: the decoder is built from state and windows and the parser from
    // the decoder, and members are initialised in the order they are declared.
    DeviceState state;
    LinkWindows windows;
    ReplyDecoder decoder{state, windows};
    FrameParser parser{&decoder};
    test::CapturedWindow main, scene, memory;
};

TEST_F(ReplyDecoderTest, EqReplyPostsOneBandPerMessageInOrder)
{
    // Header bytes are command 6, update, scene 0, a 0, channel 2, then bands 0 to 7; eight
    // six-byte band entries follow, so band 0 begins at index 7.
    Bytes p{6, UPD, 0, 0, 2, 0, 7};
    // Each entry starts with a big-endian frequency, 0x03E8 = 1000, then 0x04, 0x1E, which the
    // test expects to read as q 4.30.
    for (int b = 0; b < 8; ++b)
        p.insert(p.end(), {0x03, 0xE8, 0x04, 0x1E, 0x15, 0x05});
    // Overwrites band 0's frequency bytes with 0x0014 = 20, so band 0's message can be told apart
    // and the loop can check that messages arrive in band order.
    p[7] = 0x00, p[8] = 0x14;  // band 0 at 20 Hz
    Dsp(p);
    const auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 8u);
    for (int b = 0; b < 8; ++b) {
        EXPECT_EQ(msgs[size_t(b)].id, WM_READ_DSP_VALUE);
        EXPECT_EQ(msgs[size_t(b)].wParam, 6u);
        const auto *r = RecordOf<EqBandReply>(msgs[size_t(b)]);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->scene, 0);
        EXPECT_EQ(r->channel, 2);
        EXPECT_EQ(r->band, b);
        EXPECT_EQ(r->freq, b == 0 ? 20 : 1000);
        EXPECT_FLOAT_EQ(r->q, 4.30f);
        EXPECT_FLOAT_EQ(r->gain, 3.5f);
    }
}

TEST_F(ReplyDecoderTest, PerChannelRecords)
{
    // Filters of channels 1..2, scene 3.
    Dsp({5, UPD, 3, 0, 1, 2, 2, 0x00, 0x50, 3, 1, 0x4E, 0x20, 0, 3, 0x0D, 0x48, 2, 3, 0x01, 0x40, 2});
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    // Eight bytes per channel: high-pass type, big-endian frequency and slope, then the same for
    // low-pass; channel 2's 0x0D48 is 3400 and 0x0140 is 320, and msgs[1] is channel 2, the second
    // in range 1..2.
    const auto *f = RecordOf<FilterReply>(msgs[1]);
    ASSERT_TRUE(f);
    EXPECT_EQ(msgs[1].wParam, 5u);
    EXPECT_EQ((std::vector<int>{f->scene, f->channel, f->hpType, f->hpFreq, f->hpSlope, f->lpType, f->lpFreq, f->lpSlope}),
              (std::vector<int>{3, 2, 3, 3400, 2, 3, 320, 2}));

    // Delay 12.345 ms and 0 ms on channels 4..5.
    Dsp({7, UPD, 0, 0, 4, 5, 0x0C, 0x01, 0x59, 0, 0, 0});
    // Three bytes per delay: whole milliseconds then big-endian thousandths, so 0x0C, 0x0159 gives
    // 12 + 345/1000 on channel 4, and three zeros give 0 on channel 5.
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(RecordOf<ChannelFloatReply>(msgs[0])->channel, 4);
    EXPECT_FLOAT_EQ(RecordOf<ChannelFloatReply>(msgs[0])->value, 12.345f);
    EXPECT_FLOAT_EQ(RecordOf<ChannelFloatReply>(msgs[1])->value, 0.0f);

    // Trims, two-byte and one-byte.
    Dsp({8, UPD, 0, 0, 0, 1, 0x06, 0x32, 0x0C, 0x19});
    // In two-byte form each trim is whole decibels then hundredths, negated: 0x06, 0x32 is 6 and
    // 50, giving -6.5; 0x0C, 0x19 is 12 and 25, giving -12.25.
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_FLOAT_EQ(RecordOf<ChannelFloatReply>(msgs[0])->value, -6.5f);
    EXPECT_FLOAT_EQ(RecordOf<ChannelFloatReply>(msgs[1])->value, -12.25f);
    // With trim_two_byte cleared the decoder takes one byte per channel; 0xFA read as a signed
    // byte is -6.
    state.trim_two_byte = false;
    Dsp({8, UPD, 0, 0, 6, 6, 0xFA});
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(RecordOf<ChannelFloatReply>(msgs[0])->channel, 6);
    EXPECT_FLOAT_EQ(RecordOf<ChannelFloatReply>(msgs[0])->value, -6.0f);

    // One value per channel for mute, phase, role, EQ bypass, solo.
    for (uint8_t id : {9, 10, 13, 18, 52}) {
        // Scene 2, channels 6..7 with values 1 and 23; the check looks at the second message,
        // channel 7, and wParam echoes the command id.
        Dsp({id, UPD, 2, 0, 6, 7, 1, 23});
        msgs = main.Take();
        ASSERT_EQ(msgs.size(), 2u) << int(id);
        const auto *v = RecordOf<ChannelValueReply>(msgs[1]);
        ASSERT_TRUE(v);
        EXPECT_EQ(msgs[1].wParam, id);
        EXPECT_EQ((std::vector<int>{v->scene, v->channel, v->value}), (std::vector<int>{2, 7, 23}));
    }

    // Routing masks, one byte then two.
    Dsp({11, UPD, 0, 5, 0, 1, 0x03, 0x0C});
    // Scene 0, source 5, channels 0..1 with one-byte masks 0x03 and 0x0C; the second message is
    // channel 1.
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    const auto *m = RecordOf<MixReply>(msgs[1]);
    EXPECT_EQ((std::vector<int>{m->scene, m->source, m->channel, m->inputMask}), (std::vector<int>{0, 5, 1, 0x0C}));
    // With mix_format set to 9 the decoder reads each mask as two big-endian bytes, so 0x01, 0x02
    // for the single channel 3 becomes 0x0102.
    state.mix_format = 9;
    Dsp({11, UPD, 0, 5, 3, 3, 0x01, 0x02});
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(RecordOf<MixReply>(msgs[0])->inputMask, 0x0102);
}

// Ten replies of different commands are fed before anything is taken, so the checks also show each
// posts exactly one message to the main window, in feed order.
TEST_F(ReplyDecoderTest, SingleRecordReplies)
{
    Dsp({14, UPD, 0, 1, 0x01, 0x23, 0x00, 0x00});
    Dsp({15, UPD, 4, 1});
    // Source 5, channels 1..2 with values 1 and 0; values are indexed by channel number, so
    // channel 1 lands in values[1].
    Dsp({34, UPD, 0, 5, 1, 2, 1, 0});
    // Scene 1, source 5, input channel 2, outputs 3..5, then one byte per output; trims start at
    // index 0 whatever the first output is, and 0xFF comes out as -1.
    Dsp({36, UPD, 1, 5, 2, 3, 5, 100, 0xFF, 75});
    // Q-factor modes are indexed by channel number, so channels 14..15 fill modes[14] and
    // modes[15].
    Dsp({55, UPD, 0, 0, 14, 15, 1, 2});
    Dsp({71, UPD, 0, 3, 1, 0x53, 1, 40});
    // For command 77 the vice source and vice channel follow the source directly, the channel
    // comes last and there is no gain byte, which the record shows as gain 0.
    Dsp({77, UPD, 0, 3, 0x53, 1, 2});
    // Count 4 followed by four bridge flags.
    Dsp({76, UPD, 0, 0, 4, 1, 0, 1, 0});
    Dsp({53, UPD, 0x21});
    Dsp({69, UPD, 1, 0});
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 10u);

    // Link flag 1 then two pair bytes, kept as they came.
    const auto *link = RecordOf<LinkReply>(msgs[0]);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->link, 1);
    EXPECT_EQ(link->pairs[0], 0x01);
    EXPECT_EQ(link->pairs[1], 0x23);

    const auto *lock = RecordOf<LockReply>(msgs[1]);
    EXPECT_EQ((std::vector<int>{lock->scene, lock->lock}), (std::vector<int>{4, 1}));

    const auto *phase = RecordOf<InputChannelsReply>(msgs[2]);
    EXPECT_EQ((std::vector<int>{phase->source, phase->fromChannel, phase->toChannel, phase->values[1], phase->values[2]}),
              (std::vector<int>{5, 1, 2, 1, 0}));

    const auto *trim = RecordOf<InputMixTrimReply>(msgs[3]);
    EXPECT_EQ((std::vector<int>{trim->scene, trim->source, trim->inChannel, trim->fromOut, trim->toOut, trim->trims[0],
                                trim->trims[1], trim->trims[2]}),
              (std::vector<int>{1, 5, 2, 3, 5, 100, -1, 75}));

    const auto *q = RecordOf<QFactorModeReply>(msgs[4]);
    EXPECT_EQ((std::vector<int>{q->fromChannel, q->toChannel, q->modes[14], q->modes[15]}),
              (std::vector<int>{14, 15, 1, 2}));

    const auto *mix = RecordOf<CrossMixReply>(msgs[5]);
    EXPECT_EQ((std::vector<int>{mix->scene, mix->source, mix->channel, mix->viceSource, mix->viceChannel, mix->viceGain}),
              (std::vector<int>{0, 3, 1, 0x53, 1, 40}));
    const auto *mix77 = RecordOf<CrossMixReply>(msgs[6]);  // wire order differs, record order does not
    EXPECT_EQ(msgs[6].wParam, 77u);
    EXPECT_EQ((std::vector<int>{mix77->source, mix77->channel, mix77->viceSource, mix77->viceChannel, mix77->viceGain}),
              (std::vector<int>{3, 2, 0x53, 1, 0}));

    const auto *bridge = RecordOf<OutputBridgeReply>(msgs[7]);
    EXPECT_EQ((std::vector<int>{bridge->count, bridge->bridges[0], bridge->bridges[2], bridge->bridges[3]}),
              (std::vector<int>{4, 1, 1, 0}));
    EXPECT_EQ(RecordOf<IntReply>(msgs[8])->value, 0x21);
    EXPECT_EQ(RecordOf<RemOutReply>(msgs[9])->value, (std::array<uint8_t, 2>{1, 0}));

    // Memory replies are little-endian: 0x78, 0x56, 0x34, 0x12 is address 0x12345678 and
    // 0xDD..0xAA is word 0xAABBCCDD; they go to the memory window, leaving main empty.
    Dsp({66, UPD, 0x78, 0x56, 0x34, 0x12, 0xDD, 0xCC, 0xBB, 0xAA});
    EXPECT_EQ(main.Count(), 0u);
    msgs = memory.Take();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].id, WM_READ_MEM_VALUE);
    EXPECT_EQ(msgs[0].wParam, 66u);
    EXPECT_EQ(RecordOf<MemDataReply>(msgs[0])->address, 0x12345678u);
    EXPECT_EQ(RecordOf<MemDataReply>(msgs[0])->word, 0xAABBCCDDu);
}

// Commands whose whole answer is one value: the value travels in lParam, wParam holds the command
// id and no record is attached.
TEST_F(ReplyDecoderTest, ScalarReplies)
{
    struct Row {
        Bytes payload;
        intptr_t value;
    };
    // Commands 2 and 3 read their byte as signed, 0xFB = -5 and 0xF6 = -10, while command 1's 0x55
    // is below 0x80 and reads the same either way.
    const Row rows[] = {
        {{1, UPD, 0x55}, 0x55}, {{2, UPD, 0xFB}, -5}, {{3, UPD, 0xF6}, -10}, {{4, UPD, 1}, 1},
        {{57, UPD, 2}, 2},      {{58, UPD, 1}, 1},    {{63, UPD, 1}, 1},     {{70, UPD, 0}, 0},
        {{75, UPD, 1}, 1},
    };
    for (const Row &r : rows) {
        Dsp(r.payload);
        const auto msgs = main.Take();
        ASSERT_EQ(msgs.size(), 1u) << int(r.payload[0]);
        EXPECT_EQ(msgs[0].wParam, r.payload[0]);
        EXPECT_EQ(msgs[0].lParam, r.value) << int(r.payload[0]);
        EXPECT_FALSE(msgs[0].record);
    }
    // An acknowledgement, an unknown id and an unexpected operation post nothing.
    Dsp({2, OP_ACK, ACK_READY});
    Dsp({13, OP_ACK, ACK_READY});
    Dsp({99, UPD, 1, 2, 3});
    Dsp({6, OP_SET, 0, 0, 2, 0, 0, 0x03, 0xE8, 4, 30, 21, 5});
    Dsp({17, UPD, 0});
    EXPECT_EQ(main.Count(), 0u);
}

// The decoder logs an id it does not know as eight hex digits, 99 becoming 0x00000063, followed by
// a second line, and still posts nothing.
TEST_F(ReplyDecoderTest, UnknownCommandIsLogged)
{
    const std::string path = ::testing::TempDir() + "kx_" + std::to_string(getpid()) + "_decoder.log";
    diaglog::SetConsoleEcho(false);
    ASSERT_TRUE(diaglog::Start(path));
    Dsp({99, UPD, 1});
    diaglog::Close();
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("dsp_ack_process: cmd(0x00000063)\n"), std::string::npos);
    EXPECT_NE(text.find("!!! NOT SUPPORT MSG\n"), std::string::npos);
    EXPECT_EQ(main.Count(), 0u);
    std::remove(path.c_str());
}

TEST_F(ReplyDecoderTest, HandshakeDecidesTheModeEachTime)
{
    // Status 0x00 then model 92, main version 1 and slave version 41; the decoder records mode and
    // model in the shared state and also posts the versions to the main window.
    Feed(CMD_MCU, {8, UPD, 0x00, 92, 1, 41});
    EXPECT_TRUE(state.mcu_is_normal_mode);
    EXPECT_EQ(state.model, 92);
    auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].id, WM_READ_MCU_VALUE);
    EXPECT_EQ(msgs[0].wParam, 8u);
    const auto *h = RecordOf<HandshakeReply>(msgs[0]);
    EXPECT_EQ((std::vector<int>{h->model, h->mainVersion, h->slaveVersion}), (std::vector<int>{92, 1, 41}));

    // A refused handshake clears the mode and posts WM_HANDSHAKE_REFUSED with wParam 0; the next
    // accepted one turns the mode back on and replaces the model, so the state follows the latest
    // handshake only.
    Feed(CMD_MCU, {8, UPD, HANDSHAKE_REFUSED});
    EXPECT_FALSE(state.mcu_is_normal_mode);
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].id, WM_HANDSHAKE_REFUSED);
    EXPECT_EQ(msgs[0].wParam, 0u);

    Feed(CMD_MCU, {8, UPD, 0x00, 91, 1, 40});
    EXPECT_TRUE(state.mcu_is_normal_mode);
    EXPECT_EQ(state.model, 91);

    // The previous accepted handshake's message was never taken, so this command 146 reply is the
    // second of two; 0xFD reads as -3.
    Feed(CMD_MCU, {146, UPD, 0xFD});
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[1].wParam, 146u);
    EXPECT_EQ(msgs[1].lParam, -3);
}

TEST_F(ReplyDecoderTest, StoredSceneReplies)
{
    // Command 8 with ACK_READY posts WM_READ_SENCE_VALUE for slot 3 on the scene window,
    // ACK_NOT_READY posts nothing, command 10 posts a deletion of slot 5, and command 14 carries
    // the current scene in lParam.
    Feed(CMD_FLASH, {8, OP_ACK, ACK_READY, 3});
    Feed(CMD_FLASH, {8, OP_ACK, ACK_NOT_READY, 4});
    Feed(CMD_FLASH, {10, OP_ACK, ACK_READY, 5});
    Feed(CMD_FLASH, {14, UPD, 7});
    auto msgs = scene.Take();
    ASSERT_EQ(msgs.size(), 3u);
    EXPECT_EQ((std::vector<uintptr_t>{msgs[0].id, msgs[0].wParam}), (std::vector<uintptr_t>{WM_READ_SENCE_VALUE, 3}));
    EXPECT_EQ((std::vector<uintptr_t>{msgs[1].id, msgs[1].wParam}), (std::vector<uintptr_t>{WM_SENCE_DELETED, 5}));
    EXPECT_EQ((std::vector<intptr_t>{msgs[2].id, intptr_t(msgs[2].wParam), msgs[2].lParam}),
              (std::vector<intptr_t>{WM_SENCE_ID, 14, 7}));

    // Slot 2, counted from 1, with sixteen 0xFF name bytes; the record's index counts from 0, so
    // it reads 1, and an all-0xFF name comes out as zeros.
    Bytes erased{11, UPD, 2};
    erased.resize(19, 0xFF);
    Bytes oneEven = erased;
    // Index 10 is name byte 7; one byte other than 0xFF is enough for the decoder to keep the name
    // as it came, the remaining 0xFF bytes included.
    oneEven[10] = 0xFE;
    Feed(CMD_FLASH, erased);
    Feed(CMD_FLASH, oneEven);
    // Valid-scene bits as a big-endian pair: 0x02, 0x05 gives 0x0205.
    Feed(CMD_FLASH, {15, UPD, 0x02, 0x05});
    msgs = main.Take();
    ASSERT_EQ(msgs.size(), 3u);
    const auto *name = RecordOf<SceneNameReply>(msgs[0]);
    EXPECT_EQ(msgs[0].wParam, 11u);
    EXPECT_EQ(name->index, 1);
    EXPECT_EQ(name->name, (std::array<uint8_t, 16>{}));
    const auto *kept = RecordOf<SceneNameReply>(msgs[1]);
    EXPECT_EQ(kept->name[7], 0xFE);
    EXPECT_EQ(kept->name[0], 0xFF);
    EXPECT_EQ(msgs[2].wParam, 15u);
    EXPECT_EQ(RecordOf<IntReply>(msgs[2])->value, 0x0205);
}

// The parser's buffer still holds the bytes of an earlier, longer frame:
// a short reply must be decoded from its own bytes only.
TEST_F(ReplyDecoderTest, ShortFramesDecodeOnlyWhatTheyCarry)
{
    // A 55-byte payload padded with 0x77 leaves those bytes in the parser's buffer; any read past
    // the end of the short frames below would pick them up, and a band's q of 4.30 shows none did.
    Bytes stale{6, UPD, 0, 0, 1, 0, 7};
    stale.resize(55, 0x77);
    Dsp(stale);
    main.Take();

    struct Row {
        const char *what;
        Bytes payload;
        size_t posts;
    };
    // Each row states how many messages the carried bytes support: an EQ band needs all six of its
    // bytes and a delay three, so six bytes after the delay header hold exactly two delays.
    const Row rows[] = {
        {"EQ bands 0..7, one carried", {6, UPD, 0, 0, 1, 0, 7, 0x03, 0xE8, 4, 30, 21, 5}, 1},
        {"EQ band cut inside", {6, UPD, 0, 0, 1, 0, 7, 0x03, 0xE8, 4}, 0},
        {"delays 0..7, two carried", {7, UPD, 0, 0, 0, 7, 1, 0, 0, 2, 0, 0}, 2},
        {"filters without range", {5, UPD, 0, 0, 0}, 0},
        {"volume without value", {2, UPD}, 0},
        {"memory word cut", {66, UPD, 1, 2, 3, 4, 5}, 0},
        {"link without its pairs", {14, UPD, 0, 1, 0x01}, 0},
        {"lock without value", {15, UPD, 0}, 0},
        {"cross mix cut", {71, UPD, 0, 3, 1, 2}, 0},
        {"only a command byte", {6}, 0},
    };
    for (const Row &r : rows) {
        Dsp(r.payload);
        const auto msgs = main.Take();
        EXPECT_EQ(msgs.size(), r.posts) << r.what;
        for (const auto &m : msgs) {
            if (const auto *band = RecordOf<EqBandReply>(m)) {
                EXPECT_FLOAT_EQ(band->q, 4.30f) << r.what;
            }
        }
    }

    // The buffer is refilled before the other command types: a handshake without versions, a
    // two-byte name, a one-byte valid-scene reply and an acknowledgement without its slot must all
    // post nothing.
    Dsp(stale);
    main.Take();
    Feed(CMD_MCU, {8, UPD, 0x00, 92});
    Feed(CMD_FLASH, {11, UPD, 1, 'a', 'b'});
    Feed(CMD_FLASH, {15, UPD, 1});
    Feed(CMD_FLASH, {8, OP_ACK, ACK_READY});
    EXPECT_EQ(main.Count() + scene.Count(), 0u);
    // The cut handshake leaves the mode off and the model at -1.
    EXPECT_FALSE(state.mcu_is_normal_mode);
    EXPECT_EQ(state.model, -1);
}

TEST_F(ReplyDecoderTest, RecordsKeepTheirBounds)
{
    // Channels 10..25 named, all carried: only 10..15 fit the record.
    Bytes phases{34, UPD, 0, 0, 10, 25};
    // Sixteen values for channels 10..25; the record holds channels 0..15 by index, so toChannel
    // is cut to 15 and values[9], below the range, stays 0.
    phases.resize(phases.size() + 16, 1);
    Dsp(phases);
    // Thirty bridge bytes announced, twenty stored.
    Bytes bridges{76, UPD, 0, 0, 30};
    // The announced count of 30 is capped at 20 in the record.
    bridges.resize(bridges.size() + 30, 1);
    Dsp(bridges);
    // Trims for outputs 0..40: sixteen stored; three announced, two carried.
    Bytes trims{36, UPD, 0, 0, 0, 0, 40};
    // Outputs 0..40 with 30 bytes carried: sixteen fit, so toOut becomes 15.
    trims.resize(trims.size() + 30, 9);
    Dsp(trims);
    // Outputs 2..4 announced with only 50 and 60 carried: toOut drops to 3 and trims[2] stays 0.
    Dsp({36, UPD, 0, 0, 0, 2, 4, 50, 60});
    Dsp({36, UPD, 0, 0, 0, 5, 4});
    const auto msgs = main.Take();
    ASSERT_EQ(msgs.size(), 5u);
    const auto *p = RecordOf<InputChannelsReply>(msgs[0]);
    EXPECT_EQ(p->fromChannel, 10);
    EXPECT_EQ(p->toChannel, 15);
    EXPECT_EQ(p->values[15], 1);
    EXPECT_EQ(p->values[9], 0);
    EXPECT_EQ(RecordOf<OutputBridgeReply>(msgs[1])->count, 20);
    EXPECT_EQ(RecordOf<InputMixTrimReply>(msgs[2])->toOut, 15);
    const auto *cut = RecordOf<InputMixTrimReply>(msgs[3]);
    EXPECT_EQ((std::vector<int>{cut->fromOut, cut->toOut, cut->trims[0], cut->trims[1], cut->trims[2]}),
              (std::vector<int>{2, 3, 50, 60, 0}));
    const auto *none = RecordOf<InputMixTrimReply>(msgs[4]);  // T below F: a record without trims
    EXPECT_LT(none->toOut, none->fromOut);

    // Q-factor modes for channels 0..3 named, none carried: no record claiming channels 0..255.
    Dsp({55, UPD, 0, 0, 0, 3});
    EXPECT_EQ(main.Count(), 0u);
}

// A reader thread polls mode and model through their atomic loads while the test thread decodes
// 200 alternating handshakes; even i accept with model 90 + i % 3, odd i refuse, and the last, i =
// 199, is odd, so the mode ends off.
TEST_F(ReplyDecoderTest, DeviceStateIsReadSafelyFromAnotherThread)
{
    std::atomic<bool> done{false};
    std::thread reader([&] {
        int seen = 0;
        // The sum only gives the loads a use; its value is never checked.
        while (!done.load())
            seen += state.mcu_is_normal_mode.load() ? state.model.load() : 0;
        (void)seen;
    });
    for (int i = 0; i < 200; ++i)
        Feed(CMD_MCU, i % 2 ? Bytes{8, UPD, HANDSHAKE_REFUSED} : Bytes{8, UPD, 0, uint8_t(90 + i % 3), 1, 41});
    done = true;
    reader.join();
    EXPECT_FALSE(state.mcu_is_normal_mode);
}

} // namespace
} // namespace kx
