/*
 * Builds the CommandData for each amplifier command. Each command function fills a Builder: the
 * constructor sets name, type, subcommand and operation; the DATA bytes are appended through its
 * ByteWriter; Done copies them out and marks the command invalid when a caller's list was short
 * for its channel range or the data outgrew one frame. Range commands share a head of scene,
 * source, first and last channel, followed by one value per channel. Decimal values pass through
 * ScaleDecimal into fixed-point bytes. Flash commands carry scene or command timeouts, and a few
 * MCU commands adjust readReply, timeout or queueable after construction.
 */
#include "link/command_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "link/byte_writer.h"
#include "platform/log/diag_log.h"

namespace kx {

// Converts a decimal to fixed point with `scale` units per whole one. Products within 1e-6
// (relative) of a whole number snap to it, and the rest are truncated toward zero: 0.29 * 100 is
// 28.999999999999996 in double and gives 29, where plain truncation would give 28, while 1.256 *
// 100 gives 125.
long ScaleDecimal(double value, long scale)
{
    const double scaled = value * static_cast<double>(scale);
    // Saturated at the long range, NaN sent as 0: the builders are the last line before the wire.
    constexpr double kEdge = -static_cast<double>(std::numeric_limits<long>::min());  // 2^63, exact
    if (std::isnan(scaled))
        return 0;
    if (scaled >= kEdge)
        return std::numeric_limits<long>::max();
    if (scaled < -kEdge)
        return std::numeric_limits<long>::min();
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) <= 1e-6 * std::max(1.0, std::fabs(scaled)))
        return static_cast<long>(nearest);
    return static_cast<long>(std::trunc(scaled));
}

namespace cmd {
namespace {

// Collects one command: `out` gets the header fields at construction, `w` the DATA bytes as the
// caller appends them, and `refused` records any reason the command must not go out; Done copies
// the bytes into `out`.
struct Builder {
    Builder(const char *name, uint8_t type, uint8_t subcmd, uint8_t optype)
    {
        out.name = name;
        out.type = type;
        out.subcmd = subcmd;
        out.optype = optype;
        // Only DSP writes start out queueable; Set_Acc sets the flag itself afterwards.
        out.queueable = (type == CMD_DSP && optype == OP_SET);
    }

    // Refuses the command when the caller's list does not cover the range.
    template <typename T>
    bool Covers(std::span<const T> values, uint8_t first, uint8_t last)
    {
        // RangeSize gives the count of channels first..last; a longer list is accepted, and the
        // callers' loops ignore its extra values.
        if (values.size() >= RangeSize(first, last))
            return true;
        KX_LOG("%s: %zu values for channels %d..%d, not sent\n", out.name, values.size(), first, last);
        refused = true;
        return false;
    }

    // A refused command still comes back with its name and bytes, marked invalid through `valid`.
    CommandData Done()
    {
        // An overflow anywhere in the appends counts as a refusal, even when the list checks
        // passed.
        if (w.overflow()) {
            KX_LOG("%s: data longer than one frame, not sent\n", out.name);
            refused = true;
        }
        out.valid = !refused;
        // Taking the smaller of the two sizes keeps the copy inside out.data.
        out.length = std::min(w.size(), out.data.size());
        std::memcpy(out.data.data(), w.data(), out.length);
        return out;
    }

