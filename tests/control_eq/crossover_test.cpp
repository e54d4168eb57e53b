// Crossover edits of the current output through the main layout's controls.
#include "tests/control_eq/eq_fixture.h"

#include <QComboBox>
#include <QListView>

#include "curve/response.h"
#include "ui/control_ops.h"

namespace kx::test {
namespace {

using Crossover_ = EqFixture;

Sent Filter(int output, int filter, const CrossoverFilter &f)
{
    return Expect(cmd::DSP_FILTER(0, 0, uint8_t(output), uint8_t(filter), uint8_t(f.type()), uint16_t(f.fs()),
                                  uint8_t(f.slope())));
}

TEST_F(Crossover_, TypedCornerFrequencies)
{
    // Each row first sets the other filter, so the typed value is limited by it: "40000" into the
    // high-pass with the low-pass at 3000 stores 3000, and "1k5" stores 1500. "abc" ends at 20,
    // which is the value the high-pass already held.
    const struct { const char *edit, *typed; int lp, hp, expect; const char *shown; } cases[] = {
        {"hp_freq", "40000", 3000, 20, 3000, "3000Hz"},  // limited by the low-pass
        {"hp_freq", "1k5", 3000, 20, 1500, "1500Hz"},
        {"hp_freq", "abc", 3000, 20, 20, "20Hz"},
        {"lp_freq", "100", 20000, 400, 400, "400Hz"},    // limited by the high-pass
        {"lp_freq", "12k5", 20000, 400, 12500, "12500Hz"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        // Both filters are set again on every pass, because the previous row left its edited value
        // behind.
        Crossover &x = Live().channels[0].crossover;
        x.lp.SetFrequency(c.lp);
        x.hp.SetFrequency(c.hp);
        const bool hp = std::string(c.edit) == "hp_freq";
        SetText(Ctl(c.edit), c.typed);
        // The handler reads the text set just above; without SetText it would act on the box's old
        // contents.
        hp ? manager->SetHpFreqEdit() : manager->SetLpFreqEdit();
        EXPECT_EQ((hp ? x.hp : x.lp).fs(), c.expect);
        EXPECT_EQ(TextOf(c.edit), c.shown);
        // Exactly one command per edit, carrying the stored (possibly clamped) frequency.
        EXPECT_EQ(Drain(), (std::vector<Sent>{Filter(0, hp ? 2 : 1, hp ? x.hp : x.lp)}));
    }
}

// From 1000 one step up gives 1026 and one step down gives 957. With the low-pass at 1010 the step
// up stops at 1010 instead of 1026.
TEST_F(Crossover_, ArrowKeysStepLogarithmicallyUpToTheOtherFilter)
{
    Crossover &x = Live().channels[0].crossover;
    x.hp.SetFrequency(1000);
    manager->SetHpFreqUp(true);
    EXPECT_EQ(x.hp.fs(), 1026);
    x.hp.SetFrequency(1000);
    manager->SetHpFreqUp(false);
    EXPECT_EQ(x.hp.fs(), 957);
    x.lp.SetFrequency(1010);
    x.hp.SetFrequency(1000);
    manager->SetHpFreqUp(true);
    EXPECT_EQ(x.hp.fs(), 1010);
    EXPECT_EQ(TextOf("hp_freq"), "1010Hz");
    // Discards the steps' commands so the check below sees only what the top-of-range step sends.
    Drain();
    x.lp.SetFrequency(20000);
    manager->SetLpFreqUp(true);  // already at the top: nothing
    EXPECT_TRUE(Drain().empty());
}

// The stored Butterworth slope 3 is shown first by SetFreqDivider, then list index 2 switches the
// high-pass to Linkwitz-Riley.
TEST_F(Crossover_, LinkwitzRileyHidesOddSlopesAndRoundsAStoredOneUp)
{
    Crossover &x = Live().channels[0].crossover;
    x.hp.SetFrequency(100);
    x.hp.SetType(CROSSOVER_BUTTERWORTH);
    x.hp.SetSlope(3);
    manager->SetFreqDivider();
    SetCurSel(Ctl("hp_type"), 2);
    manager->SetHpType();

    auto *view = qobject_cast<QListView *>(qobject_cast<QComboBox *>(Ctl("hp_slop"))->view());
    ASSERT_NE(view, nullptr);
    // Rows 1, 3, 5 and 7 must be hidden; rows 0, 2, 4, 6 and 8 stay visible.
    for (int i = 0; i <= 8; ++i)
        EXPECT_EQ(view->isRowHidden(i), i % 2 == 1 && i < 8) << i;
    EXPECT_EQ(x.hp.type(), CROSSOVER_LINKWITZ_RILEY);
    // The stored slope stays 3; only the drawn response is rounded up, as the comparison below
    // checks.
    EXPECT_EQ(x.hp.slope(), 3);
    EXPECT_EQ(Drain(), (std::vector<Sent>{Filter(0, 2, x.hp)}));

    // A copy set to slope 4 gives the response the live curve must already equal.
    ParameterSet fourth = Live();
    fourth.channels[0].crossover.hp.SetSlope(4);
    ASSERT_TRUE(UpdateOutputResponse(fourth, 0));
    EXPECT_EQ(Live().curveY[0], fourth.curveY[0]);

    // Back to Butterworth: the odd slopes return.
    SetCurSel(Ctl("hp_type"), 1);
    manager->SetHpType();
    EXPECT_FALSE(view->isRowHidden(3));
}

// Outputs 0 and 2 form the synchronise group and output 1 is the partner, so a slope edit on
// output 0 reaches 0, 1 and 2 but not 3.
TEST_F(Crossover_, EditsReachTheSynchroniseGroupAndThePartner)
{
    Live().syncFlags[0] = Live().syncFlags[2] = 1;
    Live().bridge[0] = 1;  // output 1 is the partner
    SetCurSel(Ctl("lp_slop"), 4);
    manager->SetLpSlope();
    for (int o : {0, 1, 2})
        EXPECT_EQ(Live().channels[size_t(o)].crossover.lp.slope(), 4) << o;
    EXPECT_EQ(Live().channels[3].crossover.lp.slope(), 0);
    const CrossoverFilter &lp = Live().channels[0].crossover.lp;
    // The group pass sends outputs 0 and 2, then the partner pass sends 0 again and then 1; output
    // 0 appears twice.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Filter(0, 1, lp), Filter(2, 1, lp), Filter(0, 1, lp), Filter(1, 1, lp)}));

    // Re-selecting the stored slope changes nothing, so no command goes out.
    SetCurSel(Ctl("lp_slop"), 4);  // the same slope again: nothing
    manager->SetLpSlope();
    EXPECT_TRUE(Drain().empty());
}

} // namespace
} // namespace kx::test
