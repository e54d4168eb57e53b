// What the tuning holds, and the commands that take the amplifier from one
// tuning to another, on plain parameter sets.
#include "control/edits/bridge_edits.h"
#include "control/edits/input_edits.h"
#include "control/edits/set_commands.h"
#include "control/history/tuning.h"
#include "control/history/tuning_change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace kx::history {
namespace {

using edits::View;

// Command name followed by its bytes as " %02x"; four chars hold the space, two digits and the
// terminator.
std::string Describe(const CommandData &c)
{
    std::string s = c.name;
    for (uint8_t b : c.bytes()) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02x", b);
        s += hex;
    }
    return s;
}

// Describes each command in sending order, so tests compare names and payloads together.
std::vector<std::string> Wire(const edits::EditResult &r)
{
    std::vector<std::string> out;
    for (const CommandData &c : r.Commands())
        out.push_back(Describe(c));
    return out;
}

// Names only, for tests that check order but not payloads.
std::vector<std::string> Names(const edits::EditResult &r)
{
    std::vector<std::string> out;
    for (const CommandData &c : r.Commands())
        out.push_back(c.name);
    return out;
}

// Default wire format; its trimTwoByte flag is passed along to DSP_TRIM_CH below.
const edits::WireFormat kWire{};

TEST(Tuning, HoldsTheOutputsAndTheInputSideButNotTheListenersLevelsOrTheWindow)
{
    struct Case {
        const char *name;
        std::function<void(ParameterValues &)> change;
        bool tuning;
    } cases[] = {
        {"source", [](ParameterValues &v) { v.source = 3; }, true},
        {"bridge", [](ParameterValues &v) { v.bridge[2] = 1; }, true},
        {"link mode", [](ParameterValues &v) { v.linkMode = 1; }, true},
        {"lock", [](ParameterValues &v) { v.lockMode = 1; }, true},
        {"role", [](ParameterValues &v) { v.outputs[7] = 3; }, true},
        {"link partner", [](ParameterValues &v) { v.linkOutputs[4] = 5; }, true},
        {"bands in use", [](ParameterValues &v) { v.channels[7].eqSize = 15; }, true},
        {"gain", [](ParameterValues &v) { v.channels[7].gain = -3.0f; }, true},
        {"mute", [](ParameterValues &v) { v.channels[7].mute = 1; }, true},
        {"delay", [](ParameterValues &v) { v.channels[7].delay = 1.5f; }, true},
        {"phase", [](ParameterValues &v) { v.channels[7].phase = 1; }, true},
        {"EQ bypass", [](ParameterValues &v) { v.channels[7].bypass = 0; }, true},
        {"crossover", [](ParameterValues &v) { v.channels[7].crossover.lp.SetSlope(3); }, true},
        {"last band", [](ParameterValues &v) { v.bands[7][30].eqFactor = 2.0f; }, true},
        {"routing", [](ParameterValues &v) { v.inputs[8][7] = 0; }, true},
        {"crossing level", [](ParameterValues &v) { v.inputMixVolume[8][5][7] = 3; }, true},
        {"crossing phase", [](ParameterValues &v) { v.crossPhase[8][5][7] = 1; }, true},
        {"input phase", [](ParameterValues &v) { v.inMixPhase[8][5] = 1; }, true},
        {"cross-mix source", [](ParameterValues &v) { v.csmViceSource[8][7] = 2; }, true},
        {"cross-mix channel", [](ParameterValues &v) { v.csmViceCh[8][7] = 1; }, true},
        {"cross-mix gain", [](ParameterValues &v) { v.csmViceGain[8][7] = -4; }, true},
        {"main volume", [](ParameterValues &v) { v.mainVolume = -20; }, false},
        {"main mute", [](ParameterValues &v) { v.mainVolumeMute = 1; }, false},
        {"ACC", [](ParameterValues &v) { v.acc = 9; }, false},
        {"amplifier switch", [](ParameterValues &v) { v.ampOn = 0; }, false},
        {"remote output", [](ParameterValues &v) { v.remote2On = 0; }, false},
        {"impedance", [](ParameterValues &v) { v.impedance = 0; }, false},
        {"identity", [](ParameterValues &v) { v.model = 92; }, false},
        {"current output", [](ParameterValues &v) { v.currOutChannel = 4; }, false},
        {"curve shown", [](ParameterValues &v) { v.showOutChEqualizer[3] = 1; }, false},
        {"synchronise group", [](ParameterValues &v) { v.syncFlags[3] = 1; }, false},
    };
    // Each case changes one field from a default set; the tuning flag says whether TuningDiffers
    // must notice it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterSet plain;
        ParameterValues changed = plain;
        c.change(changed);
        EXPECT_EQ(TuningDiffers(plain, changed), c.tuning);
        // Copying the tuning carries exactly that: the change when it is
        // part of it, nothing else.
        ParameterValues copy = plain;
        // Copying carries only tuning fields, so for a listener or window field the copy stays
        // plain and still differs from changed.
        CopyTuning(copy, changed);
        EXPECT_EQ(copy == changed, c.tuning);
        EXPECT_FALSE(TuningDiffers(copy, changed));
    }
}

