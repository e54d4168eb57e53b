/*
 * Checks ParameterSet's default construction, Reset, band accessors and copy behaviour against the
 * band frequency table and the default speaker roles. Each test builds its own sets, so no state
 * passes between tests. The defaults tests compare every output's channel fields and all 31 bands
 * with BandFrequencyTable(31) and DefaultCrossover(kDefaultRoles[c]). The band tests change eqSize
 * and call ResetBands before reading Bands, BandsInUse and BandCount. The copy test checks that
 * each copy owns its band rows after both copy construction and copy assignment.
 */
#include <gtest/gtest.h>

#include "model/band_frequencies.h"
#include "model/parameter_set.h"
#include "model/speaker_roles.h"

namespace kx {
namespace {

TEST(ParameterSetDefaults, OutputsStartFlatOnThirdOctaves)
{
    const ParameterSet set;
    // Index 17 reading 1000 pins the middle of the third-octave table, so a shifted table fails
    // here before the per-band loop runs.
    const std::span<const int> thirds = BandFrequencyTable(31);
    ASSERT_EQ(thirds.size(), 31u);
    EXPECT_EQ(thirds.front(), 20);
    EXPECT_EQ(thirds[17], 1000);
    EXPECT_EQ(thirds.back(), 20000);
    for (int c = 0; c < kOutputCount; ++c) {
        // SCOPED_TRACE tags every failure inside this iteration with the output index, which the
        // loop would otherwise hide.
        SCOPED_TRACE(c);
        const OutputChannel &ch = set.channels[c];
        EXPECT_EQ(ch.eqSize, 31);
        EXPECT_EQ(ch.bypass, 1);
        EXPECT_EQ(ch.gain, 0.0f);
        EXPECT_EQ(ch.delay, 0.0f);
        EXPECT_EQ(ch.mute, 0);
        EXPECT_EQ(ch.phase, 0);
        // Bands(c) is the whole stored row of the output, not only the eqSize bands in use; for a
        // fresh set both are 31 long.
        const std::span<const EqBand> bands = set.Bands(c);
        ASSERT_EQ(bands.size(), 31u);
        for (int i = 0; i < 31; ++i) {
            EXPECT_EQ(bands[i].freq, thirds[i]);
            EXPECT_EQ(bands[i].eqGain, 0.0f);
            // The comparison is exact, so the default must be the float 5.8f itself, not a double
            // rounded another way.
            EXPECT_EQ(bands[i].eqFactor, 5.8f);
            EXPECT_EQ(bands[i].enable, 1);
        }
        // Ties each channel's crossover to the default of the role that kDefaultRoles assigns to
        // its output.
        EXPECT_EQ(ch.crossover, DefaultCrossover(kDefaultRoles[c]));
    }
}

TEST(ParameterSetDefaults, CrossoversFollowTheDefaultRoles)
{
    const ParameterSet set;
    // One role code per output, in output order; these are the codes the crossover checks below
    // rely on.
    EXPECT_EQ(set.outputs, (PerOutput{6, 12, 15, 18, 19, 20, 22, 23}));

    // Output 7 plays the right subwoofer.
    const Crossover &sub = set.channels[7].crossover;
    EXPECT_EQ(sub.hp, CrossoverFilter(30, 1, 4));
    EXPECT_EQ(sub.lp, CrossoverFilter(50, 1, 2));
    // A slope of 4 is nonzero, so the high-pass is active and its bypass reads 0.
    EXPECT_EQ(sub.hp.bypass(), 0);
    EXPECT_EQ(sub.bpType, BP_BOTH);

    // Output 0 is full range: both filters off, Bessel.
    const Crossover &full = set.channels[0].crossover;
    EXPECT_EQ(full.bpType, BP_NONE);
    // A bypassed full-range channel still stores the band edges, 20 Hz and 20000 Hz, as its filter
    // frequencies.
    EXPECT_EQ(full.hp.fs(), 20);
    EXPECT_EQ(full.lp.fs(), 20000);
    EXPECT_EQ(full.hp.type(), CROSSOVER_BESSEL);
    EXPECT_EQ(full.hp.bypass(), 1);
    EXPECT_EQ(full.lp.bypass(), 1);

    // Output 4 is the centre tweeter: high-pass only.
    EXPECT_EQ(set.channels[4].crossover.bpType, BP_HIGH_PASS);
    EXPECT_EQ(set.channels[4].crossover.hp, CrossoverFilter(3400, 3, 2));
}

TEST(ParameterSetDefaults, SceneWideValues)
{
    const ParameterSet set;
    EXPECT_EQ(set.model, -1);
    EXPECT_EQ(set.mainVersion, -1);
    EXPECT_EQ(set.slaveVersion, -1);
    EXPECT_EQ(set.mainVolume, -5);
    EXPECT_EQ(set.ampOn, 1);
    EXPECT_EQ(set.remote1On, 1);
    EXPECT_EQ(set.remote2On, 1);
    EXPECT_EQ(set.impedance, 1);
    EXPECT_EQ(set.outputCount, 8);
    EXPECT_EQ(set.linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1}));
    // Only index 15 of the template is checked, against the 31-band size used above.
    EXPECT_EQ(set.eqSizeTemplate[15], 31);

