/*
 * Builds the commands and view marks that move the amplifier from set `now` to `target`.
 * TuningChange first marks the views whose values differ. It then sends lock, link and source,
 * then the outputs, the input side and the bridge flags. Each goes out only when its frame differs
 * from the frame for what the amplifier holds. A copy `held` models the bands, filters and bypass
 * that linking copies, so outputs are compared against that copy rather than `now`. ByOutput
 * frames per-output values singly, or as one range under Packing::Fewest.
 */
#include "control/history/tuning_change.h"

#include "control/edits/bridge_edits.h"
#include "control/edits/input_edits.h"
#include "control/edits/set_commands.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace kx::history {
namespace {

using edits::EditResult;
using edits::View;
// Every output command below is framed with this source index.
constexpr uint8_t kSource = 0;
constexpr int kMaxLevel = 100;

// Two commands match on the wire when their header fields and their first `length` data bytes are
// equal. Bytes past `length` are ignored.
bool SameWire(const CommandData &a, const CommandData &b)
{
    return a.type == b.type && a.subcmd == b.subcmd && a.optype == b.optype && a.length == b.length &&
           std::memcmp(a.data.data(), b.data.data(), a.length) == 0;
}

void SendIfChanged(EditResult &r, const CommandData &held, const CommandData &wanted)
{
    if (!SameWire(held, wanted))
        r.Send(wanted);
}

// The value the amplifier plays for a band: a switched-off band is flat.
CommandData PlayedBand(const ParameterSet &set, int c, int b)
{
    // A disabled band is framed with gain 0. Changing the stored gain of a band that stays
    // disabled therefore sends nothing, while switching a band off does send.
    const EqBand &band = set.Bands(c)[size_t(b)];
    return edits::BandCommand(set, c, b, band.enable ? band.eqGain : 0.0f);
}

// Link pairs as the link command carries them: the output with the lower
// role first, so the amplifier copies onto the one with the higher role.
std::vector<ChannelPair> LinkPairs(const ParameterSet &set)
{
    std::vector<ChannelPair> pairs;
    // Without link mode 1 the list is empty, and LinkCommand frames flag 0 with no pairs.
    if (set.linkMode != 1)
        return pairs;
    for (int a = 0; a < kOutputCount; ++a) {
        const int b = set.linkOutputs[size_t(a)];
        // Each pair is listed once, from its lower index: with 0 and 1 linked, output 1 skips its
        // partner 0. An invalid partner is skipped as well.
        if (!IsValidOutput(b) || b <= a)
            continue;
        // Equal roles put the lower index first.
        const bool aFirst = set.outputs[size_t(a)] <= set.outputs[size_t(b)];
        // For example, outputs 2 and 5 linked with roles 4 and 1 give aFirst false and the pair
        // {5, 2}.
        pairs.push_back({uint8_t(aFirst ? a : b), uint8_t(aFirst ? b : a)});
    }
    return pairs;
}

CommandData LinkCommand(const ParameterSet &set)
{
    return cmd::DSP_CH_LINK(set.scene, set.linkMode == 1 ? 1 : 0, LinkPairs(set));
}

// What the amplifier holds once linking has copied each pair's bands,
// filters and EQ bypass from the first output onto the second.
void CopyLinkedPairs(ParameterSet &held, const std::vector<ChannelPair> &pairs)
{
    for (const ChannelPair &p : pairs) {
        // `held` is copied onto itself, so pieces the amplifier will copy are not sent again by
        // Outputs unless target wants them different.
        held.bands[p.to] = held.bands[p.from];
        held.channels[p.to].crossover = held.channels[p.from].crossover;
        held.channels[p.to].bypass = held.channels[p.from].bypass;
    }
}

template <typename T>
using OutputValues = std::array<T, kOutputCount>;

template <typename T>
std::span<const T> Part(const OutputValues<T> &values, int first, int last)
{
    // The inclusive range first..last; first 2 and last 5 give four values.
    return std::span<const T>(values).subspan(size_t(first), size_t(last - first + 1));
}

// One value per output, sent with a range command: values(set) gives the
// eight values, build(set, first, last, values) frames first..last. Each
// output whose own command would differ goes out; with Packing::Fewest
// several go out as one range (the outputs between them send the value
// they hold already).
template <typename T, typename Values, typename Build>
void ByOutput(EditResult &r, Packing packing, const ParameterSet &held, const ParameterSet &target, Values values,
              Build build)
{
    // Each output is judged by the single-output frame it would get from held and from target.
    const OutputValues<T> was = values(held), wanted = values(target);
    std::vector<int> changed;
    for (int c = 0; c < kOutputCount; ++c)
        if (!SameWire(build(held, c, c, was), build(target, c, c, wanted)))
            changed.push_back(c);
    // With changed outputs {1, 4}, one frame covers 1..4. Outputs 2 and 3 carry target values,
    // which frame the same as held since their own frames matched.
    if (packing == Packing::Fewest && changed.size() > 1) {
        r.Send(build(target, changed.front(), changed.back(), wanted));
        return;
    }
    // Otherwise each changed output gets a frame of its own, in index order.
    for (int c : changed)
        r.Send(build(target, c, c, wanted));
}

OutputValues<uint8_t> Roles(const ParameterSet &s)
{
    OutputValues<uint8_t> v{};
    for (size_t c = 0; c < v.size(); ++c)
        v[c] = uint8_t(s.outputs[c]);
    return v;
}

template <auto Field>
OutputValues<uint8_t> Flags(const ParameterSet &s)
{
    OutputValues<uint8_t> v{};
    for (size_t c = 0; c < v.size(); ++c)
        v[c] = s.channels[c].*Field ? 1 : 0;
    return v;
}

OutputValues<float> Attenuations(const ParameterSet &s)
{
    OutputValues<float> v{};
    for (size_t c = 0; c < v.size(); ++c)
        v[c] = 0.0f - s.channels[c].gain;  // the amplifier takes the gain as an attenuation
    return v;
}

OutputValues<float> Delays(const ParameterSet &s)
{
    OutputValues<float> v{};
    for (size_t c = 0; c < v.size(); ++c)
        v[c] = s.channels[c].delay;
    return v;
}

void Outputs(EditResult &r, Packing packing, const ParameterSet &held, const ParameterSet &target,
             const edits::WireFormat &wire)
{
    using Bytes = OutputValues<uint8_t>;
    using Floats = OutputValues<float>;
    // Roles go out before filters and bands.
    ByOutput<uint8_t>(r, packing, held, target, Roles, [](const ParameterSet &s, int f, int l, const Bytes &v) {
        return cmd::DSP_CH_TYPE(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l));
    });
    // High-pass and low-pass filters are compared per output against `held`, so filters copied by
    // linking are left alone when target matches them.
    for (int c = 0; c < kOutputCount; ++c)
        for (bool highPass : {true, false})
            SendIfChanged(r, edits::FilterCommand(held, c, highPass), edits::FilterCommand(target, c, highPass));
    // Only bands below target's BandCount are compared; bands beyond that count send nothing.
    for (int c = 0; c < kOutputCount; ++c)
        for (int b = 0; b < target.BandCount(c); ++b)
            SendIfChanged(r, PlayedBand(held, c, b), PlayedBand(target, c, b));
    ByOutput<uint8_t>(r, packing, held, target, Flags<&OutputChannel::bypass>,
                      [](const ParameterSet &s, int f, int l, const Bytes &v) {
                          return cmd::DSP_EQ_BYPASS(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l));
                      });
    // The trim frame's width follows wire.trimTwoByte.
    ByOutput<float>(
        r, packing, held, target, Attenuations, [&wire](const ParameterSet &s, int f, int l, const Floats &v) {
            return cmd::DSP_TRIM_CH(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l), wire.trimTwoByte);
        });
    ByOutput<uint8_t>(r, packing, held, target, Flags<&OutputChannel::mute>,
                      [](const ParameterSet &s, int f, int l, const Bytes &v) {
                          return cmd::DSP_MUTE_CH(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l));
                      });
    ByOutput<uint8_t>(r, packing, held, target, Flags<&OutputChannel::phase>,
                      [](const ParameterSet &s, int f, int l, const Bytes &v) {
                          return cmd::DSP_PHASE_CH(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l));
                      });
    ByOutput<float>(r, packing, held, target, Delays, [](const ParameterSet &s, int f, int l, const Floats &v) {
        return cmd::DSP_DELAY_CH(s.scene, kSource, uint8_t(f), uint8_t(l), Part(v, f, l));
    });
}

