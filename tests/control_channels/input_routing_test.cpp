// The source list and the routing options through the main window's real
// widgets, the replies that bring the amplifier's input side back, and the
// DSP-off report.
#include "tests/connection/panel_fixture.h"

#include "link/reply_records.h"
#include "link/window_messages.h"
#include "ui/control_ops.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

class InputRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(p.Connect());
        p.ClearSent();
    }

    std::vector<std::string> Received(size_t n)
    {
        Panel::Pump([&] { return p.Sent().size() >= n; }, std::chrono::milliseconds(2000));
        std::vector<std::string> sent = p.Sent();
        p.ClearSent();
        return sent;
    }

    void Reply(uint32_t id, std::unique_ptr<MessageRecord> record, intptr_t value = 0)
    {
        p.ReadBack(id, std::move(record), value);
    }

    // How many input options of output c are shown.
    int OptionsShown(int c)
    {
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += !p.W(QString::asprintf("option_ch_in%d_%d", i, c))->isHidden();
        return shown;
    }

    Panel p;
};

TEST_F(InputRouting, TheSourceDecidesWhichInputsAreOfferedAndGoesOutWhileConnected)
{
    const struct {
        int source, options;
    } cases[] = {{5, 4}, {2, 2}, {4, 0}, {0, 2}};
    for (const auto &c : cases) {
        p.PickItem("btn_input_source", c.source);
        EXPECT_EQ(p.eq->Live().source, c.source);
        for (int o = 0; o < kOutputCount; ++o)
            EXPECT_EQ(OptionsShown(o), c.options) << "source " << c.source << " output " << o;
        EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::DSP_SOURCE_SWITCH(uint8_t(0x51 + c.source)))});
    }

    // A source the list hides can still be reported, and then offers nothing.
    Reply(1, nullptr, 0x52);
    EXPECT_EQ(p.eq->Live().source, 1);
    EXPECT_EQ(CurSel(p.W("btn_input_source")), 1);
    EXPECT_EQ(OptionsShown(0), 0);
    Reply(1, nullptr, 0x55);  // the code of no offered source reads as source 4
    EXPECT_EQ(p.eq->Live().source, 4);
}

TEST_F(InputRouting, ARoutingOptionSetsItsBitAndSendsTheMask)
{
    p.PickItem("btn_input_source", 5);
    Received(1);
    p.eq->Live().inputMixVolume[5][2][4] = 0;
    const int32_t before = p.eq->Live().inputs[5][4];
    p.Click("option_ch_in2_4");
    const uint16_t mask = uint16_t(before | 0b100);
    const uint8_t level = 100;
    EXPECT_EQ(p.eq->Live().inputs[5][4], mask);
    EXPECT_EQ(Received(2), (std::vector<std::string>{
                               ReportHex(cmd::DSP_MIX_CH(0, 5, 4, 4, {&mask, 1}, 4)),
                               ReportHex(cmd::DSP_INPUT_MIX_CH_TRIM(0, 5, 2, 4, 4, {&level, 1})),
                           }));

    // The amplifier's report of another mask is shown on the options.
    auto mix = std::make_unique<MixReply>();
    mix->source = 5;
    mix->channel = 4;
    mix->inputMask = 0b1000;
    Reply(11, std::move(mix));
    EXPECT_FALSE(IsSelected(p.W("option_ch_in2_4")));
    EXPECT_TRUE(IsSelected(p.W("option_ch_in3_4")));
}

TEST_F(InputRouting, ADspOffReportEndsTheConnectionWithItsReason)
{
    Reply(70, nullptr, 1);
    EXPECT_TRUE(p.eq->Connected());
    EXPECT_TRUE(p.wnd->tips.empty());

    Reply(70, nullptr, 0);
    EXPECT_FALSE(p.eq->Connected());
    EXPECT_FALSE(p.eq->Link().IsOpen());
    EXPECT_EQ(p.wnd->tips, std::vector<QString>{QStringLiteral("${dsp_is_off}")});
    EXPECT_FALSE(p.W("btn_amp_onoff")->isEnabled());  // no amplifier, no claim about its switches
}

TEST_F(InputRouting, TheAmplifiersOwnDspOffReportEndsTheConnection)
{
    sim::SimFaults faults = p.amp->Faults();
    faults.dspOffReports = 1;  // the amplifier reports after its next answer
    p.amp->SetFaults(faults);
    // The panel reads after each command it sends, so the report is read
    // with the second one.
    p.Click("main_mute");
    p.Click("main_mute");
    ASSERT_TRUE(Panel::Pump([&] { return !p.eq->Connected(); }, std::chrono::milliseconds(3000)));
    EXPECT_EQ(p.wnd->tips, std::vector<QString>{QStringLiteral("${dsp_is_off}")});
}

