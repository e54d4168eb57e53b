#pragma once
// Rules that follow from the speaker roles alone: which outputs are each
// other's mirror (link partners), whether any pair can be linked at all,
// and which roles the output menu offers an output.
#include <string_view>
#include <vector>

#include "model/parameter_set.h"

namespace kx::edits {

// Every output's link partner: the first other output of its half that
// plays its mirror role. Empty outputs and roles without a mirror (centre,
// the subwoofer's low woofer) get none; an empty output is nobody's mirror.
void ComputeLinkPartners(ParameterSet &set);

// No partner for any output (link mode is over).
void ClearLinkPartners(ParameterSet &set);

// Some output with a mirror role finds it played in its own half (only the
// first output playing the mirror is looked at).
bool Linkable(const ParameterSet &set);

// Role `role` for output `output`: refused while another output plays a
// role of the same position that shares a frequency range with it. Empty
// and unknown codes are always allowed.
bool RoleAllowed(const ParameterSet &set, int output, int32_t role);

// Some output plays the role.
bool RoleInUse(const ParameterSet &set, int32_t role);

// One role entry of the output menu, as it is to be shown.
struct RoleMenuEntry {
    int32_t role;
    std::string_view item;  // control name of the entry
    bool inUse;             // marked: some output already plays it
    bool enabled;           // allowed for the output the menu is for
};
// The menu's role entries for `output`: roles 1..24 except the centre full
// range, which the menu does not list.
std::vector<RoleMenuEntry> OutputMenuEntries(const ParameterSet &set, int output);

// Outputs 4..7 sit on the far side of the window: their menu opens its
// sub-menus towards the other side.
bool OutputMenuOpensTowardsOtherSide(int output);

} // namespace kx::edits
