// The output channel controls through the main window's real widgets, with
// the frames the simulated amplifier received.
#include "tests/connection/panel_fixture.h"

#include "control/text_color.h"
#include "link/reply_records.h"
#include "link/window_messages.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

// Expected hex of a one-output trim frame, whose value is the attenuation: the gain's magnitude. A
// gain of -20 dB is therefore Trim(c, 20.0f).
std::string Trim(uint8_t c, float attenuation)
{
    return ReportHex(cmd::DSP_TRIM_CH(0, 0, c, c, std::span<const float>(&attenuation, 1), true));
}
// Each helper sends one value through a one-element span over its argument, so the frame covers
// output c alone (first and last output both c).
std::string MuteCh(uint8_t c, uint8_t on) { return ReportHex(cmd::DSP_MUTE_CH(0, 0, c, c, std::span<const uint8_t>(&on, 1))); }
std::string PhaseCh(uint8_t c, uint8_t on) { return ReportHex(cmd::DSP_PHASE_CH(0, 0, c, c, std::span<const uint8_t>(&on, 1))); }
std::string EqBypass(uint8_t c, uint8_t on) { return ReportHex(cmd::DSP_EQ_BYPASS(0, 0, c, c, std::span<const uint8_t>(&on, 1))); }
std::string Delay(uint8_t c, float ms) { return ReportHex(cmd::DSP_DELAY_CH(0, 0, c, c, std::span<const float>(&ms, 1))); }

// Each test starts from a connected panel with its sent list cleared, so every count it checks
// covers only frames its own actions caused.
class Channels : public ::testing::Test {
protected:
    // The ASSERT ends the test at once if the simulated amplifier cannot be reached, and ClearSent
    // drops the frames sent while connecting.
    void SetUp() override { ASSERT_TRUE(p.Connect()); p.ClearSent(); }

    // n is the number of frames the test expects. Received(0).empty() is how a test checks that an
    // action sent nothing.
    std::vector<std::string> Received(size_t n) { return p.TakeSent(n); }

    // A reference into the live set, so it reads the value after each edit. The index is not
    // checked.
    const OutputChannel &Ch(int c) { return p.eq->Live().channels[size_t(c)]; }

    Panel p;
};

// The volume frame carries 6 minus the dB value: +6 gives 0, -60 gives 66, -59 gives 65 and 0
// gives 6.
TEST_F(Channels, MainVolumeEditClampsShowsAndUnmutes)
{
    p.Click("main_mute");
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_MUTE(1))});
    EXPECT_EQ(p.eq->Live().mainVolumeMute, 1);

    // 10 dB is above the +6 dB top, so the edit shows and sends +6. A typed volume also sends the
    // unmute and clears the mute button.
    p.Type("edit_main_volume", "10");
    EXPECT_EQ(p.eq->Live().mainVolume, 6);
    EXPECT_EQ(p.TextOf("edit_main_volume"), "6dB");
    EXPECT_EQ(Received(2), (std::vector<std::string>{ReportHex(cmd::DSP_VOLUME(0)), ReportHex(cmd::DSP_MUTE(0))}));
    EXPECT_FALSE(IsSelected(p.W("main_mute")));
    EXPECT_EQ(p.eq->Live().mainVolumeMute, 0);

    p.Key("edit_main_volume", Qt::Key_Up);  // already at +6: nothing moves, nothing is sent
    EXPECT_TRUE(Received(0).empty());

    // The "off" text reads as -60 dB, the slider's minimum. The unmute frame goes out again even
    // though mute is already 0.
    p.Type("edit_main_volume", Tr("${off}"));
    EXPECT_EQ(p.eq->Live().mainVolume, -60);
    EXPECT_EQ(p.TextOf("edit_main_volume"), Tr("${off}"));
    EXPECT_EQ(Value(p.W("slider_main_volume")), -60);
    EXPECT_EQ(Received(2), (std::vector<std::string>{ReportHex(cmd::DSP_VOLUME(66)), ReportHex(cmd::DSP_MUTE(0))}));

    // One arrow step is 1 dB.
    p.Key("edit_main_volume", Qt::Key_Up);
    EXPECT_EQ(p.TextOf("edit_main_volume"), "-59dB");
    EXPECT_EQ(Received(2).front(), ReportHex(cmd::DSP_VOLUME(65)));

    p.Type("edit_main_volume", "loud");  // no number reads as 0 dB
    EXPECT_EQ(p.eq->Live().mainVolume, 0);
    EXPECT_EQ(Received(2).front(), ReportHex(cmd::DSP_VOLUME(6)));
}

