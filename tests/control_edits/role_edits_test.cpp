// A role picked for one output, the reset of every output, and a bridge
// applied again by the reset.
#include "control/edits/role_edits.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "control/edits/bridge_edits.h"
#include "model/speaker_roles.h"
#include "tests/control_edits/edit_frames.h"

namespace kx {
namespace {

using edits::View;
using test::Line;
using test::Lines;

const edits::WireFormat kWire{true};
// One option per bridge pair; all four allow the reset to bridge again.
constexpr std::array<bool, kBridgePairs> kAllOptions = {true, true, true, true};

CommandData Trim(int c, float gain)
{
    const float attenuation = 0.0f - gain;
    return cmd::DSP_TRIM_CH(0, 0, uint8_t(c), uint8_t(c), {&attenuation, 1}, true);
}
CommandData Role(int c, uint8_t role) { return cmd::DSP_CH_TYPE(0, 0, uint8_t(c), uint8_t(c), {&role, 1}); }
// Filter lines are built from the set after the edit, so they follow the crossover the edit put
// in.
CommandData Filter(const ParameterSet &set, int c, bool highPass)
{
    const CrossoverFilter &f = highPass ? set.channels[size_t(c)].crossover.hp : set.channels[size_t(c)].crossover.lp;
    return cmd::DSP_FILTER(0, 0, uint8_t(c), highPass ? kHighPassFilter : kLowPassFilter, uint8_t(f.type()),
                           uint16_t(f.fs()), uint8_t(f.slope()));
}

TEST(SetOutputValue, TakesTheRoleAndItsCrossoverKeepsTheBands)
{
    ParameterSet set;
    set.bands[2][5].eqGain = 3.0f;
    set.channels[2].gain = -4.0f;
    const auto bands = set.bands[2];
    // Output 2 is given role 3.
    const edits::EditResult r = edits::SetOutputValue(set, kWire, 2, 3);

    EXPECT_EQ(set.outputs[2], 3);
    // The crossover is reset to the role's default while the bands and gain stay.
    EXPECT_EQ(set.channels[2].crossover, DefaultCrossover(3));
    EXPECT_EQ(set.bands[2], bands);
    // The edited output becomes the current output.
    EXPECT_EQ(set.currOutChannel, 2);
    // A role that is no subwoofer moves no gain and sends none.
    EXPECT_EQ(Lines(r), Lines({Role(2, 3), Filter(set, 2, true), Filter(set, 2, false)}));
    EXPECT_TRUE(r.Changed(2, View::Role));
    EXPECT_TRUE(r.Changed(View::Selection));
}

TEST(SetOutputValue, SubwooferRoleGivesTheOtherSideItsGain)
{
    struct Case {
        int output;
        int32_t role;
        std::vector<int> following;  // outputs that take the gain, in order
    };
    // Roles 22 and 23 take each other's gain: output 5 set to 22 gives output 7 (role 23) its
    // gain, output 6 set to 23 gives it to output 3 (role 22), while role 24 sends no trim at all.
    for (const Case &c : {Case{5, 22, {7}}, Case{6, 23, {3}}, Case{4, 24, {}}}) {
        ParameterSet set;
        set.outputs = {0, 0, 0, 22, 0, 0, 22, 23};
        for (int o = 0; o < kOutputCount; ++o)
            set.channels[size_t(o)].gain = -1.0f - float(o);
        const float gain = set.channels[size_t(c.output)].gain;
        const edits::EditResult r = edits::SetOutputValue(set, kWire, c.output, c.role);
        std::vector<std::string> expected =
            Lines({Role(c.output, uint8_t(c.role)), Filter(set, c.output, true), Filter(set, c.output, false)});
        // A role other than 24 sends its own trim first, then one per output that follows.
        if (c.role != 24)
            expected.push_back(Line(Trim(c.output, gain)));
        for (int o : c.following) {
            EXPECT_FLOAT_EQ(set.channels[size_t(o)].gain, gain) << c.role;
            expected.push_back(Line(Trim(o, gain)));
        }
        EXPECT_EQ(Lines(r), expected) << c.role;
    }
}

TEST(SetOutputValue, UnknownRoleOrOutputIsNoEdit)
{
    ParameterSet set;
    // Output 8 and role 25 are out of range; neither changes the set.
    EXPECT_TRUE(edits::SetOutputValue(set, kWire, 8, 3).Empty());
    EXPECT_TRUE(edits::SetOutputValue(set, kWire, 0, 25).Empty());
    EXPECT_EQ(set, ParameterSet());
}

TEST(ResetOutputs, EmptiedSendsRoleZeroEverywhereAndEndsLinkAndLock)
{
    ParameterSet set;
    set.linkMode = 1;
    set.lockMode = 1;
    set.linkOutputs = {1, 0, 3, 2, -1, -1, 7, 6};
    set.bands[4][9].eqGain = -2.5f;
    set.channels[4].delay = 3.0f;
    set.channels[3].gain = -12.0f;
    set.currOutChannel = 5;
    const ParameterSet before = set;
    // ResetRoles::Empty gives every output role 0.
    const edits::EditResult r = edits::ResetOutputs(set, kWire, edits::ResetRoles::Empty, DelayUnit::Ms, kAllOptions);

    std::vector<std::string> expected;
    for (int c = 0; c < kOutputCount; ++c) {
        EXPECT_EQ(set.outputs[size_t(c)], 0);
        EXPECT_EQ(set.channels[size_t(c)].crossover, DefaultCrossover(0));
        // Per output in order: role 0, then its high-pass and low-pass filters.
        for (const CommandData &cmd : {Role(c, 0), Filter(set, c, true), Filter(set, c, false)})
            expected.push_back(Line(cmd));
    }
    // After the 24 per-output commands come lock off and link off.
    expected.push_back(Line(cmd::DSP_CH_LOCK(0, 0)));
    expected.push_back(Line(cmd::DSP_CH_LINK(0, 0, {})));
    // One trim for outputs 0 to 7 carries each attenuation, the negated gain: output 3 at -12
    // gives 12.
    const std::array<float, 8> attenuation = {0, 0, 0, 12, 0, 0, 0, 0};
    expected.push_back(Line(cmd::DSP_TRIM_CH(0, 0, 0, 7, attenuation, true)));
    const uint8_t noBridges[4] = {0, 0, 0, 0};
    // The bridge flags close the list, all off here.
    expected.push_back(Line(cmd::DSP_OUPUT_BRIDGE(0, 0, noBridges)));
    EXPECT_EQ(Lines(r), expected);

    EXPECT_EQ(set.linkMode, 0);
    EXPECT_EQ(set.lockMode, 0);
    EXPECT_EQ(set.linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1}));
    // The current output goes back to 0, while bands, delay and gain stay.
    EXPECT_EQ(set.currOutChannel, 0);
    EXPECT_EQ(set.bands, before.bands);
    EXPECT_FLOAT_EQ(set.channels[4].delay, 3.0f);
    EXPECT_FLOAT_EQ(set.channels[3].gain, -12.0f);
    EXPECT_TRUE(r.Changed(View::LinkLock));
    for (int c = 0; c < kOutputCount; ++c)
        EXPECT_TRUE(r.Changed(c, View::Role)) << c;
}

