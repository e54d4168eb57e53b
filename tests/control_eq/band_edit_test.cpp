// Band edits through the main layout's band rows, and what reaches the amplifier.
#include "tests/control_eq/eq_fixture.h"

#include "model/band_frequencies.h"
#include "ui/control_ops.h"

namespace kx::test {
namespace {

using BandEdit = EqFixture;

// The EQ command expected for one band of one output at scene 0.
Sent Band(int output, int band, int hz, float q, float gain)
{
    return Expect(cmd::DSP_EQ_CH(0, 0, uint8_t(output), uint8_t(band), uint16_t(hz), q, gain));
}

// A bypass command with one flag, where the output number is both the first and last output of the
// range.
Sent Bypass(int output, uint8_t flag)
{
    return Expect(cmd::DSP_EQ_BYPASS(0, 0, uint8_t(output), uint8_t(output), std::span<const uint8_t>(&flag, 1)));
}

TEST_F(BandEdit, TypedValuesAreReadCheckedAndRewritten)
{
    // "1k2" is read as 1200 Hz and the field is rewritten in plain digits.
    SetText(Ctl("eq_freq_", 3), "1k2");
    manager->SetChEqEdit(3);
    EXPECT_EQ(Live().Bands(0)[3].freq, 1200);
    EXPECT_EQ(TextOf("eq_freq_3"), "1200");
    // The gain is still 0, so the bypass state does not change and only the band goes out.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Band(0, 3, 1200, kFactoryBandQ, 0)}));

    // 25000 Hz is rejected: the field shows the old value again and nothing is sent.
    SetText(Ctl("eq_freq_", 3), "25000");  // out of range: the old frequency stays
    manager->SetChEqEdit(3);
    EXPECT_EQ(TextOf("eq_freq_3"), "1200");
    EXPECT_TRUE(Drain().empty());

    // Q 12 is clamped to 9.00 and gain 20 to 12.0. A nonzero gain first clears the bypass, so
    // Bypass(0, 0) goes out before the band.
    SetText(Ctl("eq_q_", 3), "12");
    SetText(Ctl("eq_gain_", 3), "20");  // beyond the slider's +12 dB
    manager->SetChEqEdit(3);
    EXPECT_EQ(TextOf("eq_q_3"), "9.00");
    EXPECT_EQ(TextOf("eq_gain_3"), "12.0");
    EXPECT_FLOAT_EQ(Live().Bands(0)[3].eqGain, 12.0f);
    EXPECT_EQ(Drain(), (std::vector<Sent>{Bypass(0, 0), Band(0, 3, 1200, 9.0f, 12.0f)}));

    // Indices outside the bands 0 to 30 are ignored without sending anything.
    manager->SetChEqEdit(31);  // no such band
    manager->SetChEqEdit(-1);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(BandEdit, ArrowKeysStep)
{
    // From 1000 Hz, one step up gives 1026 and one step down gives 957; the two steps are not the
    // same size.
    Live().Bands(0)[5].freq = 1000;
    manager->SetEqFreqUp(5, true);
    EXPECT_EQ(Live().Bands(0)[5].freq, 1026);
    Live().Bands(0)[5].freq = 1000;
    manager->SetEqFreqUp(5, false);
    EXPECT_EQ(Live().Bands(0)[5].freq, 957);
    Drain();
    // Band 30 already sits at the 20000 Hz top, so stepping up sends nothing.
    manager->SetEqFreqUp(30, true);  // 20000 Hz: nothing
    EXPECT_TRUE(Drain().empty());

    // 8.98 steps up to 9.00, which is where typed Q values are also clamped.
    Live().Bands(0)[5].eqFactor = 8.98f;
    manager->SetEqQUp(5, true);
    EXPECT_EQ(TextOf("eq_q_5"), "9.00");
    // The gain steps down by 0.1 dB from 0, and the stored value follows the shown one.
    manager->SetEqGainUp(5, false);
    EXPECT_EQ(TextOf("eq_gain_5"), "-0.1");
    EXPECT_FLOAT_EQ(Live().Bands(0)[5].eqGain, -0.1f);
}

TEST_F(BandEdit, BypassFollowsTheLastBandToZeroAndBack)
{
    // The fixture starts with output 0's equaliser bypassed and flat.
    ASSERT_EQ(Live().channels[0].bypass, 1);
    SetValue(Ctl("eq_slider_", 4), 30);
    manager->SetEqSlider(4);
    EXPECT_EQ(TextOf("eq_gain_4"), "3.0");
    EXPECT_TRUE(IsSelected(Ctl("pt_enable_", 4)));
    EXPECT_EQ(TextOf("btn_bypass"), "${bypass_eq}");
    const int hz = Live().Bands(0)[4].freq;
    // Raising a band from flat clears the bypass before the band command goes out.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Bypass(0, 0), Band(0, 4, hz, kFactoryBandQ, 3.0f)}));

    SetValue(Ctl("eq_slider_", 4), 0);
    manager->SetEqSlider(4);
    EXPECT_EQ(Live().channels[0].bypass, 1);
    EXPECT_EQ(TextOf("btn_bypass"), "${restore_eq}");
    // When the last nonzero band returns to 0, the equaliser is bypassed again, and the button
    // then offers restore.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Bypass(0, 1), Band(0, 4, hz, kFactoryBandQ, 0.0f)}));
}

TEST_F(BandEdit, SelectingAnOutputShowsWhatItsBypassButtonOffers)
{
    // An active equaliser with one band playing selects that band's enable mark and offers bypass.
    Live().channels[2].bypass = 0;
    Live().Bands(2)[3].eqGain = -3.0f;  // one band playing: bypass is offered
    manager->SetCurChannelChange(2);
    EXPECT_TRUE(IsSelected(Ctl("pt_enable_", 3)));
    EXPECT_EQ(TextOf("btn_bypass"), "${bypass_eq}");

    Live().channels[4].bypass = 1;
    // A bypassed equaliser shows its bands flat and unselected even though a stored gain is
    // nonzero.
    Live().Bands(4)[3].eqGain = -3.0f;  // bypassed: shown flat, restore is offered
    manager->SetCurChannelChange(4);
    EXPECT_FALSE(IsSelected(Ctl("pt_enable_", 3)));
    EXPECT_EQ(TextOf("btn_bypass"), "${restore_eq}");
}

TEST_F(BandEdit, EditingABypassedEqualiserStartsFromFlat)
{
    // The checks on bands below see the manager's changes, so bands reads the live set's storage.
    auto bands = Live().Bands(0);
    bands[2].eqGain = 4.0f;
    bands[7].eqGain = -2.0f;
    Live().channels[0].bypass = 0;
    ShowLive();
    Drain();

    // Bypassing asks the recorded question, which the fixture accepts; only the flag is sent, and
    // the stored gains are untouched.
    manager->SetOutputBypass();
    ASSERT_EQ(asked, (std::vector<QString>{"${bypass_all_eq_tips}"}));
    EXPECT_EQ(Live().channels[0].bypass, 1);
    EXPECT_EQ(TextOf("eq_gain_2"), "0.0");      // shown flat, stored gains kept
    EXPECT_FLOAT_EQ(bands[2].eqGain, 4.0f);
    EXPECT_EQ(Drain(), (std::vector<Sent>{Bypass(0, 1)}));

    SetValue(Ctl("eq_slider_", 10), 30);
    manager->SetEqSlider(10);
    // Editing a bypassed equaliser first zeroes the hidden gains of bands 2 and 7, one command
    // each, then clears the bypass and then sends band 10. Playback therefore starts from flat
    // plus the new edit.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Band(0, 2, bands[2].freq, bands[2].eqFactor, 0.0f),
                                          Band(0, 7, bands[7].freq, bands[7].eqFactor, 0.0f), Bypass(0, 0),
                                          Band(0, 10, bands[10].freq, bands[10].eqFactor, 3.0f)}));
    EXPECT_FLOAT_EQ(bands[2].eqGain, 0.0f);
    EXPECT_EQ(Live().channels[0].bypass, 0);
}