TEST_F(Channels, DelayInCentimetresAndInches)
{
    // Item 1 shows the delay in centimetres.
    p.PickItem("comb_ch_unit", 1);
    // 600 cm is beyond the 15 ms top. The delay clamps to 15 ms, which this unit shows as 519 cm.
    // The slider counts microseconds, so it reads 15000.
    p.Type("edit_ch_delay_0", "600");
    EXPECT_FLOAT_EQ(Ch(0).delay, 15.0f);
    EXPECT_EQ(p.TextOf("edit_ch_delay_0"), "519 cm");
    EXPECT_EQ(Value(p.W("slider_ch_delay_0")), 15000);
    EXPECT_EQ(Received(1), std::vector<std::string>{Delay(0, 15.0f)});

    // 100 cm converts back as 100 × 15 / 519 ≈ 2.89 ms. That value is stored and sent unrounded,
    // while the edit still shows 100 cm.
    p.Type("edit_ch_delay_0", "100");
    EXPECT_FLOAT_EQ(Ch(0).delay, 100.0f * 15.0f / 519.0f);
    EXPECT_EQ(p.TextOf("edit_ch_delay_0"), "100 cm");
    EXPECT_EQ(Received(1), std::vector<std::string>{Delay(0, 100.0f * 15.0f / 519.0f)});

    // Item 2 shows inches: 100 cm / 2.54 ≈ 39.37, shown as 39.
    p.PickItem("comb_ch_unit", 2);
    EXPECT_EQ(p.TextOf("edit_ch_delay_0"), "39 in");
    // The speaker box is named by the role that output 0 plays, not by the output number. It shows
    // the number without a unit.
    const int role = p.eq->Live().outputs[0];
    EXPECT_EQ(p.TextOf(QString("spk_delay_%1").arg(role)), "39");  // the speaker picture follows
    EXPECT_TRUE(Received(0).empty());  // a unit is only a way of showing
}

TEST_F(Channels, DelayArrowsAndSpeakerPicture)
{
    // From 0 ms one arrow step adds 0.021 ms. The millisecond edit shows three decimals.
    p.Key("edit_ch_delay_2", Qt::Key_Up);
    EXPECT_FLOAT_EQ(Ch(2).delay, 0.021f);
    EXPECT_EQ(p.TextOf("edit_ch_delay_2"), "0.021 ms");
    EXPECT_EQ(Received(1), std::vector<std::string>{Delay(2, 0.021f)});

    // Position 1 is played by no output: its arrows do nothing.
    p.Key("spk_delay_1", Qt::Key_Up);
    EXPECT_TRUE(Received(0).empty());

    // The speaker box for output 2's role is visible, while the box for position 1, which no
    // output plays, is hidden.
    const int role = p.eq->Live().outputs[2];
    const QString box = QString("spk_delay_%1").arg(role);
    EXPECT_TRUE(p.W(box)->isVisibleTo(p.wnd.get()));
    EXPECT_FALSE(p.W("spk_delay_1")->isVisibleTo(p.wnd.get()));
    p.Key(box, Qt::Key_Up);
    EXPECT_FLOAT_EQ(Ch(2).delay, 0.042f);
    EXPECT_EQ(p.TextOf(box), "0.042");
    EXPECT_EQ(Received(1), std::vector<std::string>{Delay(2, 0.042f)});

    // Typing into the speaker box goes through the same clamp and send as the channel edit, and
    // the channel edit shows the result.
    p.Type(box, "20");  // clamped to 15 ms
    EXPECT_FLOAT_EQ(Ch(2).delay, 15.0f);
    EXPECT_EQ(p.TextOf("edit_ch_delay_2"), "15.000 ms");
    EXPECT_EQ(Received(1), std::vector<std::string>{Delay(2, 15.0f)});
}

