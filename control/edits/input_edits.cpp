/*
 * Stores input routing and crossing-level edits and builds their commands. inputs is indexed by
 * source then output and holds a bitmask of input rows; inputMixVolume and crossPhase are indexed
 * by source, row and output. MixCommand and LevelCommand send one cell, while SendRouting and
 * SendMixLevels send one output's values for every source. CopyMixSettings copies values only, so
 * its caller sends them afterwards, as the bridge edit does.
 */
#include "control/edits/input_edits.h"

#include "model/input_sources.h"
#include "platform/log/diag_log.h"

#include <algorithm>

namespace kx::edits {
namespace {

constexpr int32_t kFedLevel = 100;  // +6 dB

bool ValidSource(int source) { return source >= 0 && source < kSourceCount; }

CommandData MixCommand(const ParameterSet &set, const WireFormat &wire, int output)
{
    // The mask is narrowed to 16 bits and sent as a one-element list; wire.mixFormat decides
    // whether it takes one byte or two.
    const uint16_t mask = uint16_t(set.inputs[size_t(set.source)][size_t(output)]);
    return cmd::DSP_MIX_CH(set.scene, uint8_t(set.source), uint8_t(output), uint8_t(output), {&mask, 1},
                           wire.mixFormat);
}

CommandData LevelCommand(const ParameterSet &set, int source, int row, int output)
{
    // The level is clamped to 0..100 only in the command; the stored value is left as it is.
    const uint8_t level =
        uint8_t(std::clamp(set.inputMixVolume[size_t(source)][size_t(row)][size_t(output)], 0, kFedLevel));
    return cmd::DSP_INPUT_MIX_CH_TRIM(set.scene, uint8_t(source), uint8_t(row), uint8_t(output), uint8_t(output),
                                      {&level, 1});
}

} // namespace

EditResult SelectSource(ParameterSet &set, int source)
{
    EditResult r;
    if (!ValidSource(source))
        return r;
    set.source = source;
    r.MarkGlobal(View::Source | View::Routing);
    return r;
}

CommandData SourceSwitchCommand(const ParameterSet &set)
{
    // The source index is offset by kSourceWireBase to form the device code, the reverse of
    // SourceFromDeviceCode.
    return cmd::DSP_SOURCE_SWITCH(uint8_t(kSourceWireBase + set.source));
}

EditResult SetInputRoute(ParameterSet &set, const WireFormat &wire, int row, int output, bool on)
{
    EditResult r;
    if (!ValidSource(set.source) || !IsValidOutput(output) || row < 0 ||
        row >= InputChannelsOfSource(set.source))
        return r;  // a row the source does not have keeps its bit
    int32_t &mask = set.inputs[size_t(set.source)][size_t(output)];
    // Example: mask 0b0101 with row 1 on gives 0b0111; the same mask with row 0 off gives 0b0100.
    mask = on ? (mask | (1 << row)) : (mask & ~(1 << row));
    r.MarkGlobal(View::Routing);
    r.Send(MixCommand(set, wire, output));
    int32_t &level = set.inputMixVolume[size_t(set.source)][size_t(row)][size_t(output)];
    // The level goes out after the mask, and only when it was 0; a crossing that already had a
    // level keeps it.
    if (on && level == 0) {
        level = kFedLevel;
        r.Send(LevelCommand(set, set.source, row, output));
    }
    return r;
}

void CopyMixSettings(ParameterSet &set, int from, int to)
{
    if (!IsValidOutput(from) || !IsValidOutput(to))
        return;
    KX_LOG("copy mix config from %d to %d\n", from, to);
    for (int s = 0; s < kSourceCount; ++s) {
        set.inputs[size_t(s)][size_t(to)] = set.inputs[size_t(s)][size_t(from)];
        // All kInputRows rows are copied, while SendMixLevels sends only the first kUsedInputRows.
        for (int r = 0; r < kInputRows; ++r) {
            set.inputMixVolume[size_t(s)][size_t(r)][size_t(to)] = set.inputMixVolume[size_t(s)][size_t(r)][size_t(from)];
            set.crossPhase[size_t(s)][size_t(r)][size_t(to)] = set.crossPhase[size_t(s)][size_t(r)][size_t(from)];
        }
    }
}

EditResult SendMixLevels(const ParameterSet &set, int output)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    for (int s = 0; s < kSourceCount; ++s)
        for (int row = 0; row < kUsedInputRows; ++row)
            r.Send(LevelCommand(set, s, row, output));
    return r;
}

EditResult SendRouting(const ParameterSet &set, const WireFormat &wire, int output)
{
    EditResult r;
    if (!IsValidOutput(output))
        return r;
    for (int s = 0; s < kSourceCount; ++s) {
        const uint16_t mask = uint16_t(set.inputs[size_t(s)][size_t(output)]);
        r.Send(cmd::DSP_MIX_CH(set.scene, uint8_t(s), uint8_t(output), uint8_t(output), {&mask, 1}, wire.mixFormat));
    }
    return r;
}

int SourceFromDeviceCode(int code)
{
    const int index = code - kSourceWireBase;
    constexpr int kUnknownSource = 4;
    // Index 4 and every out-of-range code both give 4, so the result cannot tell them apart.
    return index >= 0 && index < kSourceCount && index != kUnknownSource ? index : kUnknownSource;
}

int32_t ReportedCrossingLevel(const ParameterSet &set, int source, int row, int output, int level)
{
    if (!ValidSource(source) || row < 0 || row >= kInputRows || !IsValidOutput(output))
        return 0;
    // Bit `row` of the routing mask says whether this crossing feeds the output; a fed crossing
    // reported below 1 becomes 100, and any level is then clamped to 0..100.
    const bool fed = (set.inputs[size_t(source)][size_t(output)] >> row) & 1;
    return std::clamp(level < 1 && fed ? kFedLevel : level, 0, kFedLevel);
}

} // namespace kx::edits
