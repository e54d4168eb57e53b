/*
 * Checks the value tables and normalizing setters behind crossovers, speaker roles, input sources
 * and output halves. CrossoverFilter's setters and its constructor are driven by tables of stored
 * and expected values. MakeCrossover fixes bpType from the two slopes once, at creation. Role
 * lookups are checked for mirror symmetry, default crossovers and round trips between codes and
 * menu texts, and input sources for channel counts and lookup. Each test works only on free
 * functions and fresh values, so none depends on another.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/crossover.h"
#include "model/input_sources.h"
#include "model/limits.h"
#include "model/speaker_roles.h"

namespace kx {
namespace {

TEST(CrossoverFilterSetters, FrequencyOutOfRangeBecomes20Hz)
{
    const struct {
        int32_t stored, expected;
    } cases[] = {{25000, 20}, {20001, 20}, {20000, 20000}, {20, 20}, {19, 20}, {0, 20}, {-100, 20}, {1000, 1000}};
    for (const auto &c : cases) {
        CrossoverFilter f(1000, 1, 2);
        f.SetFrequency(c.stored);
        EXPECT_EQ(f.fs(), c.expected) << c.stored;
    }
}

TEST(CrossoverFilterSetters, UnknownTypeBecomesButterworth)
{
    const struct {
        int32_t stored, expected;
    } cases[] = {{0, 1}, {4, 1}, {-1, 1}, {1, 1}, {2, 2}, {3, 3}};
    for (const auto &c : cases) {
        CrossoverFilter f(1000, 3, 2);
        f.SetType(c.stored);
        EXPECT_EQ(f.type(), c.expected) << c.stored;
    }
}

TEST(CrossoverFilterSetters, BypassFollowsTheSlope)
{
    const struct {
        int32_t stored, slope, bypass;
    } cases[] = {{0, 0, 1}, {3, 3, 0}, {-2, 0, 1}, {8, 8, 0}};
    for (const auto &c : cases) {
        // Starting from the opposite state proves the setter rewrites bypass instead of leaving
        // the old value.
        CrossoverFilter f(1000, 1, c.stored == 0 ? 5 : 0);  // start from the other state
        f.SetSlope(c.stored);
        EXPECT_EQ(f.slope(), c.slope) << c.stored;
        EXPECT_EQ(f.bypass(), c.bypass) << c.stored;
    }
    // The constructor goes through the same rules.
    EXPECT_EQ(CrossoverFilter(30000, 9, -1), CrossoverFilter(20, 1, 0));
}

TEST(Crossover, BandPassTypeComesFromTheSlopes)
{
    // A zero slope counts as that side off: the second and fourth arguments are the two slopes,
    // and the last argument is 1 in every case.
    EXPECT_EQ(MakeCrossover(20, 0, 20000, 0, 1).bpType, BP_NONE);
    EXPECT_EQ(MakeCrossover(80, 2, 20000, 0, 1).bpType, BP_HIGH_PASS);
    EXPECT_EQ(MakeCrossover(20, 0, 500, 4, 1).bpType, BP_LOW_PASS);
    EXPECT_EQ(MakeCrossover(80, 2, 500, 4, 1).bpType, BP_BOTH);
    // Later edits leave it alone.
    Crossover x = MakeCrossover(80, 2, 500, 4, 1);
    // bpType is computed only at creation; disabling the high-pass afterwards leaves BP_BOTH, so
    // code that edits slopes must set bpType itself if it should change.
    x.hp.SetSlope(0);
    EXPECT_EQ(x.bpType, BP_BOTH);
}

TEST(SpeakerRoles, DefaultCrossoverOfARole)
{
    const struct {
        int32_t code;
        CrossoverFilter hp, lp;
    } cases[] = {
        {1, CrossoverFilter(3400, 3, 2), CrossoverFilter(20000, 3, 0)},
        {3, CrossoverFilter(70, 3, 3), CrossoverFilter(320, 3, 2)},
        {11, CrossoverFilter(70, 3, 2), CrossoverFilter(1900, 3, 2)},
        {24, CrossoverFilter(30, 1, 4), CrossoverFilter(50, 1, 2)},
        // Unknown codes get role 0's.
        {-1, CrossoverFilter(20, 3, 0), CrossoverFilter(20000, 3, 0)},
        {25, CrossoverFilter(20, 3, 0), CrossoverFilter(20000, 3, 0)},
    };
    for (const auto &c : cases) {
        const Crossover x = DefaultCrossover(c.code);
        EXPECT_EQ(x.hp, c.hp) << c.code;
        EXPECT_EQ(x.lp, c.lp) << c.code;
    }
}

TEST(SpeakerRoles, MirrorsPairUp)
{
    // For every role that has a mirror, mirroring twice gives back the role, and both sides share
    // one default crossover.
    for (const SpeakerRole &role : SpeakerRoles()) {
        const int32_t mirror = MirrorRole(role.code);
        if (mirror != 0) {
            EXPECT_EQ(MirrorRole(mirror), role.code) << role.code;
            EXPECT_EQ(DefaultCrossover(mirror), DefaultCrossover(role.code)) << role.code;
        }
    }
    EXPECT_EQ(MirrorRole(2), 8);
    EXPECT_EQ(MirrorRole(13), 16);
    EXPECT_EQ(MirrorRole(22), 23);
    // Roles 0, 19, 20, 21 and 24 and codes outside the table have no mirror and give 0.
    for (int32_t none : {0, 19, 20, 21, 24, -5, 30})
        EXPECT_EQ(MirrorRole(none), 0) << none;
}

TEST(SpeakerRoles, NamesAndTexts)
{
    std::set<std::string> items;
    for (const SpeakerRole &role : SpeakerRoles()) {
        // Each menu item must lead back to its code, and collecting the items in a set proves all
        // 25 are distinct.
        EXPECT_EQ(RoleFromMenuItem(RoleMenuItem(role.code)), role.code);
        items.insert(std::string(role.menuItem));
    }
    EXPECT_EQ(items.size(), 25u);

    EXPECT_EQ(RoleMenuItem(0), "output_item_empty");
    EXPECT_EQ(RoleLabel(9), "${front_right_woofer}");
    EXPECT_EQ(RoleMenuText(10), "${midrange_tweeter}");
    EXPECT_EQ(RoleLabel(24), "${subwoofer_freq}");

    // Codes outside the table give empty texts rather than failing.
    EXPECT_TRUE(RoleLabel(25).empty());
    EXPECT_TRUE(RoleMenuText(-1).empty());
    // Group entries come from a separate list, RoleMenuGroups, so their items map to no role code.
    EXPECT_FALSE(RoleFromMenuItem("output_menu_front").has_value());  // a group entry has no code
    EXPECT_FALSE(RoleFromMenuItem("").has_value());

    ASSERT_EQ(RoleMenuGroups().size(), 8u);
    EXPECT_EQ(RoleMenuGroups()[7].menuItem, "output_menu_subwoof");
    EXPECT_EQ(RoleMenuGroups()[7].menuText, "${subwoofer}");
}

TEST(InputSources, ChannelsPerSource)
{
    const struct {
        int32_t code, channels;
    } cases[] = {{0, 2}, {1, 0}, {2, 2}, {3, 2}, {4, 0}, {5, 4}, {6, 0}, {7, 2}, {8, 2}, {9, 0}, {-1, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(InputChannelsOfSource(c.code), c.channels) << c.code;

    int offered = 0;
    for (const InputSource &s : InputSources())
        offered += s.offered ? 1 : 0;
    EXPECT_EQ(offered, 6);
    EXPECT_EQ(FindInputSource(5)->control, "source_hi");
    // FindInputSource returns nullptr for code 9, so callers must check the pointer before use.
    EXPECT_EQ(FindInputSource(9), nullptr);
}

TEST(OutputHalves, SameHalf)
{
    // The split lies between outputs 5 and 6: 0 pairs with 5 and 6 with 7, but 5 and 6 differ, as
    // do 7 and 0.
    EXPECT_TRUE(SameHalf(0, 5));
    EXPECT_TRUE(SameHalf(6, 7));
    EXPECT_FALSE(SameHalf(5, 6));
    EXPECT_FALSE(SameHalf(7, 0));
}

} // namespace
} // namespace kx
