// The propagation and limit rules of the edits, checked on the commands they
// return and the set they leave, without any window.
#include "control/edits/band_edits.h"
#include "control/edits/channel_edits.h"
#include "control/edits/crossover_edits.h"
#include "control/edits/reported_values.h"
#include "control/edits/set_commands.h"
#include "curve/response.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kx::edits {
namespace {

// A command as "NAME hex-bytes": failures show which command differs and how.
std::string Describe(const CommandData &c)
{
    // " (invalid)" goes before the bytes, so a command built from bad input differs from a good
    // one even when the bytes match.
    std::string s = c.name;
    s += c.valid ? "" : " (invalid)";
    for (uint8_t b : c.bytes()) {
        char hex[4];
        // The buffer holds " %02x": a space and two hex digits plus the terminator.
        std::snprintf(hex, sizeof hex, " %02x", b);
        s += hex;
    }
    return s;
}

// Keeps the order of the result's commands, so the tests check send order as well as content.
std::vector<std::string> Wire(const EditResult &r)
{
    std::vector<std::string> out;
    for (const CommandData &c : r.Commands())
        out.push_back(Describe(c));
    return out;
}

// The arguments run frequency, Q, gain. EqBand holds gain, Q, frequency, enable, so EqBand{3.0f,
// 2.0f, 1000, 1} is sent as Band(o, b, 1000, 2.0f, 3.0f).
std::string Band(int output, int band, int hz, float q, float gain)
{
    return Describe(cmd::DSP_EQ_CH(0, 0, uint8_t(output), uint8_t(band), uint16_t(hz), q, gain));
}

std::string Bypass(int output, uint8_t flag)
{
    return Describe(cmd::DSP_EQ_BYPASS(0, 0, uint8_t(output), uint8_t(output), {&flag, 1}));
}

// 0.0f - gainDb instead of -gainDb makes a 0 dB gain an attenuation of +0.0 rather than -0.0. The
// float bytes then match the command the edit builds.
std::string Trim(int output, float gainDb)
{
    const float attenuation = 0.0f - gainDb;
    return Describe(cmd::DSP_TRIM_CH(0, 0, uint8_t(output), uint8_t(output), {&attenuation, 1}, false));
}

// Built with the edit code's own FilterCommand, so the expectation follows whatever filter values
// the set holds at that moment.
std::string Filter(const ParameterSet &set, int output, bool highPass)
{
    return Describe(FilterCommand(set, output, highPass));
}

// Outputs 0, 1 and 6 synchronised; output 1 uses 11 bands; output 0 current.
ParameterSet GroupOfThree()
{
    ParameterSet set;
    for (int o : {0, 1, 6})
        set.syncFlags[size_t(o)] = 1;
    // ResetBands runs after eqSize is set, so output 1's bands are laid out for eleven.
    set.channels[1].eqSize = 11;
    (void)set.ResetBands(1);
    set.currOutChannel = 0;
    return set;
}

TEST(BandEdits, RowSliderAndCurveReachTheGroupAsTheirRulesSay)
{
    const EqBand value{3.0f, 2.0f, 1000, 1};
    struct Case {
        const char *name;
        BandEditFrom from;
        int band;
        std::vector<int> sentBeforeBypass;  // members whose band goes out before the bypass flags
        std::vector<int> stored;            // outputs whose band took the value
    } cases[] = {
        // A row or curve edit reaches every member, the current one and the other half included.
        {"row", BandEditFrom::Row, 5, {0, 1, 6}, {0, 1, 6}},
        {"curve", BandEditFrom::Curve, 5, {0, 1, 6}, {0, 1, 6}},
        // A slider reaches only the other members of the current output's half.
        {"slider", BandEditFrom::Slider, 5, {1}, {0, 1}},
        // Band 20 is beyond output 1's eleven bands: it has no such band.
        {"row, band 20", BandEditFrom::Row, 20, {0, 6}, {0, 6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set = GroupOfThree();
        const ParameterSet before = set;
        const EditResult r = EditBand(set, c.band, value, c.from);

        // The expected order is the members' band frames, then the bypass flag for all three, then
        // the current output's band last.
        std::vector<std::string> expected;
        for (int m : c.sentBeforeBypass)
            expected.push_back(Band(m, c.band, 1000, 2.0f, 3.0f));
        // The equaliser now plays: the current output's bypass goes off, and
        // every member takes the flag, whether it holds the band or not.
        for (int m : {0, 1, 6})
            expected.push_back(Bypass(m, 0));
        expected.push_back(Band(0, c.band, 1000, 2.0f, 3.0f));
        EXPECT_EQ(Wire(r), expected);

        // Every output is checked: those listed take the value and report Bands changed, and the
        // rest keep their band and report no change.
        for (int o = 0; o < kOutputCount; ++o) {
            const bool took = std::find(c.stored.begin(), c.stored.end(), o) != c.stored.end();
            const EqBand want = took ? value : before.Bands(o)[size_t(c.band)];
            EXPECT_EQ(set.Bands(o)[size_t(c.band)], want) << "output " << o;
            EXPECT_EQ(r.Changed(o, View::Bands), took) << "output " << o;
        }
    }
}

TEST(BandEdits, ThePartnerTakesTheBandAndIsSentLast)
{
    struct Case {
        const char *name;
        void (*pair)(ParameterSet &);
        int partner;
    } cases[] = {
        {"link partner", [](ParameterSet &s) { s.linkMode = 1, s.linkOutputs[2] = 5; }, 5},
        {"bridged pair", [](ParameterSet &s) { s.bridge[1] = 1; }, 3},
        {"link partner out of range counts as none",
         [](ParameterSet &s) { s.linkMode = 1, s.linkOutputs[2] = 9; }, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        set.currOutChannel = 2;
        c.pair(set);
        const EditResult r = EditBand(set, 4, EqBand{-2.5f, 1.5f, 200, 1}, BandEditFrom::Row);
        // The bypass flags for the current output and its partner go first. The current output's
        // band follows, and the partner's band is sent last.
        std::vector<std::string> expected{Bypass(2, 0)};
        if (c.partner >= 0)
            expected.push_back(Bypass(c.partner, 0));
        expected.push_back(Band(2, 4, 200, 1.5f, -2.5f));
        if (c.partner >= 0) {
            expected.push_back(Band(c.partner, 4, 200, 1.5f, -2.5f));
            EXPECT_EQ(set.Bands(c.partner)[4].eqGain, -2.5f);
        }
        EXPECT_EQ(Wire(r), expected);
    }
}

TEST(BandEdits, BypassFollowsTheBandsAndAnEditOnABypassedEqualiserStartsFlat)
{
    ParameterSet set;
    set.currOutChannel = 0;
    // Raising one band switches the equaliser in; flattening it again switches it out.
    EXPECT_EQ(Wire(EditBand(set, 3, {2.0f, 5.8f, 40, 1}, BandEditFrom::Slider)),
              (std::vector<std::string>{Bypass(0, 0), Band(0, 3, 40, 5.8f, 2.0f)}));
    // Back to 0 dB leaves no band raised, so bypass goes back on before the band frame.
    EXPECT_EQ(Wire(EditBand(set, 3, {0.0f, 5.8f, 40, 1}, BandEditFrom::Slider)),
              (std::vector<std::string>{Bypass(0, 1), Band(0, 3, 40, 5.8f, 0.0f)}));

    // Bypassed by the button with gains kept: a slider move clears every
    // other held gain first, then sends the band and switches bypass off.
    set.Bands(0)[7].eqGain = 4.0f;
    set.Bands(0)[9].eqGain = -3.0f;
    set.channels[0].bypass = 1;
    const int hz7 = set.Bands(0)[7].freq, hz9 = set.Bands(0)[9].freq;
    // Bands 7 and 9 are sent at 0 dB with their own frequencies before the bypass flag goes off,
    // so the equaliser does not come back with their old gains.
    EXPECT_EQ(Wire(EditBand(set, 3, {3.0f, 5.8f, 40, 1}, BandEditFrom::Slider)),
              (std::vector<std::string>{Band(0, 7, hz7, 5.8f, 0.0f), Band(0, 9, hz9, 5.8f, 0.0f), Bypass(0, 0),
                                        Band(0, 3, 40, 5.8f, 3.0f)}));
}

TEST(BandEdits, WhatChangesNothingSendsNothing)
{
    ParameterSet set;
    set.currOutChannel = 0;
    const EqBand stored = set.Bands(0)[5];
    // An edit equal to the stored band returns no commands.
    EXPECT_TRUE(EditBand(set, 5, stored, BandEditFrom::Row).Empty());
    EXPECT_TRUE(EditBand(set, 5, stored, BandEditFrom::Curve).Empty());

    // A switched-off band keeps its gain when its row or its point passes by at 0 dB.
    set.Bands(0)[5].eqGain = 6.0f;
    set.Bands(0)[5].enable = 0;
    set.channels[0].bypass = 0;
    EqBand shownFlat = set.Bands(0)[5];
    shownFlat.eqGain = 0.0f;
    EXPECT_TRUE(EditBand(set, 5, shownFlat, BandEditFrom::Row).Empty());
    EXPECT_TRUE(EditBand(set, 5, shownFlat, BandEditFrom::Curve).Empty());
    EXPECT_EQ(set.Bands(0)[5].eqGain, 6.0f);

    // Beyond the bands in use, or with no current output, nothing happens.
    set.channels[0].eqSize = 10;
    // With ten bands in use, band 12 is out of range. Output 8 is past the last output, 0 to 7, so
    // it counts as no current output.
    EXPECT_TRUE(EditBand(set, 12, {1.0f, 1.0f, 100, 1}, BandEditFrom::Slider).Empty());
    set.currOutChannel = 8;
    EXPECT_TRUE(EditBand(set, 1, {1.0f, 1.0f, 100, 1}, BandEditFrom::Slider).Empty());
}

TEST(BandEdits, EditedValuesAreHeldToTheModelsLimits)
{
    ParameterSet set;
    const int stored = set.Bands(0)[3].freq;
    struct Case {
        int freq;
        float q, gain;
        EqBand want;
    } cases[] = {
        {1200, 2.0f, 3.04f, {3.0f, 2.0f, 1200, 1}},     // gain on the 0.1 dB grid
        {25000, 12.0f, 20.0f, {12.0f, 9.0f, stored, 1}}, // out of range: stored frequency, top Q and gain
        {0, 0.0f, -40.0f, {-12.0f, 0.5f, stored, 1}},
        {500, NAN, NAN, {0.0f, 0.5f, 500, 1}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LimitEditedBand(set, 0, 3, c.freq, c.q, c.gain), c.want) << c.freq << " " << c.q << " " << c.gain;
}

TEST(BandEdits, ToggleKeepsTheGainAndTheButtonsFollowTheShownBands)
{
    ParameterSet set;
    set.currOutChannel = 0;
    set.bridge[0] = 1;  // output 1 is the partner
    (void)EditBand(set, 2, {5.0f, 5.8f, 25, 1}, BandEditFrom::Slider);
    EXPECT_TRUE(AnyBandShown(set, 0));

    // Switching a band off sends 0 dB to the output and its partner but keeps the stored 5 dB.
    // With no band shown, AskBypass offers Restore.
    EXPECT_EQ(Wire(ToggleBand(set, 2)),
              (std::vector<std::string>{Band(0, 2, 25, 5.8f, 0.0f), Band(1, 2, 25, 5.8f, 0.0f)}));
    EXPECT_EQ(set.Bands(0)[2].eqGain, 5.0f);
    EXPECT_FALSE(AnyBandShown(set, 0));
    EXPECT_EQ(AskBypass(set), BypassQuestion::Restore);

    EXPECT_EQ(Wire(ToggleBand(set, 2)),
              (std::vector<std::string>{Band(0, 2, 25, 5.8f, 5.0f), Band(1, 2, 25, 5.8f, 5.0f)}));
    EXPECT_EQ(AskBypass(set), BypassQuestion::Bypass);
    // Once bypassed, the shown gain is 0 dB even though 5 dB is stored.
    EXPECT_EQ(Wire(SetOutputBypass(set, BypassQuestion::Bypass)),
              (std::vector<std::string>{Bypass(0, 1), Bypass(1, 1)}));
    EXPECT_EQ(ShownBandGain(set, 0, 2), 0.0f);
}

TEST(BandEdits, ResetSendsTheGroupsBandsAndResetsCurrentThenPartner)
{
    ParameterSet set = GroupOfThree();
    set.linkMode = 1;
    set.linkOutputs[0] = 3;
    set.Bands(1)[0].eqGain = 4.0f;
    const EditResult r = ResetOutputEq(set);
    std::vector<std::string> expected;
    // Output 6 is in the other half and gets no frames. The expected frames are built after the
    // reset, so they carry the reset values. A single reset frame then names the current output 0
    // and its link partner 3.
    for (int i = 0; i < 11; ++i)  // output 1, the one other member in output 0's half
        expected.push_back(Describe(BandCommand(set, 1, i)));
    const uint8_t both[] = {0, 3};
    expected.push_back(Describe(cmd::DSP_EQ_RESET(0, 0, both)));
    EXPECT_EQ(Wire(r), expected);
    EXPECT_EQ(set.Bands(1)[0].eqGain, 0.0f);
}

TEST(ChannelEdits, GainMovesTheGroupThePartnerAndTheSubwooferPair)
{
    struct Case {
        const char *name;
        void (*setUp)(ParameterSet &);
        int output, tenths;
        std::vector<std::pair<int, float>> trims;  // in send order
    } cases[] = {
        {"group moves by the same amount",
         [](ParameterSet &s) { s.syncFlags[1] = s.syncFlags[3] = 1, s.channels[1].gain = -10.0f; }, 3, 20 * -1,
         {{3, -2.0f}, {1, -12.0f}}},
        {"partner moves by the same amount",
         [](ParameterSet &s) { s.bridge[2] = 1, s.channels[5].gain = -4.0f; }, 4, -30, {{4, -3.0f}, {5, -7.0f}}},
        {"a subwoofer gives the other its gain", [](ParameterSet &) {}, 6, -100, {{6, -10.0f}, {7, -10.0f}}},
        {"clamped to the output range", [](ParameterSet &) {}, 2, 50, {{2, 0.0f}}},
        {"the same gain propagates nothing", [](ParameterSet &s) { s.syncFlags[2] = s.syncFlags[3] = 1; }, 2, 0,
         {{2, 0.0f}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ParameterSet set;
        c.setUp(set);
        std::vector<std::string> expected;
        for (auto [o, db] : c.trims)
            expected.push_back(Trim(o, db));
        EXPECT_EQ(Wire(SetOutputGain(set, WireFormat{}, c.output, c.tenths, {})), expected);
        for (auto [o, db] : c.trims)
            EXPECT_FLOAT_EQ(set.channels[size_t(o)].gain, db) << "output " << o;
    }
}

TEST(ChannelEdits, TypedGainUnmutesAndJoiningTheGroupResendsWhatIsShown)
{
    ParameterSet set;
    set.channels[2].mute = 1;
    const uint8_t off = 0;
    // The unmute option adds the mute-off frame after the trim. The -3.3 dB is sent as a 3.3 dB
    // attenuation.
    EXPECT_EQ(Wire(SetOutputGain(set, WireFormat{}, 2, -33, {.unmute = true})),
              (std::vector<std::string>{Trim(2, -3.3f), Describe(cmd::DSP_MUTE_CH(0, 0, 2, 2, {&off, 1}))}));
    EXPECT_EQ(set.channels[2].mute, 0);

    // Joining sends the joiner's filters once per other member, the current
    // output's bypass to every member, then each member's gain as its edit shows it.
    set.syncFlags[4] = 1;
    set.currOutChannel = 4;
    set.channels[4].bypass = 0;
    const EditResult r = SetSynchronize(set, WireFormat{}, 2, true);
    // Output 2's low-pass goes before its high-pass, once for its one other member. Output 2's
    // stored -3.3 dB becomes the -3.0 dB that is sent.
    EXPECT_EQ(Wire(r), (std::vector<std::string>{Filter(set, 2, false), Filter(set, 2, true), Bypass(2, 0),
                                                 Bypass(4, 0), Trim(2, -3.0f), Trim(4, 0.0f)}));
    EXPECT_FLOAT_EQ(set.channels[2].gain, -3.0f);
}

TEST(ChannelEdits, DelayIsShowableInItsUnitAndMovesTheGroup)
{
    ParameterSet set;
    set.syncFlags[0] = set.syncFlags[1] = 1;
    set.channels[1].delay = 1.0f;
    (void)SetOutputDelay(set, 0, 100.0f * 15.0f / 519.0f + 0.01f, DelayUnit::Cm, true);
    EXPECT_FLOAT_EQ(set.channels[0].delay, 100.0f * 15.0f / 519.0f);
    EXPECT_FLOAT_EQ(set.channels[1].delay, QuantiseDelay(1.0f + set.channels[0].delay, DelayUnit::Cm));
    (void)SetOutputDelay(set, 0, 99.0f, DelayUnit::Ms, false);
    EXPECT_FLOAT_EQ(set.channels[0].delay, kMaxOutputDelay);
}

TEST(CrossoverEdits, FrequencyStaysOnItsSideAndReachesGroupAndPartner)
{
    ParameterSet set;
    set.currOutChannel = 0;
    set.syncFlags[0] = set.syncFlags[2] = 1;
    set.bridge[0] = 1;  // partner 1
    set.channels[0].crossover.lp.SetFrequency(3000);
    // 40000 Hz for the high-pass is above the 3000 Hz low-pass on the same output, so it stops at
    // 3000. That value reaches member 2 and bridged partner 1.
    const EditResult r = SetFilterFrequency(set, true, 40000);
    EXPECT_EQ(set.channels[0].crossover.hp.fs(), 3000);
    EXPECT_EQ(set.channels[1].crossover.hp.fs(), 3000);
    EXPECT_EQ(set.channels[2].crossover.hp.fs(), 3000);
    EXPECT_EQ(Wire(r), (std::vector<std::string>{Filter(set, 0, true), Filter(set, 2, true), Filter(set, 0, true),
                                                 Filter(set, 1, true)}));
    // Setting the slope or type an output already has returns no commands.
    EXPECT_TRUE(SetFilterSlope(set, false, set.channels[0].crossover.lp.slope()).Empty());
    EXPECT_TRUE(SetFilterType(set, false, set.channels[0].crossover.lp.type()).Empty());
}

TEST(ReportedValues, StrayNumbersNeverReachTheCurve)
{
    struct Case {
        int freq;
        float q, gain;
        bool kept;
    } cases[] = {{0, 0.0f, 3.0f, true}, {99999, 50.0f, 40.0f, true}, {1000, NAN, 0.0f, false},
                 {1000, 1.0f, INFINITY, false}};
    for (const Case &c : cases) {
        const std::optional<EqBand> b = ReportedBand(c.freq, c.q, c.gain);
        ASSERT_EQ(b.has_value(), c.kept) << c.freq;
        if (!b)
            continue;
        ParameterSet set;
        set.Bands(0)[0] = *b;
        // Each kept band is drawn, and every curve point must be finite.
        ASSERT_TRUE(UpdateOutputResponse(set, 0));
        for (double y : set.curveY[0])
            ASSERT_TRUE(std::isfinite(y)) << "reported " << c.freq << " Hz, Q " << c.q;
    }
    // Values below every limit come back as the minimum gain, Q and frequency, with the band
    // enabled.
    EXPECT_EQ(ReportedBand(0, 0.0f, -30.0f), (EqBand{kMinBandGain, kMinBandQ, kMinFrequency, 1}));
    EXPECT_EQ(ReportedGain(-80.0f), kMinOutputGain);
    EXPECT_FALSE(ReportedDelay(NAN).has_value());
    EXPECT_EQ(ReportedMainVolume(40), kMaxMainVolume);
}

} // namespace
} // namespace kx::edits
