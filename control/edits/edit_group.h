#pragma once
// Which outputs an edit of one output reaches besides it: the synchronise
// group and the partner (link partner in link mode, else the bridged pair).
#include <vector>

#include "model/parameter_set.h"

namespace kx::edits {

inline constexpr int kNoPartner = -1;

// In link mode the output's link partner when it has one (a partner outside
// 0..7 counts as none), otherwise the other output of its bridged pair;
// kNoPartner when neither.
int PartnerOf(const ParameterSet &set, int output);

// Every member of the synchronise group, `output` included, when `output`
// is a member; empty otherwise.
std::vector<int> SyncMembers(const ParameterSet &set, int output);

// The members other than `output` that sit in its half: equaliser edits
// never cross halves.
std::vector<int> OtherSyncMembersInHalf(const ParameterSet &set, int output);

// Roles 22 and 23: the left and right subwoofer, whose gains move together.
bool IsSubwooferRole(int32_t role);

} // namespace kx::edits
