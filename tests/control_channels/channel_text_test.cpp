// Gain, main-volume and delay texts, and typed delays in each unit.
#include "control/channel_text.h"

#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kx {
namespace {

// Tenths are cut to half-decibel steps toward zero: -27 and -29 both give -2.5dB, and -3 gives
// 0.0dB. With the default minimum, -600 gives an empty text.
TEST(ChannelText, GainShowsHalfDecibelsTruncatedTowardZero)
{
    const struct { int tenths; const char *text; } cases[] = {
        {0, "0.0dB"},      {-5, "-0.5dB"},     {-3, "0.0dB"},     {-27, "-2.5dB"},
        {-29, "-2.5dB"},   {-100, "-10.0dB"},  {-599, "-59.5dB"}, {-600, ""}};
    for (const auto &c : cases)
        EXPECT_EQ(GainText(c.tenths), c.text) << c.tenths;
    // A second argument of -500 makes -600 an ordinary value instead of off.
    EXPECT_EQ(GainText(-600, -500), "-60.0dB");  // "off" follows the first slider's minimum
}

// Whole decibels are shown without a decimal, and -60 gives the empty off text.
TEST(ChannelText, MainVolumeWholeDecibelsOffAtMinus60)
{
    EXPECT_EQ(MainVolumeText(6), "6dB");
    EXPECT_EQ(MainVolumeText(0), "0dB");
    EXPECT_EQ(MainVolumeText(-59), "-59dB");
    EXPECT_EQ(MainVolumeText(-60), "");
}

// 519 cm and 204 in each equal the 15 ms maximum. Typed values are cut to whole units first, so
// 99.9 cm counts as 99 cm. Results are clamped to 0..15 ms, and NaN gives 0.
TEST(ChannelText, TypedDelaysAreTruncatedClampedAndConverted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { double typed; DelayUnit unit; float ms; } cases[] = {
        {600, DelayUnit::Cm, 15.0f},
        {100, DelayUnit::Cm, 100.0f * 15.0f / 519.0f},
        {99.9, DelayUnit::Cm, 99.0f * 15.0f / 519.0f},
        {-5, DelayUnit::Cm, 0.0f},
        {1e30, DelayUnit::Cm, 15.0f},
        {250, DelayUnit::In, 15.0f},
        {102.7, DelayUnit::In, 102.0f * 15.0f / 204.0f},
        {2.5, DelayUnit::Ms, 2.5f},
        {20, DelayUnit::Ms, 15.0f},
        {-1, DelayUnit::Ms, 0.0f},
        {nan, DelayUnit::Ms, 0.0f},
    };
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(DelayFromTyped(c.typed, c.unit), c.ms) << c.typed << " unit " << int(c.unit);
}

// The last argument chooses whether the unit suffix is shown. 100 cm in inches is 100 * 204 / 519
// = 39.3, shown as 39.
TEST(ChannelText, DelaysShowInTheirUnitAndStayShowable)
{
    const float cm100 = 100.0f * 15.0f / 519.0f;
    EXPECT_EQ(DelayText(15.0f, DelayUnit::Cm, true), "519 cm");
    EXPECT_EQ(DelayText(cm100, DelayUnit::Cm, true), "100 cm");
    EXPECT_EQ(DelayText(cm100, DelayUnit::In, true), "39 in");
    EXPECT_EQ(DelayText(15.0f, DelayUnit::In, false), "204");
    EXPECT_EQ(DelayText(2.5f, DelayUnit::Ms, true), "2.500 ms");
    EXPECT_EQ(DelayText(2.5f, DelayUnit::Ms, false), "2.500");

    // 2 ms is 2 * 519 / 15 = 69.2 cm, which quantises to 69 cm converted back to ms.
    EXPECT_FLOAT_EQ(QuantiseDelay(2.0f, DelayUnit::Cm), 69.0f * 15.0f / 519.0f);  // 69.2 cm
    EXPECT_FLOAT_EQ(QuantiseDelay(cm100, DelayUnit::Cm), cm100);
    EXPECT_FLOAT_EQ(QuantiseDelay(20.0f, DelayUnit::Cm), 15.0f);
    EXPECT_FLOAT_EQ(QuantiseDelay(20.0f, DelayUnit::Ms), 15.0f);
    EXPECT_FLOAT_EQ(QuantiseDelay(-1.0f, DelayUnit::In), 0.0f);
}

// Distances saturate at the int limits and NaN becomes 0. 2 ms in inches is 2 * 204 / 15 = 27.2,
// so it becomes 27. A value in ms is only clamped, so 2.9 stays 2.9 even though its distance is 2.
TEST(ChannelText, DelayDistancesSaturateAndTakeNaNAsZero)
{
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char *what;
        float ms;
        DelayUnit unit;
        int distance;
        float quantised;  // QuantiseDelay clamps what DelayDistance gives
    };
    const Row rows[] = {
        {"inf ms", inf, DelayUnit::Ms, INT_MAX, 0.0f},
        {"-inf cm", -inf, DelayUnit::Cm, INT_MIN, 0.0f},
        {"NaN in", nan, DelayUnit::In, 0, 0.0f},
        {"NaN ms", nan, DelayUnit::Ms, 0, 0.0f},
        {"1e30 cm", 1e30f, DelayUnit::Cm, INT_MAX, 15.0f},
        {"-1e30 in", -1e30f, DelayUnit::In, INT_MIN, 0.0f},
        {"1e30 ms", 1e30f, DelayUnit::Ms, INT_MAX, 15.0f},
        {"2.9 ms unchanged", 2.9f, DelayUnit::Ms, 2, 2.9f},
        {"15 ms as cm unchanged", 15.0f, DelayUnit::Cm, 519, 15.0f},
        {"2 ms as in unchanged", 2.0f, DelayUnit::In, 27, 27.0f * 15.0f / 204.0f},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(DelayDistance(r.ms, r.unit), r.distance) << r.what;
        EXPECT_FLOAT_EQ(QuantiseDelay(r.ms, r.unit), r.quantised) << r.what;
    }
}

// Only the leading number is read: trailing text is ignored, fractions are cut toward zero, and
// text with no leading digits gives 0. TypedNumber also skips leading spaces.
TEST(ChannelText, TypedNumbersReadTheirLeadingNumber)
{
    EXPECT_EQ(TypedInt("10dB"), 10);
    EXPECT_EQ(TypedInt("-7.9"), -7);
    EXPECT_EQ(TypedInt("abc"), 0);
    // Too big for an int: the nearest end, never a wrapped value.
    EXPECT_EQ(TypedInt("4294967297"), INT_MAX);
    EXPECT_EQ(TypedInt("-4294967297"), INT_MIN);
    EXPECT_EQ(TypedInt("99999999999999999999999"), INT_MAX);
    EXPECT_DOUBLE_EQ(TypedNumber("-2.5dB"), -2.5);
    EXPECT_DOUBLE_EQ(TypedNumber(" 3 ms"), 3.0);
    EXPECT_DOUBLE_EQ(TypedNumber("x3"), 0.0);
}

} // namespace
} // namespace kx