// Marks are taken from the raw values of `now` and `target`, not from `held`, so a view is marked
// even when no command goes out for it.
void MarkOutputs(EditResult &r, const ParameterValues &now, const ParameterValues &target)
{
    for (size_t c = 0; c < size_t(kOutputCount); ++c) {
        const OutputChannel &a = now.channels[c], &b = target.channels[c];
        const int o = int(c);
        if (now.outputs[c] != target.outputs[c])
            r.Mark(o, View::Role);
        if (!(a.crossover == b.crossover))
            r.Mark(o, View::Crossover);
        // Bands are marked when the band count or any band of the output differs.
        if (a.eqSize != b.eqSize || now.bands[c] != target.bands[c])
            r.Mark(o, View::Bands);
        if (a.bypass != b.bypass)
            r.Mark(o, View::Bypass | View::Bands);  // a bypassed output shows its bands flat
        if (a.gain != b.gain)
            r.Mark(o, View::Gain);
        if (a.mute != b.mute)
            r.Mark(o, View::Mute);
        if (a.phase != b.phase)
            r.Mark(o, View::Phase);
        if (a.delay != b.delay)
            r.Mark(o, View::Delay);
    }
}

void MarkGlobals(EditResult &r, const ParameterValues &now, const ParameterValues &target)
{
    // A new source also changes which routing is shown.
    if (now.source != target.source)
        r.MarkGlobal(View::Source | View::Routing);
    if (now.inputs != target.inputs || now.inputMixVolume != target.inputMixVolume ||
        now.crossPhase != target.crossPhase || now.inMixPhase != target.inMixPhase ||
        now.csmViceSource != target.csmViceSource || now.csmViceCh != target.csmViceCh ||
        now.csmViceGain != target.csmViceGain)
        r.MarkGlobal(View::Routing);
    // The partners decide which outputs an edit reaches and which are shown selected.
    if (now.linkMode != target.linkMode || now.lockMode != target.lockMode || now.linkOutputs != target.linkOutputs)
        r.MarkGlobal(View::LinkLock | View::Selection);
    if (now.bridge != target.bridge)
        r.MarkGlobal(View::Bridge | View::Selection);
}

