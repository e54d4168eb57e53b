// The comparison every fault test relies on: a difference on either side is
// named once, in the amplifier's units, and what the panel does not send as
// it stores it (a switched-off band) is compared as it is played.
#include "tests/support/live_set_agreement.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace kx {
namespace {

// Lines of `after` that `before` did not have.
std::vector<std::string> Added(std::vector<std::string> before, std::vector<std::string> after)
{
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(out));
    return out;
}

TEST(LiveSetDifferences, NamesEachDifferingFieldOnce)
{
    const ParameterSet live;
    const sim::AmplifierState amp = sim::AmplifierState::Defaults();
    const std::vector<std::string> base = test::LiveSetDifferences(live, amp);

    sim::AmplifierState changed = amp;
    changed.scenes[0].outputs[2].trim100 = uint16_t(amp.scenes[0].outputs[2].trim100 + 150);
    changed.device.acc = int8_t(amp.device.acc + 3);
    changed.scenes[0].routing[4][6] ^= 1;
    EXPECT_EQ(Added(base, test::LiveSetDifferences(live, changed)),
              (std::vector<std::string>{"acc: panel " + std::to_string(amp.device.acc) + ", amplifier " +
                                            std::to_string(amp.device.acc + 3),
                                        "out 2 trim100: panel " + std::to_string(amp.scenes[0].outputs[2].trim100) +
                                            ", amplifier " + std::to_string(amp.scenes[0].outputs[2].trim100 + 150),
                                        "source 4 out 6 routing: panel " + std::to_string(amp.scenes[0].routing[4][6]) +
                                            ", amplifier " + std::to_string(amp.scenes[0].routing[4][6] ^ 1)}));
    EXPECT_EQ(test::Listed({"a", "b"}), "2 field(s) differ:\n  a\n  b");
}

TEST(LiveSetDifferences, ASwitchedOffBandCountsAsTheFlatBandTheAmplifierPlays)
{
    ParameterSet live;
    const sim::AmplifierState amp = sim::AmplifierState::Defaults();
    live.Bands(3)[7].eqGain = 0.0f;
    const std::vector<std::string> flat = test::LiveSetDifferences(live, amp);
    live.Bands(3)[7].eqGain = 4.5f;
    live.Bands(3)[7].enable = 0;
    EXPECT_EQ(test::LiveSetDifferences(live, amp), flat);
    live.Bands(3)[7].enable = 1;
    EXPECT_EQ(Added(flat, test::LiveSetDifferences(live, amp)).size(), 1u);
}

} // namespace
} // namespace kx