TEST(Tuning, ReplayingAStepBackKeepsWhatChangedSinceInOtherPieces)
{
    ParameterValues before = ParameterSet();
    ParameterValues after = before;
    after.channels[3].gain = -6.0f;
    after.bands[3][4].eqGain = 2.0f;
    ParameterValues now = after;
    now.channels[3].mute = 1;   // the amplifier reported it after the step
    now.bands[3][5].eqGain = 1.0f;
    // Applies the change from after back to before onto now: output 3's gain and band 4 revert
    // while the later mute and band 5 stay.
    ReplayStep(now, after, before);
    EXPECT_EQ(now.channels[3].gain, 0.0f);
    EXPECT_EQ(now.bands[3][4].eqGain, 0.0f);
    EXPECT_EQ(now.channels[3].mute, 1);
    EXPECT_EQ(now.bands[3][5].eqGain, 1.0f);
}

TEST(TuningChange, OneBandThatDiffersIsOneEqCommandWhicheverThePacking)
{
    ParameterSet a, b;
    // Bypass is off on both sides, so only the band differs.
    a.channels[2].bypass = b.channels[2].bypass = 0;
    b.bands[2][9].eqGain = -4.5f;
    for (Packing packing : {Packing::AsEdits, Packing::Fewest}) {
        const edits::EditResult r = TuningChange(a, b, kWire, packing);
        EXPECT_EQ(Wire(r), std::vector<std::string>{Describe(edits::BandCommand(b, 2, 9))});
        // Only output 2's band view is marked changed.
        EXPECT_TRUE(r.Changed(2, View::Bands));
        EXPECT_FALSE(r.Changed(3, View::Bands));
    }
}

TEST(TuningChange, FewestSendsNeighbouringOutputsAsOneRange)
{
    ParameterSet a, b;
    // Outputs 1, 3 and 6 get gains of -2, -4 and -7 dB and are muted.
    for (int c : {1, 3, 6}) {
        b.channels[size_t(c)].gain = -1.0f - float(c);
        b.channels[size_t(c)].mute = 1;
    }
    std::vector<std::string> single;
    for (int c : {1, 3, 6})
        single.push_back(Describe(edits::TrimCommand(b, kWire, c)));
    for (int c : {1, 3, 6})
        single.push_back(Describe(edits::MuteCommand(b, c)));
    // Unpacked, all three trims go out first and then all three mutes.
    EXPECT_EQ(Wire(TuningChange(a, b, kWire, Packing::AsEdits)), single);

    // Outputs 2, 4 and 5 between them go out with what they hold.
    std::array<float, 6> attenuation{};
    std::array<uint8_t, 6> mutes{};
    for (size_t i = 0; i < attenuation.size(); ++i) {
        // Attenuation is the negated gain for outputs 1 to 6: {2, 0, 4, 0, 0, 7}, with mutes {1,
        // 0, 1, 0, 0, 1}.
        attenuation[i] = 0.0f - b.channels[i + 1].gain;
        mutes[i] = uint8_t(b.channels[i + 1].mute);
    }
    // Fewest packs the range from output 1 over six outputs into one trim and one mute command.
    EXPECT_EQ(Wire(TuningChange(a, b, kWire, Packing::Fewest)),
              (std::vector<std::string>{Describe(cmd::DSP_TRIM_CH(0, 0, 1, 6, attenuation, kWire.trimTwoByte)),
                                        Describe(cmd::DSP_MUTE_CH(0, 0, 1, 6, mutes))}));
}

