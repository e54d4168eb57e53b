// Copying one output onto another, link on and off, and the lock: what the
// set holds afterwards and the commands, frame by frame.
#include "control/edits/link_edits.h"

#include <gtest/gtest.h>

#include "tests/control_edits/edit_frames.h"

namespace kx {
namespace {

using edits::LinkCopy;
using edits::View;
using test::Lines;

// The wire format is built with true, as in the role tests.
const edits::WireFormat kWire{true};

CommandData Trim(int c, float gain)
{
    // Trim commands carry attenuation, the negated gain: a gain of -6.5 goes out as 6.5.
    const float attenuation = 0.0f - gain;
    return cmd::DSP_TRIM_CH(0, 0, uint8_t(c), uint8_t(c), {&attenuation, 1}, true);
}
CommandData Delay(int c, float ms) { return cmd::DSP_DELAY_CH(0, 0, uint8_t(c), uint8_t(c), {&ms, 1}); }
CommandData Lock(uint8_t on) { return cmd::DSP_CH_LOCK(0, on); }
// With no pairs given this builds the link command with an empty pair list, as link off and an
// unpaired link send.
CommandData Link(uint8_t on, std::initializer_list<ChannelPair> pairs = {})
{
    return cmd::DSP_CH_LINK(0, on, std::span<const ChannelPair>(pairs.begin(), pairs.size()));
}

// Output 0 tuned in every way the copy looks at (and some it must not).
void TuneOutput0(ParameterSet &set)
{
    OutputChannel &ch = set.channels[0];
    set.bands[0][3] = EqBand{4.5f, 2.0f, 1234, 1};
    // The band's last field is 0 while gain and Q stay set, so the copy has to carry a
    // switched-off band as it stands.
    set.bands[0][7] = EqBand{-3.0f, 1.2f, 400, 0};  // switched off, gain kept
    set.bands[0][30] = EqBand{2.0f, 8.0f, 18000, 1};
    ch.crossover.hp.SetFrequency(80);
    ch.crossover.hp.SetType(CROSSOVER_LINKWITZ_RILEY);
    ch.crossover.hp.SetSlope(3);
    ch.crossover.lp.SetFrequency(5000);
    ch.crossover.lp.SetSlope(2);
    ch.bypass = 0;
    ch.gain = -6.5f;
    ch.delay = 2.0f;
    // Mute and phase, like gain and delay, are values the copy must leave on the target.
    ch.mute = 1;
    ch.phase = 1;
    OutputChannel &other = set.channels[1];
    // Output 1's own gain and delay; both must survive the copy and the link.
    other.gain = -10.0f;
    other.delay = 1.0f;
}

TEST(CopyOutputSettings, TakesBandsFiltersAndBypassOnly)
{
    ParameterSet set;
    TuneOutput0(set);
    // Only the target's first 11 bands are copied; its band 30 keeps its own value.
    set.channels[1].eqSize = 11;  // the target uses fewer bands
    const EqBand untouched = set.bands[1][30];
    // The band-pass type is not copied, so the target keeps the one it had.
    const int32_t bpType = set.channels[1].crossover.bpType;
    const edits::EditResult r = edits::CopyOutputSettings(set, 0, 1);

    // A copy only changes the set; it sends nothing to the amplifier.
    EXPECT_TRUE(r.Commands().empty());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(set.bands[1][size_t(i)], set.bands[0][size_t(i)]) << i;
    EXPECT_EQ(set.bands[1][30], untouched);
    const Crossover &x = set.channels[1].crossover;
    EXPECT_EQ(x.hp, set.channels[0].crossover.hp);
    EXPECT_EQ(x.lp, set.channels[0].crossover.lp);
    EXPECT_EQ(x.bpType, bpType);
    EXPECT_EQ(set.channels[1].bypass, 0);
    EXPECT_FLOAT_EQ(set.channels[1].gain, -10.0f);
    EXPECT_FLOAT_EQ(set.channels[1].delay, 1.0f);
    EXPECT_EQ(set.channels[1].mute, 0);
    EXPECT_EQ(set.channels[1].phase, 0);
    EXPECT_TRUE(r.Changed(1, View::Bands) && r.Changed(1, View::Crossover) && r.Changed(1, View::Bypass));
    EXPECT_FALSE(r.Changed(0, View::Bands));

    // Copying onto the same output, or onto output 8 (past outputs 0 to 7), is no edit.
    EXPECT_TRUE(edits::CopyOutputSettings(set, 2, 2).Empty());
    EXPECT_TRUE(edits::CopyOutputSettings(set, 2, 8).Empty());
}

TEST(LinkOn, LeftToRightCopiesOutput0OntoOutput1AndSendsOnePair)
{
    ParameterSet set;
    // With these roles only outputs 0 and 1 form a pair; the result below leaves outputs 2 to 7 at
    // -1.
    set.outputs = {6, 12, 19, 20, 24, 0, 0, 0};
    TuneOutput0(set);
    const edits::EditResult r = edits::LinkOn(set, kWire, LinkCopy::LeftToRight, DelayUnit::Ms);

    // Order: lock on, the trim of the output copied from, the partner's trim at its own level, one
    // delay command carrying output 0's 2 ms, then the link with the pair written as (from, to).
    EXPECT_EQ(Lines(r), Lines({Lock(1), Trim(0, -6.5f), Trim(1, -10.0f), Delay(0, 2.0f), Link(1, {{0, 1}})}));
    EXPECT_EQ(set.linkMode, 1);
    EXPECT_EQ(set.lockMode, 1);
    // Each linked output holds the index of its partner; -1 marks an output with none.
    EXPECT_EQ(set.linkOutputs, (PerOutput{1, 0, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(set.bands[1], set.bands[0]);
    EXPECT_EQ(set.channels[1].crossover.hp, set.channels[0].crossover.hp);
    EXPECT_EQ(set.channels[1].crossover.lp, set.channels[0].crossover.lp);
    EXPECT_EQ(set.channels[1].bypass, 0);
    EXPECT_FLOAT_EQ(set.channels[1].gain, -10.0f);  // the partner keeps its own level
    EXPECT_EQ(set.channels[1].mute, 0);
    EXPECT_TRUE(r.Changed(View::LinkLock));
    EXPECT_TRUE(r.Changed(View::Selection));
}

TEST(LinkOn, RightToLeftCopiesTheOtherWay)
{
    ParameterSet set;
    set.outputs = {6, 12, 19, 20, 24, 0, 0, 0};
    TuneOutput0(set);
    // Output 1's untouched bands, which right-to-left must carry onto output 0.
    const auto right = set.bands[1];
    const edits::EditResult r = edits::LinkOn(set, kWire, LinkCopy::RightToLeft, DelayUnit::Ms);

    // Copying from output 1 puts its trim first and writes the pair as (1, 0).
    EXPECT_EQ(Lines(r), Lines({Lock(1), Trim(1, -10.0f), Trim(0, -6.5f), Delay(0, 2.0f), Link(1, {{1, 0}})}));
    EXPECT_EQ(set.bands[0], right);
    // Output 0 takes output 1's untuned bypass of 1 and its high-pass frequency of 20.
    EXPECT_EQ(set.channels[0].bypass, 1);
    EXPECT_EQ(set.channels[0].crossover.hp.fs(), 20);
}

TEST(LinkOn, DefaultRolesPairEveryMirror)
{
    struct Case {
        LinkCopy copy;
        std::vector<ChannelPair> pairs;
    };
    // The default roles pair outputs 0 and 1, 2 and 3, 6 and 7, and leave 4 and 5 unpaired.
    for (const Case &c : {Case{LinkCopy::LeftToRight, {{0, 1}, {2, 3}, {6, 7}}},
                          Case{LinkCopy::RightToLeft, {{1, 0}, {3, 2}, {7, 6}}}}) {
        ParameterSet set;
        // The current output is 4, an unpaired one; the pairs come from the roles, not from the
        // selection.
        set.currOutChannel = 4;
        const edits::EditResult r = edits::LinkOn(set, kWire, c.copy, DelayUnit::Ms);
        ASSERT_FALSE(r.Commands().empty());
        // With three pairs that is 1 + 6 + 1 + 1 = 9 commands.
        EXPECT_EQ(test::Line(r.Commands().back()), test::Line(cmd::DSP_CH_LINK(0, 1, c.pairs)));
        // Lock, two trims per pair (the subwoofers' equal gains move nothing more), the delay, the link.
        EXPECT_EQ(r.Commands().size(), 1u + 2u * c.pairs.size() + 1u + 1u);
    }
}

TEST(LinkOn, NothingToCopyStillLinks)
{
    ParameterSet set;
    // Roles 19, 20 and 24 form no pair, so only the lock, a 0 ms delay and a link with no pairs
    // are sent.
    set.outputs = {19, 20, 0, 0, 0, 0, 24, 0};
    const edits::EditResult r = edits::LinkOn(set, kWire, LinkCopy::LeftToRight, DelayUnit::Ms);
    EXPECT_EQ(Lines(r), Lines({Lock(1), Delay(0, 0.0f), Link(1)}));
}

// One link or lock step: the flags before it, the edit run returning its lines, the lines expected
// and the flags after it.
struct StateCase {
    const char *what;
    int linkMode, lockMode;
    std::vector<std::string> (*run)(ParameterSet &);
    std::vector<std::string> expected;
    int linkAfter, lockAfter;
};

// Link off sends the lock before the link, while an unlock from a linked set sends the link before
// the lock.
const StateCase kStateCases[] = {
    {"link off also unlocks", 1, 1, [](ParameterSet &s) { return Lines(edits::LinkOff(s)); },
     Lines({Lock(0), Link(0)}), 0, 0},
    {"refused while unlinked: the link is said off, the lock stays", 0, 1,
     [](ParameterSet &s) { return Lines(edits::RefuseLink(s)); }, Lines({Link(0)}), 0, 1},
    {"refused while linked ends link and lock", 1, 1, [](ParameterSet &s) { return Lines(edits::RefuseLink(s)); },
     Lines({Lock(0), Link(0)}), 0, 0},
    {"lock on", 0, 0, [](ParameterSet &s) { return Lines(edits::SetOutputLock(s, true)); }, Lines({Lock(1)}), 0, 1},
    {"unlock while only locked", 0, 1, [](ParameterSet &s) { return Lines(edits::SetOutputLock(s, false)); },
     Lines({Lock(0)}), 0, 0},
    {"unlock while linked sends link off once, then the lock", 1, 1,
     [](ParameterSet &s) { return Lines(edits::SetOutputLock(s, false)); }, Lines({Link(0), Lock(0)}), 0, 0},
    {"unlock declined: the lock stays and is said again", 1, 1,
     [](ParameterSet &s) { return Lines(edits::SetOutputLock(s, true)); }, Lines({Lock(1)}), 1, 1},
    {"lock declined while unlocked", 0, 0, [](ParameterSet &s) { return Lines(edits::SetOutputLock(s, false)); },
     Lines({Lock(0)}), 0, 0},
};

TEST(LinkAndLock, StatesAndCommands)
{
    for (const StateCase &c : kStateCases) {
        ParameterSet set;
        set.linkMode = c.linkMode;
        set.lockMode = c.lockMode;
        // Linked cases start from all three default pairs, so the clearing checked below is
        // visible.
        if (c.linkMode)
            set.linkOutputs = {1, 0, 3, 2, -1, -1, 7, 6};
        EXPECT_EQ(c.run(set), c.expected) << c.what;
        EXPECT_EQ(set.linkMode, c.linkAfter) << c.what;
        EXPECT_EQ(set.lockMode, c.lockAfter) << c.what;
        // Whenever the link ends, every partner entry is back to -1.
        if (c.linkAfter == 0) {
            EXPECT_EQ(set.linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1})) << c.what;
        }
    }
}

} // namespace
} // namespace kx