TEST(ResetOutputs, DefaultRolesPairTheSubwoofersOnTheLeftOnesGain)
{
    ParameterSet set;
    // Outputs 6 and 7 hold roles 9 and 17 before the reset.
    set.outputs = {1, 2, 3, 4, 5, 0, 9, 17};  // output 7 was no subwoofer before
    set.channels[6].gain = -3.0f;
    // After the reset output 7 takes output 6's -3, so output 7's own -10 is lost.
    set.channels[7].gain = -10.0f;
    const edits::EditResult r =
        edits::ResetOutputs(set, kWire, edits::ResetRoles::Default, DelayUnit::Ms, kAllOptions);

    EXPECT_EQ(set.outputs, kDefaultRoles);
    for (int c = 0; c < kOutputCount; ++c)
        EXPECT_EQ(set.channels[size_t(c)].crossover, DefaultCrossover(kDefaultRoles[size_t(c)])) << c;
    EXPECT_FLOAT_EQ(set.channels[6].gain, -3.0f);
    EXPECT_FLOAT_EQ(set.channels[7].gain, -3.0f);
    EXPECT_TRUE(r.Changed(7, View::Gain));
    const std::array<float, 8> attenuation = {0, 0, 0, 0, 0, 0, 3, 3};
    // The only trim command is the one for all eight outputs.
    int trims = 0;
    for (const CommandData &c : r.Commands())
        trims += c.subcmd == dsp::TRIM_CH;
    EXPECT_EQ(trims, 1);
    // Index 26 is eight outputs times three commands plus two commands ahead of the trim.
    EXPECT_EQ(Lines(r)[size_t(8 * 3 + 2)], Line(cmd::DSP_TRIM_CH(0, 0, 0, 7, attenuation, true)));
}

// Output 2 tuned; pair 1 (outputs 2, 3) bridged.
ParameterSet BridgedPair1()
{
    ParameterSet set;
    // Bridge flag 1 ties outputs 2 and 3.
    set.bridge = {0, 1, 0, 0};
    OutputChannel &a = set.channels[2];
    set.bands[2][4] = EqBand{5.0f, 3.0f, 500, 1};
    set.bands[2][6] = EqBand{-4.0f, 2.0f, 800, 0};  // switched off
    a.bypass = 0;
    a.gain = -7.5f;
    a.delay = 4.2f;
    a.mute = 1;
    a.phase = 1;
    // On source 5, output 2 is fed by rows 1 and 3, with a level and an inverted phase set on row
    // 3.
    set.inputs[5][2] = 0b1010;
    set.inputMixVolume[5][3][2] = 40;
    set.crossPhase[5][3][2] = 1;
    // Output 3's own gain, replaced when the bridge is applied again and kept when it is not.
    set.channels[3].gain = -1.0f;
    return set;
}