    CommandData out;
    ByteWriter w;
    bool refused = false;
};

// Every command built through Dsp has type CMD_DSP, so a SET one is queueable.
Builder Dsp(const char *name, uint8_t id, uint8_t op) { return Builder(name, CMD_DSP, id, op); }

// S, R, F, T: the head of every range command.
Builder Range(const char *name, uint8_t id, uint8_t op, uint8_t s, uint8_t r, uint8_t f, uint8_t t)
{
    Builder b = Dsp(name, id, op);
    b.w.U8(s);
    b.w.U8(r);
    b.w.U8(f);
    b.w.U8(t);
    return b;
}

CommandData RangeSet(const char *name, uint8_t id, uint8_t s, uint8_t r, uint8_t f, uint8_t t,
                     std::span<const uint8_t> values)
{
    Builder b = Range(name, id, OP_SET, s, r, f, t);
    // If the list is short, nothing is written after the head and Done marks the command invalid.
    if (b.Covers(values, f, t))
        for (int c = f; c <= t; ++c)
            b.w.U8(values[size_t(c - f)]);
    return b.Done();
}

CommandData RangeGet(const char *name, uint8_t id, uint8_t s, uint8_t r, uint8_t f, uint8_t t)
{
    return Range(name, id, OP_GET, s, r, f, t).Done();
}

// Single-byte DSP write, e.g. DSP_MUTE(1) sends one DATA byte, 1.
CommandData Byte(const char *name, uint8_t id, uint8_t value)
{
    Builder b = Dsp(name, id, OP_SET);
    b.w.U8(value);
    return b.Done();
}

// No DATA bytes at all; only the header fields identify the read.
CommandData Query(const char *name, uint8_t type, uint8_t id)
{
    return Builder(name, type, id, OP_GET).Done();
}

// Whole units, then one more decimal digit: (int)v, (int)(v * 10) mod 10.
// The amplifier takes Q's tenths from the low byte of (int)(Q * 10); the
// gain's from the signed remainder. Both agree for the model's ranges.
void IntTenths(ByteWriter &w, double v, bool tenthsFromLowByte)
{
    // Example: Q 0.7 gives tenths 7 and the bytes 0, 7; an EQ gain of -7.5 dB arrives here as
    // 10.5, giving tenths 105 and the bytes 10, 5.
    const long tenths = ScaleDecimal(v, 10);
    w.U8(static_cast<uint8_t>(tenths / 10));
    if (tenthsFromLowByte)
        w.U8(static_cast<uint8_t>(static_cast<uint8_t>(tenths) % 10));
    else
        w.U8(static_cast<uint8_t>(tenths % 10));
}

} // namespace

CommandData DSP_SOURCE_SWITCH(uint8_t sourceCode) { return Byte("DSP_SOURCE_SWITCH", dsp::SOURCE_SWITCH, sourceCode); }
CommandData Get_Source() { return Query("DSP_SOURCE_SWITCH", CMD_DSP, dsp::SOURCE_SWITCH); }

CommandData DSP_VOLUME(int gainDb)
{
    // Through int8_t, so a negative level goes out as its two's-complement byte: -3 dB becomes
    // 253.
    return Byte("DSP_VOLUME", dsp::VOLUME, static_cast<uint8_t>(static_cast<int8_t>(gainDb)));
}
CommandData Get_Volume() { return Query("DSP_VOLUME", CMD_DSP, dsp::VOLUME); }
CommandData Get_SubVolume() { return Query("DSP_SUBWOOFER_VOLUME", CMD_DSP, dsp::SUBWOOFER_VOLUME); }
CommandData DSP_MUTE(uint8_t mute) { return Byte("DSP_MUTE", dsp::MUTE, mute); }
CommandData Get_Mute() { return Query("DSP_MUTE", CMD_DSP, dsp::MUTE); }

// DATA layout: scene, source, channel, filter, type, frequency as two big-endian bytes, then
// slope, eight bytes in all.
CommandData DSP_FILTER(uint8_t scene, uint8_t source, uint8_t channel, uint8_t filter, uint8_t type,
                       uint16_t frequency, uint8_t slope)
{
    Builder b = Dsp("DSP_FILTER", dsp::FILTER, OP_SET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(channel);
    b.w.U8(filter);
    b.w.U8(type);
    b.w.U16(frequency);
    b.w.U8(slope);
    return b.Done();
}
CommandData Get_Filter(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_FILTER_GET", dsp::FILTER, scene, source, first, last);
}

CommandData DSP_EQ_CH(uint8_t scene, uint8_t source, uint8_t channel, uint8_t band, uint16_t frequency,
                      float q, float gainDb)
{
    Builder b = Dsp("DSP_EQ_CH", dsp::EQ_CH, OP_SET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(channel);
    b.w.U8(band);
    b.w.U16(frequency);
    IntTenths(b.w, q, true);
    // Sum in double: gain + 18 in float would add its own rounding.
    IntTenths(b.w, static_cast<double>(gainDb) + 18.0, false);
    return b.Done();
}
CommandData Get_EQ(uint8_t scene, uint8_t source, uint8_t channel, uint8_t firstBand, uint8_t lastBand)
{
    // Unlike the range reads, the head is scene, source, channel, then the first and last band.
    Builder b = Dsp("DSP_EQ_CH", dsp::EQ_CH, OP_GET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(channel);
    b.w.U8(firstBand);
    b.w.U8(lastBand);
    return b.Done();
}

CommandData DSP_DELAY_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                         std::span<const float> delaysMs)
{
    Builder b = Range("DSP_DELAY_CH", dsp::DELAY_CH, OP_SET, scene, source, first, last);
    if (b.Covers(delaysMs, first, last)) {
        for (int c = first; c <= last; ++c) {
            // Microseconds are split into whole milliseconds and a two-byte remainder: 12.345 ms
            // is 12345 µs, sent as 12 and then 0x0159 (345).
            const long micro = ScaleDecimal(delaysMs[size_t(c - first)], 1000);
            b.w.U8(static_cast<uint8_t>(micro / 1000));
            b.w.U16(static_cast<uint16_t>(static_cast<uint16_t>(micro) % 1000));
        }
    }
    return b.Done();
}
CommandData Get_Delay(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_DELAY_CH", dsp::DELAY_CH, scene, source, first, last);
}

CommandData DSP_TRIM_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                        std::span<const float> attenuationDb, bool twoByte)
{
    Builder b = Range("DSP_TRIM_CH", dsp::TRIM_CH, OP_SET, scene, source, first, last);
    if (b.Covers(attenuationDb, first, last)) {
        for (int c = first; c <= last; ++c) {
            // Hundredths are split into whole dB and, in the two-byte form only, the hundredths:
            // 3.25 dB sends 3, 25, or just 3.
            const long hundredths = ScaleDecimal(attenuationDb[size_t(c - first)], 100);
            b.w.U8(static_cast<uint8_t>(hundredths / 100));
            if (twoByte)
                b.w.U8(static_cast<uint8_t>(hundredths % 100));
        }
    }
    return b.Done();
}
CommandData Get_Trim(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_TRIM_CH", dsp::TRIM_CH, scene, source, first, last);
}

CommandData DSP_MUTE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const uint8_t> mutes)
{
    return RangeSet("DSP_MUTE_CH", dsp::MUTE_CH, scene, source, first, last, mutes);
}
CommandData Get_Mute_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_MUTE_CH", dsp::MUTE_CH, scene, source, first, last);
}
CommandData DSP_PHASE_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const uint8_t> phases)
{
    return RangeSet("DSP_PHASE_CH", dsp::PHASE_CH, scene, source, first, last, phases);
}
CommandData Get_Phase(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_PHASE_CH", dsp::PHASE_CH, scene, source, first, last);
}

