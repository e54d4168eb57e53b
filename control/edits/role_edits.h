#pragma once
// Giving outputs speaker roles: one role picked in the output menu, and the
// reset of every output to the default roles or to empty.
#include <array>

#include "control/channel_text.h"
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

struct RoleOptions {
    // The output takes the role's default crossover (a bridged copy keeps
    // the crossover it was given).
    bool defaultCrossover = true;
    // The output becomes the current one.
    bool select = true;
    // A subwoofer role gives the other side's subwoofer outputs this gain.
    bool pairSubwooferGains = true;
};

// Output `output` plays `role` (0..24): its role and filters go out; with
// a subwoofer role, the outputs of the other subwoofer role take its gain
// and every gain involved goes out.
EditResult SetOutputValue(ParameterSet &set, const WireFormat &wire, int output, int32_t role,
                          RoleOptions options = {});

enum class ResetRoles {
    Default,  // the roles every amplifier leaves the factory with
    Empty,    // no output plays anything
};

// Every output takes its new role and that role's crossover; link and lock
// end; the subwoofer pair takes the gain of the first left subwoofer; all
// eight gains go out in one command; output 0 becomes current; every bridge
// that is on is applied again (a pair whose option the layout lacks is
// switched off) and the four bridge flags go out. Bands, delays, mutes and
// phases stay, except where a bridge copies them.
EditResult ResetOutputs(ParameterSet &set, const WireFormat &wire, ResetRoles roles, DelayUnit unit,
                        const std::array<bool, kBridgePairs> &bridgeOptionShown);

} // namespace kx::edits