// Sends, per source, the routing masks, the level of each row to each output, each row's phase,
// and the cross-source mix of each output.
void InputSide(EditResult &r, Packing packing, const ParameterSet &held, const ParameterSet &target,
               const edits::WireFormat &wire)
{
    for (int s = 0; s < kSourceCount; ++s) {
        const auto masks = [s](const ParameterSet &set) {
            OutputValues<uint16_t> v{};
            for (size_t c = 0; c < v.size(); ++c)
                v[c] = uint16_t(set.inputs[size_t(s)][c]);
            return v;
        };
        // Routing masks are 16-bit, framed in wire.mixFormat.
        ByOutput<uint16_t>(r, packing, held, target, masks,
                           [s, &wire](const ParameterSet &set, int f, int l, const OutputValues<uint16_t> &v) {
                               return cmd::DSP_MIX_CH(set.scene, uint8_t(s), uint8_t(f), uint8_t(l), Part(v, f, l),
                                                      wire.mixFormat);
                           });
    }
    for (int s = 0; s < kSourceCount; ++s)
        for (int row = 0; row < kInputRows; ++row) {
            const auto levels = [s, row](const ParameterSet &set) {
                OutputValues<uint8_t> v{};
                for (size_t c = 0; c < v.size(); ++c)
                    v[c] = uint8_t(std::clamp(set.inputMixVolume[size_t(s)][size_t(row)][c], 0, kMaxLevel));
                return v;
            };
            ByOutput<uint8_t>(r, packing, held, target, levels,
                              [s, row](const ParameterSet &set, int f, int l, const OutputValues<uint8_t> &v) {
                                  return cmd::DSP_INPUT_MIX_CH_TRIM(set.scene, uint8_t(s), uint8_t(row), uint8_t(f),
                                                                    uint8_t(l), Part(v, f, l));
                              });
        }
    for (int s = 0; s < kSourceCount; ++s)
        for (int row = 0; row < kInputRows; ++row) {
            const auto phase = [s, row](const ParameterSet &set) {
                const uint8_t p = set.inMixPhase[size_t(s)][size_t(row)] ? 1 : 0;
                // One row per frame: row..row with a single byte.
                return cmd::INPUT_CH_PHASE(set.scene, uint8_t(s), uint8_t(row), uint8_t(row), {&p, 1});
            };
            SendIfChanged(r, phase(held), phase(target));
        }
    for (int s = 0; s < kSourceCount; ++s)
        for (int c = 0; c < kOutputCount; ++c) {
            const auto mix = [s, c](const ParameterSet &set) {
                const size_t i = size_t(s), k = size_t(c);
                // The mix gain is shifted by kCrossMixGainOffset before it is cut to a byte.
                return cmd::DSP_CROSS_SOURCE_MIX(set.scene, uint8_t(s), uint8_t(c), uint8_t(set.csmViceSource[i][k]),
                                                 uint8_t(set.csmViceCh[i][k]),
                                                 uint8_t(set.csmViceGain[i][k] + kCrossMixGainOffset));
            };
            SendIfChanged(r, mix(held), mix(target));
        }
}

} // namespace