TEST_F(BandEdit, CommittingAnUnchangedRowKeepsHiddenGains)
{
    // A bypassed equaliser with stored gains, and a switched-off band: both
    // rows show 0 dB; moving the focus through them commits what they show.
    auto bands = Live().Bands(0);
    bands[2].eqGain = 4.0f;
    bands[9].eqGain = -3.0f;
    for (uint8_t bypass : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(bypass));
        Live().channels[0].bypass = bypass;
        // Both combinations make one row look like 0 dB while something nonzero is stored: a
        // bypassed equaliser, or a switched-off band.
        bands[9].enable = bypass;  // bypassed: band 9 on; not bypassed: band 9 off
        ShowLive();
        Drain();
        const ParameterSet before = Live();
        // Committing rows that show 0 dB must not overwrite the stored 4 and -3 dB, and it must
        // send nothing.
        manager->SetChEqEdit(2);
        manager->SetChEqEdit(9);
        EXPECT_TRUE(Live() == before);
        EXPECT_TRUE(Drain().empty());
    }
}

TEST_F(BandEdit, DeclinedQuestionsChangeNothing)
{
    Live().Bands(0)[2].eqGain = 4.0f;  // stored, but shown flat while bypassed
    ShowLive();
    Drain();
    // With answer 0 every question is declined, so none of the three actions may change the set or
    // send anything.
    answer = 0;
    const ParameterSet before = Live();
    manager->SetOutputBypass();
    manager->SetOutputEqReset();
    manager->SwitchEqMode();
    // Since the equaliser is bypassed, the bypass question is asked as a restore.
    EXPECT_EQ(asked, (std::vector<QString>{"${restore_all_eq_tips}", "${reset_all_eq_tips}", "${peq_mode_tips}"}));
    EXPECT_TRUE(Live() == before);
    EXPECT_FALSE(IsSelected(Ctl("btn_arg_eq")));
    EXPECT_FALSE(Ctl("eq_freq_0")->isEnabled());
    EXPECT_TRUE(Drain().empty());
}

