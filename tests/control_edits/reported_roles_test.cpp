// What the amplifier reports about roles, link, lock and bridges: the live
// set follows with its rules, a stored scene keeps the values only.
#include "control/edits/reported_roles.h"

#include <gtest/gtest.h>

#include "tests/control_edits/edit_frames.h"

namespace kx {
namespace {

using edits::ReportFor;
using edits::View;
using test::Lines;

TEST(ReportedRoles, RoleIsKeptCrossoverUntouchedUnknownTakenAsEmpty)
{
    ParameterSet set;
    const Crossover crossover = set.channels[2].crossover;
    // A reported role is stored without resetting the crossover, unlike a role the user picks, and
    // sends nothing.
    edits::EditResult r = edits::ApplyReportedRole(set, 2, 3, ReportFor::Live);
    EXPECT_EQ(set.outputs[2], 3);
    EXPECT_EQ(set.channels[2].crossover, crossover);
    EXPECT_TRUE(r.Changed(2, View::Role));
    EXPECT_TRUE(r.Commands().empty());

    // Role 200 is taken as 0, and a stored-scene report gives an empty result.
    r = edits::ApplyReportedRole(set, 4, 200, ReportFor::StoredScene);
    EXPECT_EQ(set.outputs[4], 0);
    EXPECT_TRUE(r.Empty());
    // Output 8 is past outputs 0 to 7, so the report is dropped.
    EXPECT_TRUE(edits::ApplyReportedRole(set, 8, 3, ReportFor::Live).Empty());
}

TEST(ReportedRoles, LinkOnLocksAndPairsByRoleOffClearsThePairs)
{
    ParameterSet set;  // default roles
    // A live link report also locks and pairs outputs by their roles, but sends nothing, as the
    // amplifier already reported it.
    edits::EditResult r = edits::ApplyReportedLink(set, true, ReportFor::Live);
    EXPECT_EQ(set.linkMode, 1);
    EXPECT_EQ(set.lockMode, 1);
    EXPECT_EQ(set.linkOutputs, (PerOutput{1, 0, 3, 2, -1, -1, 7, 6}));
    EXPECT_TRUE(r.Commands().empty());
    EXPECT_TRUE(r.Changed(View::LinkLock) && r.Changed(View::Selection));

    r = edits::ApplyReportedLink(set, false, ReportFor::Live);
    EXPECT_EQ(set.linkMode, 0);
    EXPECT_EQ(set.lockMode, 1);  // only a lock report or the user unlocks
    EXPECT_EQ(set.linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST(ReportedRoles, UnlockWhileLinkedSendsLinkOffOnce)
{
    ParameterSet set;
    edits::ApplyReportedLink(set, true, ReportFor::Live);
    // Only the first unlock report while linked sends link off; repeating it sends nothing.
    const edits::EditResult r = edits::ApplyReportedLock(set, false, ReportFor::Live);
    EXPECT_EQ(Lines(r), Lines({cmd::DSP_CH_LINK(0, 0, {})}));
    EXPECT_EQ(set.linkMode, 0);
    EXPECT_EQ(set.lockMode, 0);
    EXPECT_TRUE(Lines(edits::ApplyReportedLock(set, false, ReportFor::Live)).empty());
    // A lock report sets the lock flag and sends nothing.
    EXPECT_TRUE(Lines(edits::ApplyReportedLock(set, true, ReportFor::Live)).empty());
    EXPECT_EQ(set.lockMode, 1);
}

TEST(ReportedRoles, StoredSceneKeepsTheFlagsOnly)
{
    ParameterSet scene;
    scene.scene = 3;
    // For a stored scene only the link flag is kept: no lock, no pairs and no result.
    EXPECT_TRUE(edits::ApplyReportedLink(scene, true, ReportFor::StoredScene).Empty());
    EXPECT_EQ(scene.linkMode, 1);
    EXPECT_EQ(scene.lockMode, 0);
    EXPECT_EQ(scene.linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_TRUE(edits::ApplyReportedLock(scene, false, ReportFor::StoredScene).Empty());
    EXPECT_EQ(scene.linkMode, 1);

    // Any nonzero byte is stored as 1, so the flag 2 becomes 1.
    const uint8_t flags[4] = {0, 2, 0, 1};
    EXPECT_TRUE(edits::ApplyReportedBridges(scene, flags, ReportFor::StoredScene).Empty());
    EXPECT_EQ(scene.bridge, (Row<uint8_t, 4>{0, 1, 0, 1}));
}

TEST(ReportedRoles, BridgesTakeAtMostFourBytes)
{
    ParameterSet set;
    // Two bytes set only the first two bridges; the remaining two are 0.
    const uint8_t two[2] = {1, 1};
    edits::EditResult r = edits::ApplyReportedBridges(set, two, ReportFor::Live);
    EXPECT_EQ(set.bridge, (Row<uint8_t, 4>{1, 1, 0, 0}));
    EXPECT_TRUE(r.Changed(View::Bridge));
    // Of six bytes only the first four are taken, so the last two ones are ignored.
    const uint8_t many[6] = {0, 0, 1, 0, 1, 1};
    edits::ApplyReportedBridges(set, many, ReportFor::Live);
    EXPECT_EQ(set.bridge, (Row<uint8_t, 4>{0, 0, 1, 0}));
}

} // namespace
} // namespace kx
