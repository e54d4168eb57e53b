/*
 * Answers which outputs an edit of one output also reaches; the edit files combine SyncMembers and
 * PartnerOf, and the role check decides which outputs share a subwoofer gain.
 */
#include "control/edits/edit_group.h"

namespace kx::edits {

int PartnerOf(const ParameterSet &set, int output)
{
    if (!IsValidOutput(output))
        return kNoPartner;
    const int linked = set.linkOutputs[size_t(output)];
    // Link mode takes precedence over bridging; an out-of-range link entry gives no partner rather
    // than falling back to the bridged twin.
    if (set.linkMode == 1 && linked != kNoLinkPartner)
        return IsValidOutput(linked) ? linked : kNoPartner;
    // Example: output 6 is in pair 3, and its twin is 7.
    if (set.bridge[size_t(output / 2)])
        return output ^ 1;
    return kNoPartner;
}

std::vector<int> SyncMembers(const ParameterSet &set, int output)
{
    std::vector<int> members;
    // Only a flag equal to 1 counts as membership, both for the asked output and for the others.
    if (!IsValidOutput(output) || set.syncFlags[size_t(output)] != 1)
        return members;
    for (int i = 0; i < kOutputCount; ++i)
        if (set.syncFlags[size_t(i)] == 1)
            members.push_back(i);
    return members;
}

std::vector<int> OtherSyncMembersInHalf(const ParameterSet &set, int output)
{
    std::vector<int> others;
    for (int m : SyncMembers(set, output))
        if (m != output && SameHalf(m, output))
            others.push_back(m);
    return others;
}

bool IsSubwooferRole(int32_t role) { return role == 22 || role == 23; }

} // namespace kx::edits