TEST_F(BandEdit, ResetWithAPartnerResetsBoth)
{
    // Output 1 is output 0's partner, so a reset covers both.
    Live().bridge[0] = 1;  // output 1 is the partner
    Live().Bands(0)[3].eqGain = 5.0f;
    Live().Bands(1)[3].eqGain = 5.0f;
    Live().channels[0].bypass = Live().channels[1].bypass = 0;
    manager->SetOutputEqReset();
    for (int o : {0, 1})
        for (int i = 0; i < kMaxBands; ++i)
            ASSERT_EQ(Live().Bands(o)[size_t(i)], FactoryBand(31, i)) << o << " " << i;
    EXPECT_EQ(Live().channels[0].bypass, 0);  // the flags stay
    const uint8_t both[] = {0, 1};
    // One reset command names both outputs, instead of one command per band.
    EXPECT_EQ(Drain(), (std::vector<Sent>{Expect(cmd::DSP_EQ_RESET(0, 0, both))}));
    EXPECT_EQ(TextOf("btn_bypass"), "${bypass_eq}");
}

TEST_F(BandEdit, SwitchingABandOffKeepsItsGain)
{
    EqBand &b = Live().Bands(0)[3];
    b.eqGain = 5.0f;
    Live().channels[0].bypass = 0;
    ShowLive();
    Drain();
    // OnEqEnable toggles the band: off keeps the stored gain but shows and sends 0 dB.
    manager->OnEqEnable(3);
    EXPECT_EQ(b.enable, 0);
    EXPECT_FLOAT_EQ(b.eqGain, 5.0f);
    EXPECT_EQ(TextOf("eq_gain_3"), "0.0");
    EXPECT_FALSE(IsSelected(Ctl("pt_enable_", 3)));
    // With its only playing band off, the equaliser offers restore.
    EXPECT_EQ(TextOf("btn_bypass"), "${restore_eq}");
    EXPECT_EQ(Drain(), (std::vector<Sent>{Band(0, 3, b.freq, b.eqFactor, 0.0f)}));

    // Switching the band back on resends the kept 5 dB.
    manager->OnEqEnable(3);
    EXPECT_EQ(b.enable, 1);
    EXPECT_EQ(TextOf("eq_gain_3"), "5.0");
    EXPECT_TRUE(IsSelected(Ctl("pt_enable_", 3)));
    EXPECT_EQ(Drain(), (std::vector<Sent>{Band(0, 3, b.freq, b.eqFactor, 5.0f)}));
}

TEST_F(BandEdit, GroupMembersGetTheBandBySourceOfTheEdit)
{
    // Outputs 0, 1 and 6 synchronised: 6 is in the other half.
    Live().syncFlags[0] = Live().syncFlags[1] = Live().syncFlags[6] = 1;
    // Slider values are tenths of a decibel: -40 is -4.0 dB.
    SetValue(Ctl("eq_slider_", 2), -40);
    manager->SetEqSlider(2);  // a slider reaches the other members of its half only
    EXPECT_FLOAT_EQ(Live().Bands(1)[2].eqGain, -4.0f);
    // Output 6, in the other half, is not reached by the slider edit.
    EXPECT_FLOAT_EQ(Live().Bands(6)[2].eqGain, 0.0f);
    Drain();

    SetText(Ctl("eq_gain_", 2), "-6");
    manager->SetChEqEdit(2);  // a typed value reaches every member
    for (int o : {0, 1, 6})
        EXPECT_FLOAT_EQ(Live().Bands(o)[2].eqGain, -6.0f) << o;
    const EqBand &b = Live().Bands(0)[2];
    const std::vector<Sent> sent = Drain();
    for (int o : {0, 1, 6})
        EXPECT_NE(std::find(sent.begin(), sent.end(), Band(o, 2, b.freq, b.eqFactor, -6.0f)), sent.end()) << o;
}

TEST_F(BandEdit, ParametricModeOpensFrequencyAndQ)
{
    manager->SwitchEqMode();
    EXPECT_TRUE(manager->PeqMode());
    EXPECT_TRUE(IsSelected(Ctl("btn_arg_eq")));
    EXPECT_EQ(TextOf("btn_arg_eq"), "${peq_mode}");
    EXPECT_TRUE(Ctl("eq_freq_0")->isEnabled());
    EXPECT_TRUE(Ctl("eq_q_30")->isEnabled());
    EXPECT_EQ(Curve()->Mode(), UIEqualizer::kPeq);
    // Switching modes sends nothing to the amplifier.
    EXPECT_TRUE(Drain().empty());  // the mode is the window's, not the amplifier's
}

} // namespace
} // namespace kx::test
