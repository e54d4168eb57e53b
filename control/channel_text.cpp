/*
 * Converts between the channel controls' values and their text. Typed numbers are parsed with
 * saturation, gain and main volume are formatted, and delays are converted between milliseconds
 * and whole centimetres or inches, scaled linearly so that 15 ms equals the maximum distance.
 * DelayDistance is the shared conversion step: QuantiseDelay and DelayText both go through it, so
 * a quantised delay and its shown distance agree.
 */
#include "control/channel_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kx {

DelayUnit DelayUnitFromIndex(int index)
{
    // Only 1 and 2 name distance units. Any other index, negative ones included, gives
    // milliseconds.
    return index == 1 ? DelayUnit::Cm : index == 2 ? DelayUnit::In : DelayUnit::Ms;
}

double TypedNumber(const std::string &text)
{
    // strtod skips leading spaces and stops where the number ends: "12.5dB" gives 12.5, and "dB"
    // gives 0.
    return std::strtod(text.c_str(), nullptr);
}

int TypedInt(const std::string &text)
{
    // Saturated: a long too big for an int must not wrap into another value.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

std::string GainText(int tenths, int offAt)
{
    if (tenths == offAt)
        return {};
    // e.g. -37 tenths: -37/5 is -7 halves, shown as "-3.5dB". 37 gives "3.5dB".
    const int halves = tenths / 5;  // integer division truncates toward zero
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1fdB", halves * 0.5);
    return buf;
}

std::string MainVolumeText(int db)
{
    if (db == -60)
        return {};
    char buf[32];
    // %g drops the fraction of a whole number, e.g. -12 gives "-12dB".
    std::snprintf(buf, sizeof buf, "%gdB", static_cast<double>(db));
    return buf;
}

namespace {

int DistanceMax(DelayUnit unit) { return unit == DelayUnit::Cm ? kMaxDelayCm : kMaxDelayIn; }

// Saturated at the int range, NaN as 0: converting a float outside the range is undefined.
int SaturatedInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

} // namespace

int DelayDistance(float ms, DelayUnit unit)
{
    // Milliseconds are truncated to the whole ms.
    if (unit == DelayUnit::Ms)
        return SaturatedInt(std::trunc(ms));
    // e.g. 7.5 ms in cm: 7.5*519/15 = 259.5, which roundf makes 260.
    return SaturatedInt(std::roundf(ms * static_cast<float>(DistanceMax(unit)) / kMaxDelayMs));
}

float QuantiseDelay(float ms, DelayUnit unit)
{
    // Non-finite input gives 0 in every unit.
    if (unit == DelayUnit::Ms || !std::isfinite(ms))
        return std::isfinite(ms) ? std::clamp(ms, 0.0f, kMaxDelayMs) : 0.0f;
    const int max = DistanceMax(unit);
    const int d = std::clamp(DelayDistance(ms, unit), 0, max);
    // The result is a whole number of steps of 15/max ms, e.g. one inch is 15/204, about 0.0735
    // ms.
    return static_cast<float>(d) * kMaxDelayMs / static_cast<float>(max);
}

float DelayFromTyped(double typed, DelayUnit unit)
{
    if (!std::isfinite(typed))
        typed = 0;
    if (unit == DelayUnit::Ms)
        return std::clamp(static_cast<float>(typed), 0.0f, kMaxDelayMs);
    const int max = DistanceMax(unit);
    // Truncated before clamping so huge typed values cannot overflow the int.
    const double whole = std::clamp(std::trunc(typed), 0.0, static_cast<double>(max));
    // e.g. typed 100.9 cm: truncated to 100, giving 100*15/519, about 2.890 ms.
    return static_cast<float>(whole) * kMaxDelayMs / static_cast<float>(max);
}

std::string DelayText(float ms, DelayUnit unit, bool withUnit)
{
    char buf[32];
    if (unit == DelayUnit::Ms)
        std::snprintf(buf, sizeof buf, withUnit ? "%.3f ms" : "%.3f", static_cast<double>(ms));
    else
        std::snprintf(buf, sizeof buf, withUnit ? (unit == DelayUnit::Cm ? "%d cm" : "%d in") : "%d",
                      DelayDistance(ms, unit));
    return buf;
}

} // namespace kx