CommandData DSP_MIX_CH(uint8_t scene, uint8_t source, uint8_t first, uint8_t last,
                       std::span<const uint16_t> inputMasks, int mixFormat)
{
    Builder b = Range("DSP_MIX_CH", dsp::MIX_CH, OP_SET, scene, source, first, last);
    if (b.Covers(inputMasks, first, last)) {
        for (int c = first; c <= last; ++c) {
            const uint16_t mask = inputMasks[size_t(c - first)];
            // Below format 9 each mask goes out as its low byte only, so input bits above the
            // eighth are not sent; from 9 on it is two big-endian bytes.
            if (mixFormat < 9)
                b.w.U8(static_cast<uint8_t>(mask));
            else
                b.w.U16(mask);
        }
    }
    return b.Done();
}
CommandData Get_Mix_Ch(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_MIX_CH", dsp::MIX_CH, scene, source, first, last);
}

CommandData DSP_CH_TYPE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const uint8_t> roles)
{
    return RangeSet("DSP_CH_TYPE", dsp::CH_TYPE, scene, source, first, last, roles);
}
CommandData Get_CH_Type(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_CH_TYPE", dsp::CH_TYPE, scene, source, first, last);
}

CommandData DSP_CH_LINK(uint8_t scene, uint8_t link, std::span<const ChannelPair> pairs)
{
    Builder b = Dsp("DSP_CH_LINK", dsp::CH_LINK, OP_SET);
    b.w.U8(scene);
    b.w.U8(link);
    // The count byte stops at 255 while every pair is still appended; a list too long for one
    // frame sets the writer's overflow and Done refuses the command.
    b.w.U8(static_cast<uint8_t>(std::min<size_t>(pairs.size(), 255)));
    for (const ChannelPair &p : pairs) {
        b.w.U8(p.from);
        b.w.U8(p.to);
    }
    return b.Done();
}
CommandData Get_CH_Link(uint8_t scene)
{
    Builder b = Dsp("DSP_CH_LINK", dsp::CH_LINK, OP_GET);
    b.w.U8(scene);
    return b.Done();
}