    // Sources 4 and 5 differ from the others only on outputs 2 and 3, where they hold 4 and 8
    // instead of 1 and 2.
    EXPECT_EQ(set.inputs[4], (PerOutput{1, 2, 4, 8, 3, 3, 1, 2}));
    EXPECT_EQ(set.inputs[5], (PerOutput{1, 2, 4, 8, 3, 3, 1, 2}));
    for (int s : {0, 1, 2, 3, 6, 7, 8})
        EXPECT_EQ(set.inputs[s], (PerOutput{1, 2, 1, 2, 3, 3, 1, 2})) << "source " << s;

    // Only the row at [8][5] is checked: 100 on outputs 0 to 3 and 75 on outputs 4 to 7.
    EXPECT_EQ(set.inputMixVolume[8][5], (PerOutput{100, 100, 100, 100, 75, 75, 75, 75}));
    EXPECT_EQ(set.csmViceSource[3], (PerOutput{9, 9, 9, 9, 9, 9, 9, 9}));
}

TEST(ParameterSetReset, RestoresDefaultsButKeepsTheSceneNumber)
{
    ParameterSet set;
    // scene is the one field Reset must keep, so it is changed together with fields Reset must
    // restore.
    set.scene = 4;
    set.mainVolume = 3;
    set.channels[2].eqSize = 10;
    set.channels[2].crossover.hp.SetSlope(6);
    set.Bands(2)[5].eqGain = 7.5f;
    // curveY is changed as well, so the equality below also proves Reset restores it.
    set.curveY[2][100] = -12.0;

    set.Reset();

    // operator== over the whole set is the yardstick: a fresh set carrying the same scene number
    // must equal the reset one in every field.
    ParameterSet fresh;
    fresh.scene = 4;
    EXPECT_EQ(set, fresh);
}

TEST(ParameterSetBands, FactoryBandsFollowTheBandCount)
{
    ParameterSet set;
    set.channels[1].eqSize = 10;  // octave table
    set.channels[2].eqSize = 15;  // half-octave table
    // ResetBands rebuilds the row from the table that matches the new eqSize and returns true for
    // an output inside the set.
    ASSERT_TRUE(set.ResetBands(1));
    ASSERT_TRUE(set.ResetBands(2));

    EXPECT_EQ(set.Bands(1)[9].freq, 10000);
    EXPECT_EQ(set.Bands(1)[10].freq, 20000);
    EXPECT_EQ(set.Bands(1)[11].freq, 12500);  // past the table: a band built without values
    EXPECT_EQ(set.Bands(2)[14].freq, 2500);
    // BandsInUse trims the row to eqSize, while Bands still returns the whole stored row.
    EXPECT_EQ(set.BandsInUse(1).size(), 10u);
    EXPECT_EQ(set.BandCount(2), 15);
}

TEST(ParameterSetBands, OutputsOutsideTheSetHaveNoBands)
{
    ParameterSet set;
    // Covers one below the range, one past the last output and a value far beyond it.
    for (int output : {-1, 8, 100}) {
        EXPECT_TRUE(set.Bands(output).empty());
        EXPECT_TRUE(set.BandsInUse(output).empty());
        EXPECT_EQ(set.BandCount(output), 0);
        // For these outputs ResetBands reports false instead of writing anything.
        EXPECT_FALSE(set.ResetBands(output));
    }
    // An eqSize beyond the stored bands never reaches past the row.
    set.channels[0].eqSize = 40;
    // BandsInUse clamps eqSize to the 31 stored bands: 40 gives 31, and a negative size gives an
    // empty span.
    EXPECT_EQ(set.BandsInUse(0).size(), 31u);
    set.channels[0].eqSize = -3;
    EXPECT_TRUE(set.BandsInUse(0).empty());
}

TEST(ParameterSetCopy, CopiesShareNoBandStorage)
{
    ParameterSet live;
    // A value unlike the default, so a row shared with a copy would show up below.
    live.Bands(3)[4].eqGain = 6.0f;

    ParameterSet scene = live;  // copy construction
    ParameterSet other;
    other = live;               // copy assignment

    for (ParameterSet *copy : {&scene, &other}) {
        EXPECT_EQ(copy->Bands(3)[4].eqGain, 6.0f);
        // Comparing data() pointers proves each copy owns its row; equal values alone would not.
        EXPECT_NE(copy->Bands(3).data(), live.Bands(3).data());
        copy->Bands(3)[4].eqGain = -2.0f;
    }
    // Writing -2.0f into both copies must leave the source untouched.
    EXPECT_EQ(live.Bands(3)[4].eqGain, 6.0f);

    // Writing the source afterwards must not reach the copies, so sharing is ruled out in both
    // directions.
    live.Bands(3)[4].eqGain = 1.0f;
    EXPECT_EQ(scene.Bands(3)[4].eqGain, -2.0f);
    EXPECT_EQ(other.Bands(3)[4].eqGain, -2.0f);
}

} // namespace
} // namespace kx