TEST_F(Channels, GainReachesTheSynchroniseGroup)
{
    // Outputs 1 and 3 start at -20 dB and -10 dB, so a later step in the group shows up as an
    // offset.
    p.Type("edit_ch_volume_1", "-20");
    p.Type("edit_ch_volume_3", "-10");
    p.Click("ch_synchronize_1");
    // The frames from the edits and the first join are taken and not checked.
    Received(2);
    // Joining an existing member: the newcomer's filters once per other
    // member, every member takes the current output's EQ bypass, and every
    // member's shown gain goes out again.
    const Crossover &x = Ch(3).crossover;
    const uint8_t bypass = Ch(1).bypass;
    const std::vector<std::string> join{
        ReportHex(cmd::DSP_FILTER(0, 0, 3, kLowPassFilter, uint8_t(x.lp.type()), uint16_t(x.lp.fs()),
                                  uint8_t(x.lp.slope()))),
        ReportHex(cmd::DSP_FILTER(0, 0, 3, kHighPassFilter, uint8_t(x.hp.type()), uint16_t(x.hp.fs()),
                                  uint8_t(x.hp.slope()))),
        EqBypass(1, bypass), EqBypass(3, bypass), Trim(1, 20.0f), Trim(3, 10.0f)};
    p.Click("ch_synchronize_3");
    // While outputs are synchronised the link button is disabled. It is enabled again only after
    // both leave at the end of the test.
    EXPECT_FALSE(p.W("btn_link_output")->isEnabled());
    EXPECT_EQ(Received(6), join);

    // -10 to -8 is a +2 dB step, so output 1 goes from -20 to -18. Only the typed output gets an
    // unmute frame, and the member gets its trim after it.
    p.Type("edit_ch_volume_3", "-8");
    EXPECT_FLOAT_EQ(Ch(3).gain, -8.0f);
    EXPECT_FLOAT_EQ(Ch(1).gain, -18.0f);
    EXPECT_EQ(p.TextOf("edit_ch_volume_1"), "-18.0dB");
    EXPECT_EQ(Received(3), (std::vector<std::string>{Trim(3, 8.0f), MuteCh(3, 0), Trim(1, 18.0f)}));

    // Arrow steps move the group too.
    p.Key("edit_ch_volume_3", Qt::Key_Down);
    EXPECT_FLOAT_EQ(Ch(3).gain, -8.5f);
    EXPECT_FLOAT_EQ(Ch(1).gain, -18.5f);
    EXPECT_EQ(Received(2), (std::vector<std::string>{Trim(3, 8.5f), Trim(1, 18.5f)}));

    p.Click("ch_synchronize_1");
    p.Click("ch_synchronize_3");
    EXPECT_TRUE(p.W("btn_link_output")->isEnabled());
}

TEST_F(Channels, SubwooferPairTakesTheSameGainAndOffShowsAsText)
{
    // The checks rely on the default layout giving outputs 6 and 7 the subwoofer roles 22 and 23.
    ASSERT_EQ(p.eq->Live().outputs[6], 22);
    ASSERT_EQ(p.eq->Live().outputs[7], 23);
    // Output 7 takes the same -10 dB. Frames go out as trim and unmute for 6, then the trim for 7.
    p.Type("edit_ch_volume_6", "-10");
    EXPECT_FLOAT_EQ(Ch(7).gain, -10.0f);
    EXPECT_EQ(Received(3), (std::vector<std::string>{Trim(6, 10.0f), MuteCh(6, 0), Trim(7, 10.0f)}));

    // -60 dB, the bottom of the gain range, shows as the "off" text but is still sent as a 60 dB
    // trim.
    p.Type("edit_ch_volume_4", "-60");
    EXPECT_EQ(p.TextOf("edit_ch_volume_4"), Tr("${off}"));
    EXPECT_EQ(Received(2).front(), Trim(4, 60.0f));

    p.Type("edit_ch_volume_4", "-75");  // clamped by the slider
    EXPECT_FLOAT_EQ(Ch(4).gain, -60.0f);
    // 3 dB is above the 0 dB top, which shows with one decimal.
    p.Type("edit_ch_volume_4", "3");
    EXPECT_FLOAT_EQ(Ch(4).gain, 0.0f);
    EXPECT_EQ(p.TextOf("edit_ch_volume_4"), "0.0dB");
}