CommandData DSP_CH_LOCK(uint8_t scene, uint8_t lock)
{
    Builder b = Dsp("DSP_CH_LOCK", dsp::CH_LOCK, OP_SET);
    b.w.U8(scene);
    b.w.U8(lock);
    return b.Done();
}
CommandData Get_CH_Lock(uint8_t scene)
{
    Builder b = Dsp("DSP_CH_LOCK", dsp::CH_LOCK, OP_GET);
    b.w.U8(scene);
    return b.Done();
}

CommandData DSP_EQ_RESET(uint8_t scene, uint8_t source, std::span<const uint8_t> channels)
{
    Builder b = Dsp("DSP_EQ_RESET", dsp::EQ_RESET, OP_SET);
    b.w.U8(scene);
    b.w.U8(source);
    // Same count-then-list layout as DSP_CH_LINK, with one byte per channel.
    b.w.U8(static_cast<uint8_t>(std::min<size_t>(channels.size(), 255)));
    for (uint8_t c : channels)
        b.w.U8(c);
    return b.Done();
}

CommandData DSP_EQ_BYPASS(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const uint8_t> bypass)
{
    return RangeSet("DSP_EQ_BYPASS", dsp::EQ_BYPASS, scene, source, first, last, bypass);
}
CommandData Get_PEQ_Bypass(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_EQ_BYPASS", dsp::EQ_BYPASS, scene, source, first, last);
}

CommandData INPUT_CH_PHASE(uint8_t scene, uint8_t source, uint8_t first, uint8_t last, std::span<const uint8_t> phases)
{
    return RangeSet("INPUT_CH_PHASE", dsp::INPUT_CH_PHASE, scene, source, first, last, phases);
}

