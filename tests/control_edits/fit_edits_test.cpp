// A fitted equaliser taken in as one edit: one band command per band that
// changed, with the rules of a band edit for the bypass and the partner.
#include "control/edits/fit_edits.h"
#include "tests/control_edits/edit_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace kx::edits {
namespace {

CommandData Band(int output, int band, int hz, float q, float gain)
{
    return cmd::DSP_EQ_CH(0, 0, uint8_t(output), uint8_t(band), uint16_t(hz), q, gain);
}

CommandData Bypass(int output, uint8_t flag)
{
    return cmd::DSP_EQ_BYPASS(0, 0, uint8_t(output), uint8_t(output), {&flag, 1});
}

std::vector<EqBand> Fitted(const ParameterSet &set, int output)
{
    const auto in = set.BandsInUse(output);
    std::vector<EqBand> out(in.begin(), in.end());
    out[2] = {-3.5f, 2.25f, 60, 1};
    out[5] = {4.0f, 5.8f, out[5].freq, 1};
    return out;
}

TEST(ApplyBandSet, SendsOneCommandPerChangedBandInOneEdit)
{
    ParameterSet set;
    set.currOutChannel = 3;
    set.Bands(3)[9].eqGain = -1.0f;  // already as fitted: nothing to send for it
    set.channels[3].bypass = 0;
    std::vector<EqBand> fit = Fitted(set, 3);
    const int hz5 = fit[5].freq;

    const EditResult r = ApplyBandSet(set, fit);
    EXPECT_EQ(test::Lines(r), test::Lines({Band(3, 2, 60, 2.25f, -3.5f), Band(3, 5, hz5, 5.8f, 4.0f)}));
    EXPECT_TRUE(r.Changed(3, View::Bands));
    EXPECT_EQ(set.Bands(3)[2], (EqBand{-3.5f, 2.25f, 60, 1}));
    EXPECT_EQ(set.Bands(3)[9].eqGain, -1.0f);

    // The same values again change nothing.
    EXPECT_TRUE(ApplyBandSet(set, fit).Empty());
    // A list that is not the output's bands in use is refused whole.
    fit.pop_back();
    fit[2].eqGain = 1.0f;
    EXPECT_TRUE(ApplyBandSet(set, fit).Empty());
    EXPECT_EQ(set.Bands(3)[2].eqGain, -3.5f);
}

TEST(ApplyBandSet, SwitchesTheEqualiserInOnceAndReachesThePartner)
{
    ParameterSet set;
    set.currOutChannel = 0;
    set.linkMode = 1;
    set.linkOutputs[0] = 1;  // bypass 1 on both: flat factory equalisers
    const std::vector<EqBand> fit = Fitted(set, 0);
    const int hz5 = fit[5].freq;

    const EditResult r = ApplyBandSet(set, fit);
    EXPECT_EQ(test::Lines(r), test::Lines({Bypass(0, 0), Bypass(1, 0), Band(0, 2, 60, 2.25f, -3.5f),
                                           Band(1, 2, 60, 2.25f, -3.5f), Band(0, 5, hz5, 5.8f, 4.0f),
                                           Band(1, 5, hz5, 5.8f, 4.0f)}));
    EXPECT_EQ(set.channels[1].bypass, 0);
    EXPECT_EQ(set.Bands(1)[5].eqGain, 4.0f);
}

} // namespace
} // namespace kx::edits