TEST_F(Channels, GainEditUnmutesAndBridgedPairMirrorsMuteAndPhase)
{
    // The bridged pair is set in the live set directly, without a click.
    p.eq->Live().bridge[1] = 1;  // outputs 2 and 3
    // A mute click on either output of the pair mutes both. The clicked output's frame goes first,
    // then the partner's.
    p.Click("ch_mute_2");
    EXPECT_TRUE(IsSelected(p.W("ch_mute_3")));
    EXPECT_EQ(Ch(3).mute, 1);
    EXPECT_EQ(Received(2), (std::vector<std::string>{MuteCh(2, 1), MuteCh(3, 1)}));

    // The phase click is on output 3, so output 3's frame goes first here.
    p.Click("ch_phase_3");
    EXPECT_EQ(p.TextOf("ch_phase_2"), "${reverse phase}");
    EXPECT_EQ(Received(2), (std::vector<std::string>{PhaseCh(3, 1), PhaseCh(2, 1)}));

    // The bridged neighbour is the partner: a gain change reaches it; the unmute does not.
    p.Type("edit_ch_volume_2", "-3");
    EXPECT_FALSE(IsSelected(p.W("ch_mute_2")));
    EXPECT_TRUE(IsSelected(p.W("ch_mute_3")));
    EXPECT_FLOAT_EQ(Ch(3).gain, -3.0f);
    EXPECT_EQ(Received(3), (std::vector<std::string>{Trim(2, 3.0f), MuteCh(2, 0), Trim(3, 3.0f)}));
}

TEST_F(Channels, AGainTypedFarOutOfRangeEndsAtTheSliderEnds)
{
    // Numbers no int holds once read, and no number at all.
    const struct { const char *text; float gain; } cases[] = {{"1e300", 0.0f}, {"-1e300", -60.0f}, {"nan", 0.0f}};
    // Each case first sets -10 dB, so every case starts away from the end it should land on and a
    // skipped update would fail.
    for (const auto &c : cases) {
        p.Type("edit_ch_volume_1", "-10");
        p.Type("edit_ch_volume_1", c.text);
        EXPECT_FLOAT_EQ(Ch(1).gain, c.gain) << c.text;
    }
}