CommandData DSP_INPUT_MIX_CH_TRIM(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                  uint8_t lastOut, std::span<const uint8_t> levels)
{
    Builder b = Dsp("DSP_INPUT_MIX_CH_TRIM", dsp::INPUT_MIX_CH_TRIM, OP_SET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(inChannel);
    b.w.U8(firstOut);
    b.w.U8(lastOut);
    // The level list is checked against the output range only after the five head bytes; a short
    // list leaves just the head, and Done marks the command invalid.
    if (b.Covers(levels, firstOut, lastOut))
        for (int o = firstOut; o <= lastOut; ++o)
            b.w.U8(levels[size_t(o - firstOut)]);
    return b.Done();
}
CommandData Get_Input_Mix_CH_Trim(uint8_t scene, uint8_t source, uint8_t inChannel, uint8_t firstOut,
                                  uint8_t lastOut)
{
    Builder b = Dsp("DSP_INPUT_MIX_CH_TRIM", dsp::INPUT_MIX_CH_TRIM, OP_GET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(inChannel);
    b.w.U8(firstOut);
    b.w.U8(lastOut);
    return b.Done();
}

CommandData Get_Ch_Solo(uint8_t scene, uint8_t source, uint8_t first, uint8_t last)
{
    return RangeGet("DSP_CH_SOLO", dsp::CH_SOLO, scene, source, first, last);
}
CommandData Get_Spk_Config() { return Query("DSP_SPK_CH_CONFIG", CMD_DSP, dsp::SPK_CH_CONFIG); }
CommandData DSP_AMP_MUTE(uint8_t mute) { return Byte("DSP_AMP_MUTE", dsp::AMP_MUTE, mute); }
CommandData Get_Amp_Mute() { return Query("DSP_AMP_MUTE", CMD_DSP, dsp::AMP_MUTE); }

CommandData DSP_MEM_DATA(uint32_t address, uint32_t word)
{
    Builder b = Dsp("DSP_MEM_DATA", dsp::MEM_DATA, OP_SET);
    // The only little-endian fields in this file: address 0x1234 goes out as 34 12 00 00.
    b.w.U32LE(address);
    b.w.U32LE(word);
    return b.Done();
}
CommandData Get_Mem_Data(uint32_t address)
{
    Builder b = Dsp("DSP_MEM_DATA", dsp::MEM_DATA, OP_GET);
    b.w.U32LE(address);
    // The read sends a zero word, so its DATA has the same eight-byte layout as the write.
    b.w.U32LE(0);
    return b.Done();
}

CommandData DSP_REM_OUT(uint8_t remOut1, uint8_t remOut2)
{
    Builder b = Dsp("DSP_REM_OUT", dsp::REM_OUT, OP_SET);
    b.w.U8(remOut1);
    b.w.U8(remOut2);
    return b.Done();
}
CommandData Get_Rem_Out() { return Query("DSP_REM_OUT", CMD_DSP, dsp::REM_OUT); }

CommandData DSP_CROSS_SOURCE_MIX(uint8_t scene, uint8_t source, uint8_t channel, uint8_t viceSource,
                                 uint8_t viceChannel, uint8_t viceGain)
{
    Builder b = Dsp("DSP_CROSS_SOURCE_MIX", dsp::CROSS_SOURCE_MIX, OP_SET);
    for (uint8_t v : {scene, source, channel, viceSource, viceChannel, viceGain})
        b.w.U8(v);
    return b.Done();
}
CommandData Get_Cross_Source_Mix(uint8_t scene, uint8_t source, uint8_t channel)
{
    Builder b = Dsp("DSP_CROSS_SOURCE_MIX", dsp::CROSS_SOURCE_MIX, OP_GET);
    // Three zero bytes pad the read to the six-byte layout of the write.
    for (uint8_t v : {scene, source, channel, uint8_t(0), uint8_t(0), uint8_t(0)})
        b.w.U8(v);
    return b.Done();
}

CommandData DSP_SPK_OHM(uint8_t selector) { return Byte("DSP_SPK_OHM", dsp::SPK_OHM, selector); }
CommandData Get_Spk_Ohm() { return Query("DSP_SPK_OHM", CMD_DSP, dsp::SPK_OHM); }

CommandData DSP_OUPUT_BRIDGE(uint8_t scene, uint8_t source, std::span<const uint8_t> bridges)
{
    Builder b = Dsp("DSP_OUPUT_BRIDGE", dsp::OUPUT_BRIDGE, OP_SET);
    b.w.U8(scene);
    b.w.U8(source);
    // The count byte is capped at 255 like the other lists, and every entry is written regardless.
    b.w.U8(static_cast<uint8_t>(std::min<size_t>(bridges.size(), 255)));
    for (uint8_t v : bridges)
        b.w.U8(v);
    return b.Done();
}
CommandData Get_Output_Bridge(uint8_t scene, uint8_t source, uint8_t count)
{
    Builder b = Dsp("DSP_OUPUT_BRIDGE", dsp::OUPUT_BRIDGE, OP_GET);
    b.w.U8(scene);
    b.w.U8(source);
    b.w.U8(count);
    return b.Done();
}

// --- stored scenes ---

namespace {
// Flash commands have type CMD_FLASH, so they are never queueable, and each carries the timeout
// its caller gives.
Builder Flash(const char *name, uint8_t id, uint8_t op, uint32_t timeoutMs)
{
    Builder b(name, CMD_FLASH, id, op);
    b.out.timeoutMs = timeoutMs;
    return b;
}
} // namespace

// Stored-scene writes wait kSceneTimeoutMs; the name commands below use kCommandTimeoutMs.
CommandData SaveScene(uint8_t scene, uint8_t immediately)
{
    Builder b = Flash("SaveScene", flash::SAVE_SCENE, OP_SET, kSceneTimeoutMs);
    b.w.U8(scene);
    b.w.U8(immediately);
    return b.Done();
}
CommandData ReadScene(uint8_t fromScene, uint8_t toScene)
{
    Builder b = Flash("ReadScene", flash::READ_SCENE, OP_SET, kSceneTimeoutMs);
    b.w.U8(fromScene);
    b.w.U8(toScene);
    return b.Done();
}
CommandData DeleteScene(uint8_t scene)
{
    Builder b = Flash("DeleteScene", flash::DELETE_SCENE, OP_SET, kSceneTimeoutMs);
    b.w.U8(scene);
    return b.Done();
}
CommandData SetSceneName(uint8_t scene, std::span<const uint8_t> name)
{
    Builder b = Flash("SetSceneName", flash::SCENE_NAME, OP_SET, kCommandTimeoutMs);
    b.w.U8(scene);
    // The name goes out as a length byte and then the bytes as given, with no terminator added.
    b.w.U8(static_cast<uint8_t>(std::min<size_t>(name.size(), 255)));
    for (uint8_t c : name)
        b.w.U8(c);
    return b.Done();
}
CommandData Get_Scene_Name(uint8_t scene)
{
    Builder b = Flash("SetSceneName", flash::SCENE_NAME, OP_GET, kCommandTimeoutMs);
    b.w.U8(scene);
    return b.Done();
}
CommandData Get_Scene_Id() { return Query("FLASH_SCENE_ID", CMD_FLASH, flash::SCENE_ID); }
CommandData Get_Valid_Scenes() { return Query("FLASH_SCENE_VALID", CMD_FLASH, flash::SCENE_VALID); }

// --- MCU ---

CommandData Hand_Connect() { return Builder("Hand_Connect", CMD_MCU, mcu::HANDSHAKE, OP_SET).Done(); }

CommandData PC_Connect(uint8_t on)
{
    Builder b("PC_Connect", CMD_MCU, mcu::PC_CONNECT, OP_SET);
    b.w.U8(on);
    b.out.readReply = false;
    return b.Done();
}

CommandData Factory_Reset()
{
    Builder b("Factory_Reset", CMD_MCU, mcu::FACTORY_RESET, OP_SET);
    b.out.timeoutMs = kFactoryResetTimeoutMs;
    return b.Done();
}

CommandData Set_Acc(int delay)
{
    Builder b("Set_Acc", CMD_MCU, mcu::ACC, OP_SET);
    // The value wraps into a signed byte, e.g. -5 is sent as 0xFB.
    b.w.I8(static_cast<int8_t>(delay));
    // Queueable though it is an MCU command, unlike every other non-DSP command in this file.
    b.out.queueable = true;
    return b.Done();
}
CommandData Get_Acc() { return Query("Get_Acc", CMD_MCU, mcu::ACC); }

} // namespace cmd
} // namespace kx
