#include "control/eq_values.h"

#include "control/channel_text.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kx {

namespace {
constexpr int kSteps = 200;
const double kLogLow = std::log10(20.0);
const double kLogSpan = std::log10(20000.0) - std::log10(20.0);
} // namespace

double LeadingNumber(const std::string &text)
{
    const double v = std::strtod(text.c_str(), nullptr);
    return std::isfinite(v) ? v : 0.0;
}

int ParseFrequencyText(const std::string &text)
{
    size_t at = text.find('K', 1);
    if (at == std::string::npos)
        at = text.find('k', 1);
    if (at == std::string::npos)
        return TypedInt(text);
    const long a = TypedInt(text.substr(0, at));
    const long b = at + 1 < text.size() ? TypedInt(text.substr(at + 1, 1)) : 0;
    const long v = (a * 10 + b) * 100;
    return static_cast<int>(std::clamp<long>(v, INT_MIN, INT_MAX));
}

int StepFrequencyLog(int hz, bool up)
{
    // A frequency the amplifier could not hold has no logarithm; step from 1 Hz.
    const double f = std::max(hz, 1);
    const int i = static_cast<int>(std::trunc((std::log10(f) - kLogLow) * kSteps / kLogSpan));
    // Clamped at both ends: a frequency outside the range (from a file or a
    // reply) steps onto the grid's end rather than further out.
    auto at = [](int step) {
        step = std::clamp(step, 0, kSteps);
        return static_cast<int>(std::lround(std::pow(10.0, kLogLow + kLogSpan * step / kSteps)));
    };
    int next = at(up ? i + 1 : i - 1);
    if (next == hz)
        next = at(up ? i + 2 : i - 2);
    return next;
}

std::optional<float> StepBandQ(float q, bool up)
{
    if (up) {
        if (std::fabs(q - 9.0f) < 0.01f)
            return std::nullopt;
        return q + 0.01f > 9.0f ? 9.0f : q + 0.05f;
    }
    if (std::fabs(q - 0.5f) < 0.01f)
        return std::nullopt;
    return q - 0.01f < 0.5f ? 0.5f : q - 0.05f;
}

} // namespace kx