TEST_F(Channels, AccEditClampsToItsSliderAndShowsOffAtTheMinimum)
{
    // 45 is inside the slider's range and goes out unchanged.
    p.Type("edit_acc", "45");
    EXPECT_EQ(p.eq->Live().acc, 45);
    EXPECT_EQ(p.TextOf("edit_acc"), "45");
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::Set_Acc(45))});

    // The maximum is read from the slider, so the check follows whatever range the slider has.
    p.Type("edit_acc", "999");
    EXPECT_EQ(p.eq->Live().acc, Value(p.W("slider_acc")));
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::Set_Acc(Value(p.W("slider_acc"))))});

    // "off" reads as 0, the minimum, and is shown back as the "off" text.
    p.Type("edit_acc", Tr("${off}"));
    EXPECT_EQ(p.eq->Live().acc, 0);
    EXPECT_EQ(p.TextOf("edit_acc"), Tr("${off}"));
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::Set_Acc(0))});

    p.Key("edit_acc", Qt::Key_Down);  // already at the minimum
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(Channels, DelayChangeMovesThePartnerAndTheGroupByTheSameAmount)
{
    // Output 1 starts at 1 ms and output 4 at 4 ms, so a move on output 0 shows as the same offset
    // on each.
    p.Type("edit_ch_delay_1", "1");
    p.Type("edit_ch_delay_4", "4");
    p.eq->Live().bridge[0] = 1;  // outputs 0 and 1
    p.Click("ch_synchronize_0");
    p.Click("ch_synchronize_4");
    // The frames from the setup delays and the two joins are taken and not checked.
    Received(6);

    // Output 0 moves from 0 to 2 ms, a +2 ms step. Output 4 goes from 4 to 6 and the bridged
    // partner 1 goes from 1 to 3. Frames go out for the edited output, then the group, then the
    // partner.
    p.Type("edit_ch_delay_0", "2");
    EXPECT_FLOAT_EQ(Ch(0).delay, 2.0f);
    EXPECT_FLOAT_EQ(Ch(4).delay, 6.0f);
    EXPECT_FLOAT_EQ(Ch(1).delay, 3.0f);
    EXPECT_EQ(p.TextOf("edit_ch_delay_1"), "3.000 ms");
    EXPECT_EQ(Received(3), (std::vector<std::string>{Delay(0, 2.0f), Delay(4, 6.0f), Delay(1, 3.0f)}));

    // A further +12 ms would take output 4 to 18 ms and output 1 to 15 ms. Both hold at the 15 ms
    // top.
    p.Type("edit_ch_delay_0", "14");  // the others stop at 15 ms
    EXPECT_FLOAT_EQ(Ch(4).delay, 15.0f);
    EXPECT_FLOAT_EQ(Ch(1).delay, 15.0f);
}

TEST_F(Channels, OnOffButtons)
{
    // Each switch starts on. Switching it off deselects it, shows its off text in opaque red
    // (0xFFFF0000) and sends one frame.
    const struct { const char *button, *offText; std::string command; } cases[] = {
        {"btn_amp_onoff", "${amp_off}", ReportHex(cmd::DSP_AMP_MUTE(1))},
        {"btn_rem_out1_onoff", "${rem_out1_off}", ReportHex(cmd::DSP_REM_OUT(0, 1))},
        {"btn_rem_out2_onoff", "${rem_out2_off}", ReportHex(cmd::DSP_REM_OUT(0, 0))},
        {"btn_2ohm_spk", "${btn_4ohm_spk}", ReportHex(cmd::DSP_SPK_OHM(0))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(IsSelected(p.W(c.button)));
        p.Click(c.button);
        EXPECT_FALSE(IsSelected(p.W(c.button)));
        EXPECT_EQ(p.TextOf(c.button), c.offText);
        EXPECT_EQ(TextColor(p.W(c.button)), 0xFFFF0000u);
        EXPECT_EQ(Received(1), std::vector<std::string>{c.command});
    }
    // Switching the amplifier back on restores the on text in opaque white and sends mute 0.
    p.Click("btn_amp_onoff");
    EXPECT_EQ(p.TextOf("btn_amp_onoff"), "${amp_on}");
    EXPECT_EQ(TextColor(p.W("btn_amp_onoff")), 0xFFFFFFFFu);
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_AMP_MUTE(0))});
    EXPECT_EQ(p.eq->Live().ampOn, 1);
}

TEST_F(Channels, CurrentOutputSelectsItsPartnerBordersAndSpeakers)
{
    p.eq->Live().bridge[2] = 1;  // outputs 4 and 5
    // Clicking either output of a bridged pair makes it current and selects both enable buttons.
    // Only the clicked output shows its top border.
    p.Click("ch_enable_5");
    EXPECT_EQ(p.eq->Live().currOutChannel, 5);
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(IsSelected(p.W(QString("ch_enable_%1").arg(c))), c == 4 || c == 5);
        EXPECT_EQ(p.W(QString("ch_border_top_%1").arg(c))->isVisibleTo(p.wnd.get()), c == 5);
    }
    // The name label counts from one, so output 5 is CH6.
    EXPECT_EQ(p.TextOf("label_channel_name"), "CH6");
    const int role5 = p.eq->Live().outputs[5], role4 = p.eq->Live().outputs[4];
    // Speakers 1 to 24 are checked, and only the roles of the current output and its partner are
    // selected.
    for (int s = 1; s <= 24; ++s)
        EXPECT_EQ(IsSelected(p.W(QString("speaker_%1").arg(s))), s == role5 || s == role4) << s;

    // A speaker position selects the outputs that play it.
    const int role1 = p.eq->Live().outputs[1];
    p.Click(QString("speaker_%1").arg(role1));
    EXPECT_EQ(p.eq->Live().currOutChannel, 1);
}

