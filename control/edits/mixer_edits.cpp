/*
 * Keeps the input mixer's stored routing and levels in step with the commands the amplifier needs.
 * A crossing is addressed by source, row and output: its routing bit is bit `row` of a per-source,
 * per-output mask, and its level sits in a separate table. Every edit here checks its indices
 * first and returns an empty result when any is out of range. SetCrossingLevel calls
 * SwitchCrossing when the level crosses zero, and both end in MirrorCrossing, which copies the
 * outcome onto the other output of a bridged pair. The cross-mix edits store a row's second source
 * and gain and resend both in one command.
 */
#include "control/edits/mixer_edits.h"

#include "control/channel_text.h"
#include "platform/log/diag_log.h"

#include <algorithm>
#include <cstdio>

namespace kx::edits {
namespace {

bool ValidSource(int source) { return source >= 0 && source < kSourceCount; }
bool ValidRow(int row) { return row >= 0 && row < kInputRows; }
// All three indices are checked before any is used to index the tables.
bool Valid(Crossing c) { return ValidSource(c.source) && ValidRow(c.row) && IsValidOutput(c.output); }

int32_t &Mask(ParameterSet &set, Crossing c) { return set.inputs[size_t(c.source)][size_t(c.output)]; }
int32_t &Level(ParameterSet &set, Crossing c)
{
    return set.inputMixVolume[size_t(c.source)][size_t(c.row)][size_t(c.output)];
}
bool Feeds(const ParameterSet &set, Crossing c)
{
    // Reads bit `row` of the mask; for example, mask 0x05 feeds rows 0 and 2 and no other row.
    return (set.inputs[size_t(c.source)][size_t(c.output)] >> c.row) & 1;
}

CommandData LevelCommand(const ParameterSet &set, Crossing c)
{
    // Only the sent byte is clamped to 0..kCrossingLevelMax, and the stored value is left as it
    // is; a stored 130 goes out as 100.
    const uint8_t level = uint8_t(std::clamp(
        set.inputMixVolume[size_t(c.source)][size_t(c.row)][size_t(c.output)], 0, kCrossingLevelMax));
    // The output is passed as both the first and the last of the range, so the command addresses
    // that single output.
    return cmd::DSP_INPUT_MIX_CH_TRIM(set.scene, uint8_t(c.source), uint8_t(c.row), uint8_t(c.output),
                                      uint8_t(c.output), {&level, 1});
}

CommandData CrossMixCommand(const ParameterSet &set, int source, int row)
{
    const size_t s = size_t(source), r = size_t(row);
    // The wire carries the gain offset by kCrossMixGainMin, so -32..16 dB becomes 0..48; -6 dB
    // goes out as 26.
    const int32_t gain = std::clamp(set.csmViceGain[s][r], kCrossMixGainMin, kCrossMixGainMax);
    return cmd::DSP_CROSS_SOURCE_MIX(set.scene, uint8_t(source), uint8_t(row), uint8_t(set.csmViceSource[s][r]),
                                     uint8_t(set.csmViceCh[s][r]), uint8_t(gain - kCrossMixGainMin));
}

// The leading integer as strtol reads it, kept inside a range that leaves
// room for the level offset.
int32_t LeadingInt(const std::string &text)
{
    // The bound keeps the later addition of kCrossingLevelOffset from overflowing int32_t.
    constexpr int32_t kLimit = 1'000'000;
    return std::clamp(TypedInt(text), -kLimit, kLimit);
}

} // namespace

bool SourceHasCrossMix(int source)
{
    // Low and high level inputs take no second source.
    return ValidSource(source) && source != 4 && source != 5;
}

int32_t ShownCrossingLevel(const ParameterSet &set, Crossing c)
{
    // A crossing whose routing bit is clear shows 0 even when a nonzero level is still stored.
    if (!Valid(c) || !Feeds(set, c))
        return 0;
    return std::clamp(set.inputMixVolume[size_t(c.source)][size_t(c.row)][size_t(c.output)], 0, kCrossingLevelMax);
}

std::string CrossingLevelText(int32_t value)
{
    char buf[24];
    // Subtracts the offset, so a value equal to kCrossingLevelOffset reads "0dB".
    std::snprintf(buf, sizeof buf, "%ddB", int(value) - int(kCrossingLevelOffset));
    return buf;
}

int32_t CrossingValueFromText(const std::string &text)
{
    // The result is not held to 0..kCrossingLevelMax here; SetCrossingLevel clamps it and reports
    // that through `clamped`.
    return LeadingInt(text) + kCrossingLevelOffset;
}

int32_t CrossMixGainFromText(const std::string &text)
{
    return std::clamp(LeadingInt(text), kCrossMixGainMin, kCrossMixGainMax);
}

EditResult SwitchCrossing(ParameterSet &set, Crossing c, bool on)
{
    EditResult r;
    if (!Valid(c))
        return r;
    int32_t &mask = Mask(set, c);
    KX_LOG("org channel %d input = 0x%02x\n", c.output, unsigned(mask));
    // Sets or clears only bit `row`, so the output's other rows keep their routing.
    mask = on ? (mask | (1 << c.row)) : (mask & ~(1 << c.row));
    KX_LOG("set channel %d input = 0x%02x\n", c.output, unsigned(mask));
    int32_t &level = Level(set, c);
    // Switching off zeroes the level so that bit and level agree; switching on keeps any nonzero
    // stored level.
    if (!on)
        level = 0;
    else if (level == 0)
        level = kCrossingLevelMax;
    r.MarkGlobal(View::Routing);
    // The own level goes out before the bridged partner's, which MirrorCrossing appends.
    r.Send(LevelCommand(set, c));
    r.Append(MirrorCrossing(set, c));
    return r;
}

CrossingLevelResult SetCrossingLevel(ParameterSet &set, Crossing c, int32_t value)
{
    CrossingLevelResult out;
    if (!Valid(c))
        return out;
    // Example: a value of 130 is stored as 100 with `clamped` true, and -5 is stored as 0.
    out.value = std::clamp(value, 0, kCrossingLevelMax);
    out.clamped = out.value != value;
    Level(set, c) = out.value;
    out.edit.MarkGlobal(View::Routing);
    out.edit.Send(LevelCommand(set, c));
    // The bit is read after the new level is stored, so the switch decision uses the clamped
    // value.
    const bool on = Feeds(set, c);
    if (out.value > 0 && !on) {
        out.switched = true;
        out.edit.Append(SwitchCrossing(set, c, true));
    } else if (out.value == 0 && on) {
        out.switched = true;
        out.edit.Append(SwitchCrossing(set, c, false));
    }
    out.edit.Append(MirrorCrossing(set, c));
    return out;
}

EditResult MirrorCrossing(ParameterSet &set, Crossing c)
{
    EditResult r;
    // Pair index is output / 2 and the partner is output ^ 1; output 5 is in pair 2, and its
    // partner is output 4.
    if (!Valid(c) || !set.bridge[size_t(c.output / 2)])
        return r;
    const Crossing partner{c.source, c.row, c.output ^ 1};
    int32_t &mask = Mask(set, partner);
    // Only this row's bit is copied into the partner's mask; the partner's other rows stay.
    mask = Feeds(set, c) ? (mask | (1 << c.row)) : (mask & ~(1 << c.row));
    Level(set, partner) = Level(set, c);
    r.MarkGlobal(View::Routing);
    r.Send(LevelCommand(set, partner));
    return r;
}

EditResult SetInputRowPhase(ParameterSet &set, int source, int row, bool inverted)
{
    EditResult r;
    if (!ValidSource(source) || !ValidRow(row))
        return r;
    set.inMixPhase[size_t(source)][size_t(row)] = inverted ? 1 : 0;
    const uint8_t phase = inverted ? 1 : 0;
    r.MarkGlobal(View::Routing);
    r.Send(cmd::INPUT_CH_PHASE(set.scene, uint8_t(source), uint8_t(row), uint8_t(row), {&phase, 1}));
    return r;
}

EditResult SetCrossMixPartner(ParameterSet &set, int source, int row, int partnerSource, int partnerChannel)
{
    EditResult r;
    if (!ValidSource(source) || !ValidRow(row))
        return r;
    // The channel is held to 0..99 so that it fits the two digits CrossMixTag gives it.
    set.csmViceSource[size_t(source)][size_t(row)] = std::clamp(partnerSource, 0, int(kNoCrossMixSource));
    set.csmViceCh[size_t(source)][size_t(row)] = std::clamp(partnerChannel, 0, 99);
    r.MarkGlobal(View::Routing);
    // The command carries partner source, channel and gain together, so changing either the
    // partner or the gain resends all three.
    r.Send(CrossMixCommand(set, source, row));
    return r;
}

EditResult SetCrossMixGain(ParameterSet &set, int source, int row, int gainDb)
{
    EditResult r;
    if (!ValidSource(source) || !ValidRow(row))
        return r;
    set.csmViceGain[size_t(source)][size_t(row)] = std::clamp(gainDb, kCrossMixGainMin, kCrossMixGainMax);
    r.MarkGlobal(View::Routing);
    r.Send(CrossMixCommand(set, source, row));
    return r;
}

std::string CrossMixTag(int source, int channel)
{
    char buf[24];
    // Source 3 with channel 7 gives "0307", which read back as the integer 307 decodes to source
    // 3, channel 7.
    std::snprintf(buf, sizeof buf, "%02d%02d", source, channel);
    return buf;
}

CrossMixPartner DecodeCrossMixTag(int tag)
{
    if (tag < 0)
        return {};  // no tag of ours: no partner
    // A source above kNoCrossMixSource is capped to it, which means no partner.
    return {std::min(tag / 100, int(kNoCrossMixSource)), tag % 100};
}

} // namespace kx::edits