TEST(ResetOutputs, AppliesEveryBridgeAgain)
{
    ParameterSet set = BridgedPair1();
    const edits::EditResult r =
        edits::ResetOutputs(set, kWire, edits::ResetRoles::Default, DelayUnit::Ms, kAllOptions);

    const OutputChannel &a = set.channels[2], &b = set.channels[3];
    EXPECT_EQ(set.outputs[3], set.outputs[2]);  // the twin plays the same role
    EXPECT_EQ(set.bands[3], set.bands[2]);
    EXPECT_EQ(b.crossover, a.crossover);
    EXPECT_EQ(b.bypass, 0);
    EXPECT_FLOAT_EQ(b.gain, -7.5f);
    EXPECT_FLOAT_EQ(b.delay, 4.2f);
    EXPECT_EQ(b.mute, 1);
    EXPECT_EQ(b.phase, 1);
    EXPECT_EQ(set.inputs[5][3], 0b1010);
    EXPECT_EQ(set.inputMixVolume[5][3][3], 40);
    EXPECT_EQ(set.crossPhase[5][3][3], 1);
    EXPECT_EQ(set.currOutChannel, 0);  // the bridge does not move the current output
    EXPECT_TRUE(r.Changed(View::Routing));

    const std::vector<std::string> lines = Lines(r);
    auto count = [&](uint8_t id) {
        int n = 0;
        for (const CommandData &c : r.Commands())
            n += c.subcmd == id;
        return n;
    };
    // The band copy sends 31 band commands.
    EXPECT_EQ(count(dsp::EQ_CH), 31);
    EXPECT_EQ(count(dsp::INPUT_MIX_CH_TRIM), 36);
    // The copied routing reaches the amplifier for every source, not only the one in use.
    EXPECT_EQ(count(dsp::MIX_CH), kSourceCount);
    const uint16_t mask = 0b1010;
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(cmd::DSP_MIX_CH(0, 5, 3, 3, {&mask, 1}, 4))), lines.end());
    const uint8_t level = 40;
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(cmd::DSP_INPUT_MIX_CH_TRIM(0, 5, 3, 3, 3, {&level, 1}))),
              lines.end());
    // A switched-off band goes out flat, as output 2 plays it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(cmd::DSP_EQ_CH(0, 0, 3, 6, 800, 2.0f, 0.0f))), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(cmd::DSP_EQ_CH(0, 0, 3, 4, 500, 3.0f, 5.0f))), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), Line(Trim(3, -7.5f))), lines.end());
    const uint8_t flags[4] = {0, 1, 0, 0};
    // The bridge flags are the last command, with pair 1 still on.
    EXPECT_EQ(lines.back(), Line(cmd::DSP_OUPUT_BRIDGE(0, 0, flags)));
}

TEST(ResetOutputs, APairWithoutItsOptionIsUnbridged)
{
    ParameterSet set = BridgedPair1();
    // The option for pair 1 is false, so that pair is unbridged and output 3 keeps its own -1.
    const edits::EditResult r = edits::ResetOutputs(set, kWire, edits::ResetRoles::Default, DelayUnit::Ms,
                                                    {true, false, true, true});
    EXPECT_EQ(set.bridge[1], 0);
    EXPECT_FLOAT_EQ(set.channels[3].gain, -1.0f);
    const uint8_t flags[4] = {0, 0, 0, 0};
    EXPECT_EQ(Lines(r).back(), Line(cmd::DSP_OUPUT_BRIDGE(0, 0, flags)));
}

TEST(SetOutputBridge, OffChangesOnlyTheFlag)
{
    ParameterSet set = BridgedPair1();
    const ParameterSet before = set;
    // Unbridging pair 1 only clears the flag: no command, and setting it back restores the earlier
    // set.
    const edits::EditResult r = edits::SetOutputBridge(set, kWire, 1, false, DelayUnit::Ms, true);
    EXPECT_TRUE(r.Commands().empty());
    EXPECT_EQ(set.bridge[1], 0);
    set.bridge[1] = 1;
    EXPECT_EQ(set, before);
    // Pair 4 is past the four pairs, so it is no edit.
    EXPECT_TRUE(edits::SetOutputBridge(set, kWire, 4, true, DelayUnit::Ms, true).Empty());
}

} // namespace
} // namespace kx
