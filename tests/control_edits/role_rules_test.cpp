// Link partners, linkability and the output menu's allowed roles, from the
// roles alone.
#include "control/edits/role_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "model/speaker_roles.h"
#include "tests/control_edits/edit_frames.h"

namespace kx {
namespace {

// N stands for kNoLinkPartner so that each row of expected partners reads as eight short columns,
// one per output.
constexpr int N = kNoLinkPartner;

// One table row: the roles of the eight outputs, the partner each output should get, and whether
// the set as a whole counts as linkable.
struct PartnerCase {
    const char *what;
    PerOutput roles;
    PerOutput partners;
    bool linkable;
};

// In every row here, linkable is true exactly when at least one output has a partner. Partners are
// usually mutual, but the row with role 12 on outputs 1 and 2 shows that they need not be: output
// 2 names output 0, while output 0 names output 1.
const PartnerCase kPartnerCases[] = {
    {"default roles: front, rear and subwoofer pairs; the centre has no mirror",
     kDefaultRoles, {1, 0, 3, 2, N, N, 7, 6}, true},
    {"full range left and right on outputs 0 and 1 only",
     {6, 12, 19, 20, 24, 0, 0, 0}, {1, 0, N, N, N, N, N, N}, true},
    {"mirrors in different halves never pair",
     {6, 0, 0, 0, 0, 0, 0, 12}, {N, N, N, N, N, N, N, N}, false},
    {"a centre tweeter is not paired with an empty output",
     {19, 0, 0, 0, 0, 0, 20, 0}, {N, N, N, N, N, N, N, N}, false},
    {"the first output playing the mirror in the same half is the partner",
     {6, 12, 12, 0, 0, 0, 0, 0}, {1, 0, 0, N, N, N, N, N}, true},
    {"the second half pairs on its own",
     {0, 0, 0, 0, 0, 0, 22, 23}, {N, N, N, N, N, N, 7, 6}, true},
    {"tweeter left and right, apart in the half",
     {1, 0, 0, 0, 0, 7, 0, 0}, {5, N, N, N, N, 0, N, N}, true},
    {"all empty", {}, {N, N, N, N, N, N, N, N}, false},
    {"unknown codes mirror nothing", {99, 6, -3, 0, 0, 0, 0, 0}, {N, N, N, N, N, N, N, N}, false},
};

TEST(LinkPartners, FollowTheMirrorRolesWithinAHalf)
{
    for (const PartnerCase &c : kPartnerCases) {
        ParameterSet set;
        set.outputs = c.roles;
        // Filling every entry with 5 first shows that ComputeLinkPartners rewrites all eight
        // entries, including those that end up with no partner, instead of keeping old values.
        set.linkOutputs.fill(5);  // whatever was there before
        edits::ComputeLinkPartners(set);
        EXPECT_EQ(set.linkOutputs, c.partners) << c.what;
        EXPECT_EQ(edits::Linkable(set), c.linkable) << c.what;
    }
}

// Roles 1..24 the menu offers (centre full range is not listed).
std::set<int32_t> MenuRoles(const std::vector<edits::RoleMenuEntry> &entries, bool enabled)
{
    // Collects the roles whose enabled flag equals the one asked for; the tests call it with false
    // to get the set of disabled roles.
    std::set<int32_t> roles;
    for (const edits::RoleMenuEntry &e : entries)
        if (e.enabled == enabled)
            roles.insert(e.role);
    return roles;
}

// One menu case: the roles of all outputs, the output the menu is built for, and the roles
// expected to be offered but disabled.
struct MenuCase {
    const char *what;
    PerOutput roles;
    int output;                // the menu is for this output
    // Roles listed but not selectable; an empty set means every offered role is enabled.
    std::set<int32_t> disabled;
};

// Each row sets at most two outputs besides the target, so the disabled set comes only from the
// roles they play, as seen from output 0 or output 6.
const MenuCase kMenuCases[] = {
    {"another output plays front left full range: every front-left role is taken",
     {0, 6, 0, 0, 0, 0, 0, 0}, 0, {1, 2, 3, 4, 5, 6}},
    {"another output plays the front left tweeter: only the roles with the high range are taken",
     {0, 0, 1, 0, 0, 0, 0, 0}, 0, {1, 4, 6}},
    {"the output's own role never blocks it",
     {6, 0, 0, 0, 0, 0, 0, 0}, 0, {}},
    {"left subwoofer used: the right one stays, the low woofer is taken",
     {0, 0, 0, 0, 0, 0, 22, 0}, 0, {22, 24}},
    {"both subwoofers used elsewhere: each blocks only itself and the low woofer",
     {0, 0, 0, 0, 0, 0, 22, 23}, 0, {22, 23, 24}},
    {"the left subwoofer's own output may turn into any subwoofer role",
     {0, 0, 0, 0, 0, 0, 22, 0}, 6, {}},
    {"empty outputs and unknown codes block nothing",
     {0, 0, 0, 0, 0, 0, 0, 77}, 0, {}},
    {"centre full range (not in the menu) still blocks the centre",
     {0, 21, 0, 0, 0, 0, 0, 0}, 0, {19, 20}},
};

TEST(OutputMenu, AllowsOneRolePerRangeAndPosition)
{
    for (const MenuCase &c : kMenuCases) {
        ParameterSet set;
        set.outputs = c.roles;
        const auto entries = edits::OutputMenuEntries(set, c.output);
        // 23 entries means roles 1 to 24 minus the centre full range (21), whatever the other
        // outputs play.
        EXPECT_EQ(entries.size(), 23u) << c.what;
        EXPECT_EQ(MenuRoles(entries, false), c.disabled) << c.what;
    }
}

TEST(OutputMenu, MarksRolesInUseAndNamesItsItems)
{
    // The default-constructed set carries the default roles, which pair 0-1, 2-3 and 6-7 in the
    // partner table.
    ParameterSet set;  // default roles
    std::map<int32_t, bool> inUse;
    for (const edits::RoleMenuEntry &e : edits::OutputMenuEntries(set, 3)) {
        inUse[e.role] = e.inUse;
        EXPECT_EQ(e.item, RoleMenuItem(e.role));
    }
    // The centre full range and the empty role never get a menu entry.
    EXPECT_EQ(inUse.count(21), 0u);
    EXPECT_EQ(inUse.count(0), 0u);
    for (int32_t role = 1; role <= 24; ++role) {
        if (role == 21)
            continue;
        // Eight roles for eight outputs: inUse also counts the role that output 3 plays itself,
        // even though that role never blocks output 3.
        const bool played = role == 6 || role == 12 || role == 15 || role == 18 || role == 19 || role == 20 ||
                            role == 22 || role == 23;
        EXPECT_EQ(inUse[role], played) << role;
    }
    // Role 0 and codes beyond the table are always allowed.
    EXPECT_TRUE(edits::RoleAllowed(set, 0, kRoleEmpty));
    EXPECT_TRUE(edits::RoleAllowed(set, 0, 25));
}

TEST(OutputMenu, OutputsFourToSevenOpenTowardsTheOtherSide)
{
    // The split is by output index alone: outputs 0 to 3 open one way, and outputs 4 to 7 open
    // towards the other side.
    for (int c = 0; c < kOutputCount; ++c)
        EXPECT_EQ(edits::OutputMenuOpensTowardsOtherSide(c), c >= 4) << c;
}

} // namespace
} // namespace kx
