/*
 * Derives link partners, whether any pair is linkable, and the output menu's entries from the
 * roles in set.outputs, using the role table's mirror, position and range data.
 * ComputeLinkPartners is the only function that writes (set.linkOutputs); the others only read.
 */
#include "control/edits/role_rules.h"

#include "model/speaker_roles.h"

namespace kx::edits {
namespace {

constexpr int32_t kCentreFull = 21;  // not offered by the output menu
constexpr int kFirstOutputWithOtherSideMenu = 4;

int32_t RoleOf(const ParameterSet &set, int output) { return set.outputs[size_t(output)]; }

} // namespace

void ClearLinkPartners(ParameterSet &set) { set.linkOutputs.fill(kNoLinkPartner); }

void ComputeLinkPartners(ParameterSet &set)
{
    // Clearing first leaves outputs that find no mirror with kNoLinkPartner.
    ClearLinkPartners(set);
    for (int a = 0; a < kOutputCount; ++a) {
        const int32_t role = RoleOf(set, a);
        const int32_t mirror = MirrorRole(role);
        // A centre speaker has no mirror; it must not be paired with
        // whichever output happens to be empty.
        if (role == kRoleEmpty || mirror == kRoleEmpty)
            continue;
        for (int b = 0; b < kOutputCount; ++b) {
            // The first matching output in index order wins, and partners are recorded per output:
            // two outputs of the same role can both point at one partner.
            if (b != a && RoleOf(set, b) == mirror && SameHalf(a, b)) {
                set.linkOutputs[size_t(a)] = b;
                break;
            }
        }
    }
}

bool Linkable(const ParameterSet &set)
{
    for (int i = 0; i < kOutputCount; ++i) {
        const int32_t mirror = MirrorRole(RoleOf(set, i));
        if (mirror == kRoleEmpty)
            continue;
        for (int j = 0; j < kOutputCount; ++j) {
            if (j == i || RoleOf(set, j) != mirror)
                continue;
            if (SameHalf(i, j))
                return true;
            // If that first mirror is in the other half, this output cannot link, and the search
            // moves on to the next output.
            break;  // only the first output playing the mirror counts
        }
    }
    return false;
}

bool RoleAllowed(const ParameterSet &set, int output, int32_t role)
{
    const RolePosition position = RolePositionOf(role);
    const int32_t ranges = RoleRanges(role);
    // Empty and position-less roles are allowed without looking at the other outputs.
    if (role == kRoleEmpty || position == RolePosition::None)
        return true;
    for (int d = 0; d < kOutputCount; ++d) {
        if (d == output)
            continue;
        const int32_t other = RoleOf(set, d);
        // A conflict needs the same position and an overlapping range bit; masks 0b011 and 0b010
        // overlap, and the output's own current role is skipped.
        if (RolePositionOf(other) == position && (RoleRanges(other) & ranges) != 0)
            return false;
    }
    return true;
}

bool RoleInUse(const ParameterSet &set, int32_t role)
{
    for (int c = 0; c < kOutputCount; ++c)
        if (RoleOf(set, c) == role)
            return true;
    return false;
}

std::vector<RoleMenuEntry> OutputMenuEntries(const ParameterSet &set, int output)
{
    std::vector<RoleMenuEntry> entries;
    for (const SpeakerRole &role : SpeakerRoles()) {
        if (role.code == kRoleEmpty || role.code == kCentreFull)
            continue;
        // `inUse` also counts the output the menu is for, so its own role shows as marked.
        entries.push_back({role.code, role.menuItem, RoleInUse(set, role.code), RoleAllowed(set, output, role.code)});
    }
    return entries;
}

// Outputs 0..3 open towards their own side, and outputs 4 and above open towards the other.
bool OutputMenuOpensTowardsOtherSide(int output) { return output >= kFirstOutputWithOtherSideMenu; }

} // namespace kx::edits