TEST(TuningChange, EveryKindGoesOutInTheOrderTheAmplifierNeeds)
{
    ParameterSet a, b;
    b.lockMode = 1;
    b.source = 2;
    b.outputs[4] = 13;
    b.channels[4].crossover.hp.SetFrequency(300);
    b.bands[4][0].eqGain = 1.0f;
    b.channels[4].bypass = 0;
    b.channels[4].gain = -2.0f;
    b.channels[4].mute = 1;
    b.channels[4].phase = 1;
    b.channels[4].delay = 0.5f;
    b.inputs[2][4] = 0;
    b.inputMixVolume[2][1][4] = 40;
    b.inMixPhase[2][1] = 1;
    b.csmViceGain[2][4] = 5;
    b.bridge[0] = 1;
    // The expected list fixes the order across all changed kinds: lock and source first, then
    // role, filter and band, with bridge last.
    EXPECT_EQ(Names(TuningChange(a, b, kWire, Packing::AsEdits)),
              (std::vector<std::string>{"DSP_CH_LOCK", "DSP_SOURCE_SWITCH", "DSP_CH_TYPE", "DSP_FILTER", "DSP_EQ_CH",
                                        "DSP_EQ_BYPASS", "DSP_TRIM_CH", "DSP_MUTE_CH", "DSP_PHASE_CH",
                                        "DSP_DELAY_CH", "DSP_MIX_CH", "DSP_INPUT_MIX_CH_TRIM", "INPUT_CH_PHASE",
                                        "DSP_CROSS_SOURCE_MIX", "DSP_OUPUT_BRIDGE"}));
}

TEST(TuningChange, WhatLinkingCopiesInTheAmplifierIsNotSentAgain)
{
    // Outputs 0 and 1 play the front left and right full range; linked, 1
    // holds 0's bands, filters and EQ bypass.
    ParameterSet a;
    // Output 0 has band 3 at 3 dB and bypass off; b links output 1 to output 0, so 1 takes 0's
    // bands, bypass and crossover.
    a.bands[0][3].eqGain = 3.0f;
    a.channels[0].bypass = 0;
    ParameterSet b = a;
    b.linkMode = b.lockMode = 1;
    b.linkOutputs[0] = 1;
    b.linkOutputs[1] = 0;
    b.bands[1] = b.bands[0];
    b.channels[1].bypass = 0;
    b.channels[1].crossover = b.channels[0].crossover;
    const ChannelPair pair{0, 1};
    // Since the amplifier copies those values on linking, only the lock and the link go out.
    EXPECT_EQ(
        Wire(TuningChange(a, b, kWire, Packing::AsEdits)),
        (std::vector<std::string>{Describe(cmd::DSP_CH_LOCK(0, 1)), Describe(cmd::DSP_CH_LINK(0, 1, {&pair, 1}))}));
    // Linked the other way round (1's settings kept), 1's values go out after
    // the link, over what the amplifier copied from 0.
    ParameterSet c = b;
    // Both outputs end with output 1's original bands and bypass. After the link copies output 0's
    // values, the expected list sends two bands and two bypass commands on top of the lock and
    // link.
    c.bands[0] = c.bands[1] = a.bands[1];
    c.channels[0].bypass = c.channels[1].bypass = a.channels[1].bypass;
    EXPECT_EQ(Names(TuningChange(a, c, kWire, Packing::AsEdits)),
              (std::vector<std::string>{"DSP_CH_LOCK", "DSP_CH_LINK", "DSP_EQ_CH", "DSP_EQ_CH", "DSP_EQ_BYPASS",
                                        "DSP_EQ_BYPASS"}));
}

TEST(TuningChange, ASwitchedOffBandPlaysFlat)
{
    ParameterSet a;
    a.bands[5][2].eqGain = 4.0f;
    ParameterSet b = a;
    // Switching off band 2 of output 5 sends that band with gain 0 while the stored 4 dB is kept.
    b.bands[5][2].enable = 0;
    EXPECT_EQ(Wire(TuningChange(a, b, kWire, Packing::AsEdits)),
              std::vector<std::string>{Describe(edits::BandCommand(b, 5, 2, 0.0f))});
    // A switched-off band's stored gain is no sound: nothing to send, but the row shows it.
    ParameterSet c = b;
    c.bands[5][2].eqGain = 6.0f;
    // Changing a switched-off band's gain sends no command, but output 5's band view is still
    // marked changed.
    const edits::EditResult r = TuningChange(b, c, kWire, Packing::AsEdits);
    EXPECT_TRUE(r.Commands().empty());
    EXPECT_TRUE(r.Changed(5, View::Bands));
}

} // namespace
} // namespace kx::history
