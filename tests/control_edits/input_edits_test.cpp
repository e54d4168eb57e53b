// Routing and source rules of the input edits.
#include "control/edits/input_edits.h"

#include <gtest/gtest.h>

namespace kx::edits {
namespace {

// Two source indexes; the check at the end shows that with kSourceBt a route on row 3 is refused.
constexpr int kSourceHi = 5, kSourceBt = 2;

TEST(InputEdits, RoutingARowSendsTheMaskAndWakesASilentCrossing)
{
    ParameterSet set;
    set.source = kSourceHi;
    // Output 4 of this source is already fed by row 0, so routing row 2 sets bit 2 and gives
    // 0b0101.
    set.inputs[kSourceHi][4] = 0b0001;
    set.inputMixVolume[kSourceHi][2][4] = 0;
    const WireFormat wire{};
    // The arguments after the wire format are row then output: the mask is indexed by output and
    // holds one bit per row, while the level table is [source][row][output].
    const EditResult on = SetInputRoute(set, wire, 2, 4, true);
    EXPECT_EQ(set.inputs[kSourceHi][4], 0b0101);
    EXPECT_EQ(set.inputMixVolume[kSourceHi][2][4], 100);
    const uint16_t mask = 0b0101;
    const uint8_t level = 100;
    ASSERT_EQ(on.Commands().size(), 2u);
    // The whole row mask for output 4 goes out first, then the level of the crossing that was
    // raised from 0 to 100.
    EXPECT_TRUE(std::ranges::equal(on.Commands()[0].bytes(), cmd::DSP_MIX_CH(0, kSourceHi, 4, 4, {&mask, 1}, 4).bytes()));
    EXPECT_TRUE(std::ranges::equal(on.Commands()[1].bytes(),
                                   cmd::DSP_INPUT_MIX_CH_TRIM(0, kSourceHi, 2, 4, 4, {&level, 1}).bytes()));

    // Clearing sends the mask alone; a crossing that already has a level keeps it.
    EXPECT_EQ(SetInputRoute(set, wire, 2, 4, false).Commands().size(), 1u);
    set.inputMixVolume[kSourceHi][2][4] = 40;
    // With a stored level of 40 the crossing is not silent, so only the mask is sent and 40 stays.
    EXPECT_EQ(SetInputRoute(set, wire, 2, 4, true).Commands().size(), 1u);
    EXPECT_EQ(set.inputMixVolume[kSourceHi][2][4], 40);

    // A row the source does not have keeps its bit and sends nothing.
    set.source = kSourceBt;
    const int32_t before = set.inputs[kSourceBt][0];
    EXPECT_TRUE(SetInputRoute(set, wire, 3, 0, true).Empty());
    EXPECT_EQ(set.inputs[kSourceBt][0], before);
}

TEST(InputEdits, DeviceCodesAndReportedLevels)
{
    const struct {
        int code, source;
    } codes[] = {{0x51, 0}, {0x54, 3}, {0x55, 4}, {0x56, 5}, {0x59, 8}, {0x5A, 4}, {0x00, 4}, {0x50, 4}};
    for (const auto &c : codes)
        EXPECT_EQ(SourceFromDeviceCode(c.code), c.source) << std::hex << c.code;

    ParameterSet set;
    // Output 1 of source 3 is fed by row 1 only (bit 1); row 0 is not fed.
    set.inputs[3][1] = 0b10;
    // A fed crossing reported at 0 shows as 100, an unfed one stays 0 whatever is reported, and
    // reported levels are held to 0..100.
    EXPECT_EQ(ReportedCrossingLevel(set, 3, 1, 1, 0), 100);   // fed, reported silent
    EXPECT_EQ(ReportedCrossingLevel(set, 3, 0, 1, 0), 0);     // not fed
    EXPECT_EQ(ReportedCrossingLevel(set, 3, 0, 1, -20), 0);   // below the range
    EXPECT_EQ(ReportedCrossingLevel(set, 3, 1, 1, 120), 100); // above it
    EXPECT_EQ(ReportedCrossingLevel(set, 3, 1, 1, 55), 55);
}

TEST(InputEdits, MixCopyAndLevelsCoverEverySource)
{
    ParameterSet set;
    set.inputs[6][2] = 0b11;
    set.inputMixVolume[6][1][2] = 33;
    set.crossPhase[6][1][2] = 1;
    CopyMixSettings(set, 2, 3);
    EXPECT_EQ(set.inputs[6][3], 0b11);
    EXPECT_EQ(set.inputMixVolume[6][1][3], 33);
    EXPECT_EQ(set.crossPhase[6][1][3], 1);
    // One level command per source and per used row of output 3.
    EXPECT_EQ(SendMixLevels(set, 3).Commands().size(), size_t(kSourceCount * kUsedInputRows));
}

} // namespace
} // namespace kx::edits
