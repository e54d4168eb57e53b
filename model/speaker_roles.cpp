/*
 * Holds the fixed table of the 25 speaker roles and the eight output-menu groups, and answers
 * every per-role question from that table. FindSpeakerRole is the one bounds check: it indexes the
 * table directly by code, which the static_assert below makes valid, and each accessor turns its
 * null result into an empty or zero answer. RoleFromMenuItem goes the other way and scans the menu
 * control names. Both tables are constexpr, so the returned spans and string views point into them
 * for the life of the program.
 */
#include "model/speaker_roles.h"

#include <array>

namespace kx {
namespace {

// Short aliases that keep each table row on one line; roles 22 to 24, the subwoofers, are the only
// Butterworth rows, and every other row uses Bessel.
constexpr int32_t B = CROSSOVER_BUTTERWORTH;
constexpr int32_t S = CROSSOVER_BESSEL;
constexpr RolePosition FL = RolePosition::FrontLeft;
constexpr RolePosition FR = RolePosition::FrontRight;
constexpr RolePosition RL = RolePosition::RearLeft;
constexpr RolePosition RR = RolePosition::RearRight;
constexpr RolePosition CE = RolePosition::Centre;
constexpr RolePosition SW = RolePosition::Subwoofer;

// clang-format off
constexpr std::array<SpeakerRole, kRoleCount> kRoles = {{
    { 0, "output_item_empty",                     "${empty}",            "${empty}",                 0,   20, 0, 20000, 0, S, 0, FL},
    { 1, "output_menu_front_left_high_freq",      "${tweeter}",          "${front_left_tweeter}",    7, 3400, 2, 20000, 0, S, 4, FL},
    { 2, "output_menu_front_left_mid_freq",       "${midrange}",         "${front_left_midrange}",   8,  600, 2,  1900, 2, S, 2, FL},
    { 3, "output_menu_front_left_low_freq",       "${woofer}",           "${front_left_woofer}",     9,   70, 3,   320, 2, S, 1, FL},
    { 4, "output_menu_front_left_mid_high_freq",  "${midrange_tweeter}", "${front_left_mid_twee}",  10,  600, 2, 20000, 0, S, 6, FL},
    { 5, "output_menu_front_left_mid_low_freq",   "${midrange_woofer}",  "${front_left_mid_woof}",  11,   70, 2,  1900, 2, S, 3, FL},
    { 6, "output_menu_front_left_all_freq",       "${full}",             "${front_left_full}",      12,   20, 0, 20000, 0, S, 7, FL},
    { 7, "output_menu_front_right_high_freq",     "${tweeter}",          "${front_right_tweeter}",   1, 3400, 2, 20000, 0, S, 4, FR},
    { 8, "output_menu_front_right_mid_freq",      "${midrange}",         "${front_right_midrange}",  2,  600, 2,  1900, 2, S, 2, FR},
    { 9, "output_menu_front_right_low_freq",      "${woofer}",           "${front_right_woofer}",    3,   70, 3,   320, 2, S, 1, FR},
    {10, "output_menu_front_right_mid_high_freq", "${midrange_tweeter}", "${front_right_mid_twee}",  4,  600, 2, 20000, 0, S, 6, FR},
    {11, "output_menu_front_right_mid_low_freq",  "${midrange_woofer}",  "${front_right_mid_woof}",  5,   70, 2,  1900, 2, S, 3, FR},
    {12, "output_menu_front_right_all_freq",      "${full}",             "${front_right_full}",      6,   20, 0, 20000, 0, S, 7, FR},
    {13, "output_menu_rear_left_high_freq",       "${tweeter}",          "${rear_left_tweeter}",    16, 3400, 2, 20000, 0, S, 4, RL},
    {14, "output_menu_rear_left_low_freq",        "${woofer}",           "${rear_left_woofer}",     17,   70, 3,   320, 2, S, 1, RL},
    {15, "output_menu_rear_left_all_freq",        "${full}",             "${rear_left_full}",       18,   20, 0, 20000, 0, S, 7, RL},
    {16, "output_menu_rear_right_high_freq",      "${tweeter}",          "${rear_right_tweeter}",   13, 3400, 2, 20000, 0, S, 4, RR},
    {17, "output_menu_rear_right_low_freq",       "${woofer}",           "${rear_right_woofer}",    14,   70, 3,   320, 2, S, 1, RR},
    {18, "output_menu_rear_right_all_freq",       "${full}",             "${rear_right_full}",      15,   20, 0, 20000, 0, S, 7, RR},
    {19, "output_menu_center_high_freq",          "${tweeter}",          "${center_tweeter}",        0, 3400, 2, 20000, 0, S, 4, CE},
    {20, "output_menu_center_low_freq",           "${woofer}",           "${center_woofer}",         0,   70, 3,   320, 2, S, 1, CE},
    {21, "output_menu_center_all_freq",           "${full}",             "${center_full}",           0,   20, 0, 20000, 0, S, 7, CE},
    {22, "output_menu_subwoof_left",              "${left_subwoofer}",   "${left_subwoofer_freq}",  23,   30, 4,    50, 2, B, 4, SW},
    {23, "output_menu_subwoof_right",             "${right_subwoofer}",  "${right_subwoofer_freq}", 22,   30, 4,    50, 2, B, 2, SW},
    {24, "output_menu_subwoof_low",               "${woofer}",           "${subwoofer_freq}",        0,   30, 4,    50, 2, B, 7, SW},
}};

// Parent entries of the output menu; they have no row in kRoles, so RoleFromMenuItem returns
// nullopt for their names.
constexpr std::array<RoleMenuGroup, 8> kGroups = {{
    {"output_menu_front",       "${front}"},
    {"output_menu_front_left",  "${left}"},
    {"output_menu_front_right", "${right}"},
    {"output_menu_rear",        "${rear}"},
    {"output_menu_rear_left",   "${left}"},
    {"output_menu_rear_right",  "${right}"},
    {"output_menu_center",      "${center}"},
    {"output_menu_subwoof",     "${subwoofer}"},
}};
// clang-format on

constexpr bool TableIsIndexedByCode()
{
    // Each row must sit at the index equal to its code, because FindSpeakerRole returns
    // kRoles[code] without searching.
    for (size_t i = 0; i < kRoles.size(); ++i)
        if (kRoles[i].code != static_cast<int32_t>(i))
            return false;
    return true;
}
// Checked at compile time: inserting or reordering a row without renumbering it stops the build
// instead of handing out another role's data.
static_assert(TableIsIndexedByCode());

} // namespace

std::span<const SpeakerRole> SpeakerRoles() { return kRoles; }
std::span<const RoleMenuGroup> RoleMenuGroups() { return kGroups; }

const SpeakerRole *FindSpeakerRole(int32_t code)
{
    // Rejects negative codes, including -1, and anything from 25 up, so the index below stays
    // inside the table.
    if (code < 0 || code >= kRoleCount)
        return nullptr;
    return &kRoles[static_cast<size_t>(code)];
}

Crossover DefaultCrossover(int32_t code)
{
    const SpeakerRole *role = FindSpeakerRole(code);
    // Unknown codes fall back to the empty role: a 20 Hz high-pass and a 20000 Hz low-pass, both
    // with slope 0.
    if (!role)
        role = &kRoles[kRoleEmpty];
    // For code 3, the front left woofer, this passes high-pass 70 Hz with slope 3, low-pass 320 Hz
    // with slope 2, and the Bessel type.
    return MakeCrossover(role->hpFs, role->hpSlope, role->lpFs, role->lpSlope, role->type);
}

std::string_view RoleLabel(int32_t code)
{
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->label : std::string_view();
}

std::string_view RoleMenuText(int32_t code)
{
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->menuText : std::string_view();
}

std::string_view RoleMenuItem(int32_t code)
{
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->menuItem : std::string_view();
}

std::optional<int32_t> RoleFromMenuItem(std::string_view menuItem)
{
    // Linear scan over all 25 rows comparing the exact text; the menu names are distinct, so at
    // most one row matches.
    for (const SpeakerRole &role : kRoles)
        if (role.menuItem == menuItem)
            return role.code;
    return std::nullopt;
}

int32_t MirrorRole(int32_t code)
{
    // Left and right pairs point at each other, for example 1 and 7 or 22 and 23; the centre
    // roles, role 24 and role 0 give 0.
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->mirror : 0;
}

int32_t RoleRanges(int32_t code)
{
    // The result is a bit set: role 4, midrange and tweeter, returns 6, that is kRangeHigh |
    // kRangeMid.
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->ranges : 0;
}

RolePosition RolePositionOf(int32_t code)
{
    const SpeakerRole *role = FindSpeakerRole(code);
    return role ? role->position : RolePosition::None;
}

} // namespace kx