TEST_F(InputRouting, BridgingAPairMakesItsSecondOutputATwinAndSendsTheFlags)
{
    ParameterSet &live = p.eq->Live();
    live.channels[2].gain = -7.5f;
    live.channels[2].delay = 2.0f;
    live.channels[2].phase = 1;
    live.Bands(2)[4].eqGain = 5.0f;
    live.channels[2].bypass = 0;
    live.inputs[3][2] = 0b11;
    const OutputChannel twin = live.channels[2];

    p.Click("ch_bridge_1");
    EXPECT_EQ(live.bridge[1], 1);
    EXPECT_TRUE(IsSelected(p.W("ch_bridge_1")));
    EXPECT_EQ(live.channels[3].gain, twin.gain);
    EXPECT_FLOAT_EQ(live.channels[3].delay, twin.delay);
    EXPECT_EQ(live.channels[3].phase, 1);
    EXPECT_EQ(live.channels[3].crossover, twin.crossover);
    EXPECT_EQ(live.Bands(3)[4], live.Bands(2)[4]);
    EXPECT_EQ(live.inputs[3][3], 0b11);
    EXPECT_EQ(live.outputs[3], live.outputs[2]);
    // The flags go last, after everything output 3 took: bands, filters,
    // bypass, gain, delay, 36 crossing levels, role, phase, mute.
    const uint8_t flags[] = {0, 1, 0, 0};
    const std::string flagsSent = ReportHex(cmd::DSP_OUPUT_BRIDGE(0, 0, flags));
    ASSERT_TRUE(Panel::Pump([&] { return !p.Sent().empty() && p.Sent().back() == flagsSent; },
                            std::chrono::milliseconds(3000)));
    EXPECT_GT(p.Sent().size(), 36u + 31u);
    p.ClearSent();

    // Off changes only the flag: output 3 keeps what it took.
    live.channels[2].gain = -1.0f;
    p.Click("ch_bridge_1");
    const uint8_t none[] = {0, 0, 0, 0};
    Panel::Pump([&] { return !p.Sent().empty(); }, std::chrono::milliseconds(2000));
    EXPECT_EQ(p.Sent(), std::vector<std::string>{ReportHex(cmd::DSP_OUPUT_BRIDGE(0, 0, none))});
    EXPECT_EQ(live.channels[3].gain, twin.gain);
}

TEST_F(InputRouting, LevelRepliesAreShownAndOnlyMuteAndTrimGoBack)
{
    auto floatReply = [](int channel, float value) {
        auto r = std::make_unique<ChannelFloatReply>();
        r->channel = channel;
        r->value = value;
        return r;
    };
    auto valueReply = [](int channel, int value) {
        auto r = std::make_unique<ChannelValueReply>();
        r->channel = channel;
        r->value = value;
        return r;
    };
    Reply(8, floatReply(2, -10.0f));
    EXPECT_EQ(p.eq->Live().channels[2].gain, -10.0f);
    EXPECT_EQ(p.TextOf("edit_ch_volume_2"), "-10.0dB");

    p.eq->Live().bridge[2] = 1;  // outputs 4 and 5
    Reply(9, valueReply(5, 1));
    EXPECT_EQ(p.eq->Live().channels[5].mute, 1);
    EXPECT_TRUE(IsSelected(p.W("ch_mute_5")));
    EXPECT_EQ(p.eq->Live().channels[4].mute, 0);  // a reply is no click: the partner keeps its own

    p.eq->Live().channels[1].eqSize = 11;
    const EqBand before = p.eq->Live().Bands(1)[30];
    auto band = std::make_unique<EqBandReply>();
    band->channel = 1;
    band->band = 30;
    band->freq = 1000;
    band->q = 1.0f;
    band->gain = 6.0f;
    Reply(6, std::move(band));
    EXPECT_EQ(p.eq->Live().Bands(1)[30], before);

    const float trimBack = 10.0f;
    const uint8_t muteBack = 1;
    EXPECT_EQ(Received(2), (std::vector<std::string>{ReportHex(cmd::DSP_TRIM_CH(0, 0, 2, 2, {&trimBack, 1}, true)),
                                                     ReportHex(cmd::DSP_MUTE_CH(0, 0, 5, 5, {&muteBack, 1}))}));

    // Amplifier on/off is shown as reported and never sent back.
    Reply(63, nullptr, 1);
    EXPECT_FALSE(IsSelected(p.W("btn_amp_onoff")));
    EXPECT_EQ(p.TextOf("btn_amp_onoff"), "${amp_off}");
    Reply(63, nullptr, 0);
    EXPECT_TRUE(IsSelected(p.W("btn_amp_onoff")));
    EXPECT_EQ(p.TextOf("btn_amp_onoff"), "${amp_on}");
    Panel::Pump([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_TRUE(p.Sent().empty());
}

TEST_F(InputRouting, CrossMixRepliesLandInTheirSet)
{
    auto stored = std::make_unique<CrossMixReply>();
    stored->scene = 3;
    stored->source = 6;
    stored->channel = 1;
    stored->viceSource = 0x53;
    stored->viceChannel = 1;
    stored->viceGain = 32 + 4;
    Reply(71, std::move(stored));
    EXPECT_EQ(p.eq->SceneSet(3)->csmViceSource[6][1], 2);
    EXPECT_EQ(p.eq->SceneSet(3)->csmViceGain[6][1], 4);
    EXPECT_EQ(p.eq->Live().csmViceSource[6][1], kNoCrossMixSource);

    auto live = std::make_unique<CrossMixReply>();
    live->source = 6;
    live->channel = 1;
    live->viceSource = 2;
    live->viceGain = 0;  // the second form carries no gain: the lowest
    Reply(77, std::move(live));
    EXPECT_EQ(p.eq->Live().csmViceSource[6][1], 2);
    EXPECT_EQ(p.eq->Live().csmViceGain[6][1], kMinCrossMixGain);
}

} // namespace
} // namespace kx
