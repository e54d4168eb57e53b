// Typed frequencies and the arrow-key steps of the crossover and band edits.
#include <gtest/gtest.h>

#include "control/eq_values.h"

namespace kx {
namespace {

TEST(EqValues, FrequencyText)
{
    const struct { const char *text; int hz; } cases[] = {
        {"1k5", 1500}, {"12k5", 12500}, {"2k", 2000}, {"1.5k", 1000}, {"1K2", 1200},
        {"1k2Hz", 1200}, {"3000Hz", 3000}, {" 250", 250}, {"k5", 0},  // a leading k is no thousand
        {"abc", 0}, {"", 0}, {"99999999999", 2147483647}, {"2K5k", 2500},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseFrequencyText(c.text), c.hz) << c.text;
}

TEST(EqValues, LogarithmicStep)
{
    const struct { int hz; bool up; int next; } cases[] = {
        {1000, true, 1026}, {1000, false, 957}, {20, true, 21}, {19999, true, 20000},
        {20000, false, 19321}, {21, false, 20},
        // A frequency the amplifier cannot hold (read from a file or a reply)
        // steps into the range, not further out of it.
        {0, true, 20}, {5, true, 20}, {65535, false, 20000}, {30000, true, 20000},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StepFrequencyLog(c.hz, c.up), c.next) << c.hz << (c.up ? " up" : " down");
    // Each step moves: stepping up from every grid point climbs.
    for (int hz = 20; hz < 20000; hz = StepFrequencyLog(hz, true))
        ASSERT_GT(StepFrequencyLog(hz, true), hz);
}

TEST(EqValues, QStep)
{
    EXPECT_FLOAT_EQ(*StepBandQ(1.0f, true), 1.05f);
    EXPECT_FLOAT_EQ(*StepBandQ(1.0f, false), 0.95f);
    // Near the ends the step may overshoot by a hair; the band edit clamps it.
    EXPECT_FLOAT_EQ(*StepBandQ(8.98f, true), 9.03f);
    EXPECT_FALSE(StepBandQ(9.0f, true));
    EXPECT_FALSE(StepBandQ(0.5f, false));
}

} // namespace
} // namespace kx