// Gain, delay and equaliser edits all reach the partner this names.
TEST(OutputPartner, LinkPartnerInLinkModeElseTheBridgedPair)
{
    // linked is the partner stored for output 2. bridged sets the flag pairing outputs 2 and 3.
    // partner is the result PartnerOf should give, with -1 for none.
    struct Case {
        int linkMode, linked;
        bool bridged;
        int partner;
    } const cases[] = {
        {1, 4, false, 4},
        {1, 4, true, 4},    // the link partner wins over the bridge
        {1, -1, true, 3},   // linked without a partner: the bridged pair
        {1, 9, true, -1},   // a partner out of range is none
        {0, 4, true, 3},    // link mode off: the stored partner does not count
        {0, 4, false, -1},
    };
    EqualizerManager eq{LinkOptions{}};
    // Every case rewrites all three fields it uses, so no case depends on the one before.
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.linkMode << " " << k.linked << " " << k.bridged);
        ParameterSet &set = eq.Live();
        set.linkMode = k.linkMode;
        set.linkOutputs[2] = k.linked;
        set.bridge[1] = k.bridged ? 1 : 0;  // outputs 2 and 3
        EXPECT_EQ(eq.PartnerOf(2), k.partner);
    }
}

TEST(OnOffSwitches, ALayoutWithoutTheButtonKeepsTheSwitchOn)
{
    EqualizerManager eq{LinkOptions{}};  // no window bound: no button exists
    ParameterSet &set = eq.Live();
    // Every switch starts at 0, so a 1 afterwards can only come from the setters.
    set.ampOn = set.remote1On = set.remote2On = set.impedance = 0;
    eq.SetAmpOn(false, false);
    eq.SetRemOut1OnOffButton(false, false);
    eq.SetRemOut2OnOffButton(false, false);
    eq.SetSpkOhmButton(false, false);
    EXPECT_EQ(set.ampOn, 1);
    EXPECT_EQ(set.remote1On, 1);
    EXPECT_EQ(set.remote2On, 1);
    EXPECT_EQ(set.impedance, 1);
}

TEST_F(Channels, ReadBackOfAStoredSceneLeavesTheWindow)
{
    // ReadBack hands a reply to the panel as the amplifier's answer with this id. value carries
    // replies that have no record.
    auto post = [&](uint32_t id, std::unique_ptr<MessageRecord> rec, intptr_t value = 0) {
        p.ReadBack(id, std::move(rec), value);
    };
    auto trim = std::make_unique<ChannelFloatReply>();
    trim->scene = 3;
    trim->channel = 2;
    trim->value = -12.5f;
    // A reply for stored scene 3 changes only that scene's set. The live gain and its edit stay at
    // 0 dB.
    post(8, std::move(trim));
    EXPECT_FLOAT_EQ(p.eq->SceneSet(3)->channels[2].gain, -12.5f);
    EXPECT_FLOAT_EQ(Ch(2).gain, 0.0f);
    EXPECT_EQ(p.TextOf("edit_ch_volume_2"), "0.0dB");

    auto mute = std::make_unique<ChannelValueReply>();
    mute->scene = 0;
    mute->channel = 9;  // no such output
    mute->value = 1;
    // A reply for an output that does not exist. No check follows, but the test carries on, so
    // handling it must not end the test.
    post(9, std::move(mute));

    post(63, nullptr, 1);  // amplifier off: shown, not sent
    EXPECT_EQ(p.TextOf("btn_amp_onoff"), "${amp_off}");
    EXPECT_FALSE(IsSelected(p.W("btn_amp_onoff")));
    // None of the three replies sent a frame to the amplifier.
    EXPECT_TRUE(Received(0).empty());
}

} // namespace
} // namespace kx
