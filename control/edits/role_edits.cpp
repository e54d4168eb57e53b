/*
 * Assigns speaker roles and sends what follows from them. SetOutputValue stores one role, and
 * optionally that role's default crossover and the selection. It then sends the role code and both
 * filters, and it can copy a subwoofer's gain to the outputs of the opposite subwoofer role.
 * ResetOutputs runs it over all outputs with that pairing off, ends lock and link, evens the
 * subwoofer gains once, sends all trims together, and reapplies each pair's bridge before sending
 * the bridge flags.
 */
#include "control/edits/role_edits.h"

#include "control/edits/bridge_edits.h"
#include "control/edits/edit_group.h"
#include "control/edits/set_commands.h"
#include "model/speaker_roles.h"
#include "platform/log/diag_log.h"

namespace kx::edits {
namespace {

constexpr uint8_t kSource = 0;
constexpr int32_t kLeftSubwoofer = 22, kRightSubwoofer = 23;

std::string RoleItemName(int32_t role) { return std::string(RoleMenuItem(role)); }

} // namespace

EditResult SetOutputValue(ParameterSet &set, const WireFormat &wire, int output, int32_t role, RoleOptions options)
{
    EditResult r;
    // Unknown role codes are rejected here, and nothing is stored or sent.
    if (!IsValidOutput(output) || !FindSpeakerRole(role))
        return r;
    KX_LOG("SetOutputValue channel %d selected value %s\n", output, RoleItemName(role).c_str());
    set.outputs[size_t(output)] = role;
    r.Mark(output, View::Role);
    if (options.defaultCrossover) {
        set.channels[size_t(output)].crossover = DefaultCrossover(role);
        r.Mark(output, View::Crossover);
    }
    if (options.select) {
        set.currOutChannel = output;
        r.MarkGlobal(View::Selection);
    }

    const uint8_t code = uint8_t(role);
    // The role code goes out as one byte for the single output.
    r.Send(cmd::DSP_CH_TYPE(set.scene, kSource, uint8_t(output), uint8_t(output), {&code, 1}));
    // Both filters are sent from the stored crossover, which is the role's default only when
    // defaultCrossover is set.
    r.Send(FilterCommand(set, output, true));
    r.Send(FilterCommand(set, output, false));

    if (!options.pairSubwooferGains || !IsSubwooferRole(role))
        return r;
    // A left subwoofer pairs with the right role, and any other subwoofer role pairs with the left
    // one.
    const int32_t other = role == kLeftSubwoofer ? kRightSubwoofer : kLeftSubwoofer;
    const float gain = set.channels[size_t(output)].gain;
    // The output's own trim goes out too, so every gain involved is sent.
    r.Send(TrimCommand(set, wire, output));
    for (int o = 0; o < kOutputCount; ++o) {
        if (o == output || set.outputs[size_t(o)] != other)
            continue;
        set.channels[size_t(o)].gain = gain;
        r.Mark(o, View::Gain);
        r.Send(TrimCommand(set, wire, o));
    }
    return r;
}

EditResult ResetOutputs(ParameterSet &set, const WireFormat &wire, ResetRoles roles, DelayUnit unit,
                        const std::array<bool, kBridgePairs> &bridgeOptionShown)
{
    EditResult r;
    // The subwoofer pair is evened out once below, from the left one: paired
    // while the roles change one by one, it would take whichever gain the
    // last output happened to hold.
    RoleOptions options;
    // The other options stay on, so each output takes its default crossover and becomes current in
    // turn until output 0 is selected at the end.
    options.pairSubwooferGains = false;
    for (int c = 0; c < kOutputCount; ++c)
        r.Append(SetOutputValue(set, wire, c, roles == ResetRoles::Default ? kDefaultRoles[size_t(c)] : kRoleEmpty,
                                options));

    // Lock is sent off before link, and the link partners are cleared without using
    // ClearLinkPartners.
    set.lockMode = 0;
    r.Send(cmd::DSP_CH_LOCK(set.scene, 0));
    set.linkMode = 0;
    r.Send(cmd::DSP_CH_LINK(set.scene, 0, {}));
    set.linkOutputs.fill(kNoLinkPartner);
    r.MarkGlobal(View::LinkLock);

    // Only the first left subwoofer counts; with none, the right subwoofers keep their gains.
    int left = -1;
    for (int c = 0; c < kOutputCount && left < 0; ++c)
        if (set.outputs[size_t(c)] == kLeftSubwoofer)
            left = c;
    if (left >= 0)
        for (int c = 0; c < kOutputCount; ++c)
            if (set.outputs[size_t(c)] == kRightSubwoofer) {
                set.channels[size_t(c)].gain = set.channels[size_t(left)].gain;
                r.Mark(c, View::Gain);
            }

    std::array<float, kOutputCount> attenuation{};
    for (int c = 0; c < kOutputCount; ++c)
        attenuation[size_t(c)] = 0.0f - set.channels[size_t(c)].gain;
    r.Send(cmd::DSP_TRIM_CH(set.scene, kSource, 0, kOutputCount - 1, attenuation, wire.trimTwoByte));

    set.currOutChannel = 0;
    r.MarkGlobal(View::Selection);

    for (int p = 0; p < kBridgePairs; ++p)
        r.Append(SetOutputBridge(set, wire, p, set.bridge[size_t(p)] != 0, unit, bridgeOptionShown[size_t(p)]));
    // The flags go out once, after every pair has been handled.
    r.Send(BridgeFlagsCommand(set));
    return r;
}

} // namespace kx::edits
