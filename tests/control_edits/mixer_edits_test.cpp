// Rules of the input mixer's edits: crossing levels and switches with the
// bridged partner, the typed numbers, the second source and its tags.
#include "control/edits/mixer_edits.h"

#include "tests/control_edits/edit_frames.h"

#include <gtest/gtest.h>

namespace kx::edits {
namespace {

using test::Lines;

// Every crossing in these tests belongs to source 2.
constexpr int kBt = 2;

// A level command for one crossing, naming the same output as first and last output.
CommandData Level(int row, int output, uint8_t level)
{
    return cmd::DSP_INPUT_MIX_CH_TRIM(0, kBt, uint8_t(row), uint8_t(output), uint8_t(output), {&level, 1});
}

TEST(MixerEdits, ALevelIsClampedStoredSentAndSwitchesTheCrossingInLine)
{
    const struct Case {
        const char *name;
        bool on;
        int32_t stored;
        bool bridged;
        int32_t value;
        bool onAfter;
        int32_t levelAfter;
        bool clamped, switched;
        std::vector<CommandData> sent;
        bool partnerOn;
        int32_t partnerLevel;
    } cases[] = {
        {"20dB on a crossing that is on", true, 50, false, 114, true, 100, true, false, {Level(1, 1, 100)}, false, 77},
        {"-200 switches it off", true, 100, false, -106, false, 0, true, true,
         {Level(1, 1, 0), Level(1, 1, 0)}, false, 77},
        {"-94dB on one that is off stays off", false, 70, false, 0, false, 0, false, false, {Level(1, 1, 0)}, false, 77},
        {"-10dB switches it on, the bridged output follows", false, 0, true, 84, true, 84, false, true,
         {Level(1, 1, 84), Level(1, 1, 84), Level(1, 0, 84), Level(1, 0, 84)}, true, 84},
        {"-94dB on a bridged one switches both off", true, 30, true, 0, false, 0, false, true,
         {Level(1, 1, 0), Level(1, 1, 0), Level(1, 0, 0), Level(1, 0, 0)}, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        set.inputs[kBt][1] = c.on ? 0b10 : 0;
        // Row 0 of output 0 is set so the test can show that only the row-1 bit of the partner
        // changes.
        set.inputs[kBt][0] = 0b01;  // row 0 of the partner is not touched
        set.inputMixVolume[kBt][1][1] = c.stored;
        // The partner's stored 77 is kept unless the bridge makes it follow.
        set.inputMixVolume[kBt][1][0] = 77;
        set.bridge[0] = c.bridged;
        // A crossing is given as source, row, output.
        const CrossingLevelResult r = SetCrossingLevel(set, {kBt, 1, 1}, c.value);
        std::vector<std::string> expected;
        for (const CommandData &command : c.sent)
            expected.push_back(test::Line(command));
        EXPECT_EQ(Lines(r.edit), expected);
        EXPECT_EQ(r.value, c.levelAfter);
        EXPECT_EQ(r.clamped, c.clamped);
        EXPECT_EQ(r.switched, c.switched);
        EXPECT_EQ(set.inputs[kBt][1], c.onAfter ? 0b10 : 0);
        EXPECT_EQ(set.inputMixVolume[kBt][1][1], c.levelAfter);
        EXPECT_EQ(set.inputs[kBt][0], 0b01 | (c.partnerOn ? 0b10 : 0));
        EXPECT_EQ(set.inputMixVolume[kBt][1][0], c.partnerLevel);
        // The routing view is marked in every case, even when nothing was switched.
        EXPECT_TRUE(r.edit.Changed(View::Routing));
    }
}

TEST(MixerEdits, SwitchingWakesASilentCrossingAndOffSendsZero)
{
    ParameterSet set;
    set.inputs[kBt][5] = 0;
    set.inputMixVolume[kBt][0][5] = 0;
    // A silent crossing switched on sets row 0's bit for output 5 and is raised to 100.
    EXPECT_EQ(Lines(SwitchCrossing(set, {kBt, 0, 5}, true)), Lines({Level(0, 5, 100)}));
    EXPECT_EQ(set.inputs[kBt][5], 0b1);
    EXPECT_EQ(ShownCrossingLevel(set, {kBt, 0, 5}), 100);

    set.inputMixVolume[kBt][0][5] = 40;  // a level of its own is kept
    EXPECT_EQ(Lines(SwitchCrossing(set, {kBt, 0, 5}, true)), Lines({Level(0, 5, 40)}));

    // Switching off clears the bit, stores 0 and sends a zero level.
    EXPECT_EQ(Lines(SwitchCrossing(set, {kBt, 0, 5}, false)), Lines({Level(0, 5, 0)}));
    EXPECT_EQ(set.inputs[kBt][5], 0);
    EXPECT_EQ(set.inputMixVolume[kBt][0][5], 0);

    // Off shows -94 dB whatever is stored; nothing outside the tables is touched.
    set.inputMixVolume[kBt][0][5] = 80;
    // An off crossing shows 0, the -94 dB floor, even with 80 stored.
    EXPECT_EQ(ShownCrossingLevel(set, {kBt, 0, 5}), 0);
    // Row kInputRows, source 9 and output 8 each give an empty edit.
    EXPECT_TRUE(SwitchCrossing(set, {kBt, kInputRows, 5}, true).Empty());
    EXPECT_TRUE(SetCrossingLevel(set, {9, 0, 0}, 50).edit.Empty());
    EXPECT_TRUE(SwitchCrossing(set, {kBt, 0, 8}, true).Empty());
}

TEST(MixerEdits, TypedNumbersReadTheirLeadingInteger)
{
    const struct {
        const char *text;
        int32_t level, gain;
    } cases[] = {
        {"-10dB", 84, -10}, {"6", 100, 6},       {"  -3", 91, -3},   {"+5dB", 99, 5},  {" +20dB", 114, 16},
        {"dB", 94, 0},      {"", 94, 0},          {"-3.7", 91, -3},  {"-200", -106, -32},
        {"99999999999", 1'000'094, 16},           {"-99999999999", -999'906, -32},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(CrossingValueFromText(c.text), c.level) << c.text;
        EXPECT_EQ(CrossMixGainFromText(c.text), c.gain) << c.text;
    }
    // Shown text is the level minus 94, with a dB suffix.
    EXPECT_EQ(CrossingLevelText(0), "-94dB");
    EXPECT_EQ(CrossingLevelText(100), "6dB");
}

TEST(MixerEdits, SecondSourceSendsPartnerAndGainTogether)
{
    ParameterSet set;
    EXPECT_EQ(set.csmViceSource[kBt][1], kNoCrossMixSource);
    // The byte sent for the gain is the gain plus 32: the default gain of 0 goes out as 32.
    EXPECT_EQ(Lines(SetCrossMixPartner(set, kBt, 1, 7, 1)),
              Lines({cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 7, 1, 32)}));
    // A gain of 40 is held to 16 and sent as 48; -40 is held to -32 and sent as 0.
    EXPECT_EQ(Lines(SetCrossMixGain(set, kBt, 1, 40)), Lines({cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 7, 1, 48)}));
    EXPECT_EQ(set.csmViceGain[kBt][1], 16);
    EXPECT_EQ(Lines(SetCrossMixGain(set, kBt, 1, -40)), Lines({cmd::DSP_CROSS_SOURCE_MIX(0, kBt, 1, 7, 1, 0)}));
    const uint8_t inverted = 1;
    EXPECT_EQ(Lines(SetInputRowPhase(set, kBt, 1, true)), Lines({cmd::INPUT_CH_PHASE(0, kBt, 1, 1, {&inverted, 1})}));
    EXPECT_EQ(set.inMixPhase[kBt][1], 1);

    const struct {
        int tag, source, channel;
    } tags[] = {{201, 2, 1}, {900, 9, 0}, {3412, 9, 12}, {5, 0, 5}, {-1, kNoCrossMixSource, 0}};
    for (const auto &t : tags) {
        const CrossMixPartner p = DecodeCrossMixTag(t.tag);
        EXPECT_EQ(p.source, t.source) << t.tag;
        EXPECT_EQ(p.channel, t.channel) << t.tag;
    }
    // The tag text is four digits: two for the source, two for the channel.
    EXPECT_EQ(CrossMixTag(2, 1), "0201");
    EXPECT_EQ(CrossMixTag(9, 0), "0900");

    // Sources 4 and 5 are the only ones without a second source.
    for (int s = 0; s < kSourceCount; ++s)
        EXPECT_EQ(SourceHasCrossMix(s), s != 4 && s != 5) << s;
}

} // namespace
} // namespace kx::edits
