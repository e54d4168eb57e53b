#pragma once
// The speaker position each output drives, and everything that hangs off it:
// the output menu entry, the texts shown, the mirrored position used by link
// mode, and the crossover an output gets when the role is assigned.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/crossover.h"

namespace kx {

inline constexpr int kRoleCount = 25;   // codes 0..24; 1..24 also number the car picture's positions
inline constexpr int kRoleEmpty = 0;

// Where in the car a role sits; the output menu allows one role per
// frequency range and position.
enum class RolePosition : int8_t {
    None = -1,
    FrontLeft,
    FrontRight,
    RearLeft,
    RearRight,
    Centre,
    Subwoofer,
};

// Frequency ranges a role plays.
inline constexpr int32_t kRangeHigh = 4, kRangeMid = 2, kRangeLow = 1;

struct SpeakerRole {
    int32_t code;
    std::string_view menuItem;  // control name in the output menu
    std::string_view menuText;  // language token
    std::string_view label;     // language token written on the output's button
    int32_t mirror;             // same position on the other side, 0 when none
    int32_t hpFs, hpSlope;
    int32_t lpFs, lpSlope;
    int32_t type;               // one filter family for both filters
    int32_t ranges;             // kRangeHigh | kRangeMid | kRangeLow it plays; 0 for empty
    RolePosition position;      // empty counts as front left (it plays no range)
};

// Menu entries that open a sub-menu and carry no role code.
struct RoleMenuGroup {
    std::string_view menuItem;
    std::string_view menuText;
};

std::span<const SpeakerRole> SpeakerRoles();
std::span<const RoleMenuGroup> RoleMenuGroups();

// nullptr for a code outside 0..24.
const SpeakerRole *FindSpeakerRole(int32_t code);

// An unknown code gets the crossover of role 0.
Crossover DefaultCrossover(int32_t code);

// Empty for an unknown code.
std::string_view RoleLabel(int32_t code);
std::string_view RoleMenuText(int32_t code);
std::string_view RoleMenuItem(int32_t code);

std::optional<int32_t> RoleFromMenuItem(std::string_view menuItem);

// 0 for roles without a mirror and unknown codes.
int32_t MirrorRole(int32_t code);

// 0 and RolePosition::None for unknown codes.
int32_t RoleRanges(int32_t code);
RolePosition RolePositionOf(int32_t code);

} // namespace kx
