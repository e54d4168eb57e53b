#include "control/edits/bridge_edits.h"

#include "control/edits/channel_edits.h"
#include "control/edits/input_edits.h"
#include "control/edits/link_edits.h"
#include "control/edits/role_edits.h"
#include "control/edits/set_commands.h"

namespace kx::edits {
namespace {
constexpr uint8_t kSource = 0;
} // namespace

CommandData BridgeFlagsCommand(const ParameterSet &set)
{
    return cmd::DSP_OUPUT_BRIDGE(set.scene, kSource, set.bridge);
}

EditResult SetOutputBridge(ParameterSet &set, const WireFormat &wire, int pair, bool on, DelayUnit unit,
                           bool optionShown)
{
    EditResult r;
    if (pair < 0 || pair >= kBridgePairs)
        return r;
    r.MarkGlobal(View::Bridge | View::Selection);  // the pair's outputs are each other's partner now, or no more
    set.bridge[size_t(pair)] = optionShown && on ? 1 : 0;
    if (!set.bridge[size_t(pair)])
        return r;

    const int a = 2 * pair, b = a + 1;
    const OutputChannel &from = set.channels[size_t(a)];
    OutputChannel &to = set.channels[size_t(b)];
    r.Append(CopyOutputSettings(set, a, b));
    to.gain = from.gain;

    // The amplifier plays a switched-off band flat: it gets the gain the band
    // plays, so the copy sounds like the original.
    const std::span<const EqBand> bands = set.BandsInUse(b);
    for (size_t i = 0; i < bands.size(); ++i)
        r.Send(BandCommand(set, b, int(i), bands[i].enable ? bands[i].eqGain : 0.0f));
    r.Send(FilterCommand(set, b, false));
    r.Send(FilterCommand(set, b, true));
    r.Send(EqBypassCommand(set, b));

    r.Mark(b, View::Gain);
    r.Send(TrimCommand(set, wire, b));
    r.Append(SetOutputDelay(set, b, from.delay, unit, false));

    CopyMixSettings(set, a, b);
    r.MarkGlobal(View::Routing);
    // The routing is copied for every source, so it goes out for every
    // source: the amplifier would otherwise keep b's own while the panel
    // shows a's.
    r.Append(SendRouting(set, wire, b));
    r.Append(SendMixLevels(set, b));

    // The copied crossover stays: a bridged output must filter as its twin does.
    r.Append(SetOutputValue(set, wire, b, set.outputs[size_t(a)], {false, false, true}));

    r.Append(SetOutputPhase(set, b, from.phase != 0));
    r.Append(SetOutputMute(set, b, from.mute != 0));
    return r;
}

} // namespace kx::edits