// Returns the marks and commands in one EditResult; it changes neither set.
EditResult TuningChange(const ParameterSet &now, const ParameterSet &target, const edits::WireFormat &wire,
                        Packing packing)
{
    EditResult r;
    MarkOutputs(r, now, target);
    MarkGlobals(r, now, target);

    // `held` starts as `now` and changes only by the copies of linking.
    ParameterSet held = now;
    SendIfChanged(r, cmd::DSP_CH_LOCK(now.scene, now.lockMode ? 1 : 0),
                  cmd::DSP_CH_LOCK(target.scene, target.lockMode ? 1 : 0));
    const CommandData link = LinkCommand(target);
    // Link frames are compared, not fields: a lock or link mode change that keeps the same frame
    // sends nothing here. Link goes out before any output command, so bands and filters target
    // wants differently are sent after the copy.
    if (!SameWire(LinkCommand(now), link)) {
        r.Send(link);
        // Copies are modelled with target's pairs, the ones the frame just sent carries.
        CopyLinkedPairs(held, LinkPairs(target));
    }
    SendIfChanged(r, edits::SourceSwitchCommand(now), edits::SourceSwitchCommand(target));

    // Outputs are compared against `held`.
    Outputs(r, packing, held, target, wire);

    // `held` differs from `now` only in bands, crossovers and bypass, so the input side compares
    // as if against `now`.
    InputSide(r, packing, held, target, wire);
    // Bridge flags go last and are compared straight from `now`.
    SendIfChanged(r, edits::BridgeFlagsCommand(now), edits::BridgeFlagsCommand(target));
    return r;
}

} // namespace kx::history
