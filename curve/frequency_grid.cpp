/*
 * Builds the frequency grid of the response curves: each point but the last steps logarithmically,
 * x[j] = (rate/2)^((j+1)/(N-1)), so index N-2 lands on half the sample rate and the last holds the
 * rate itself.
 */
#include "curve/frequency_grid.h"

#include <cmath>

#include "curve/biquad.h"

namespace kx {

void MakeFrequencyGrid(std::span<double, kCurvePoints> x)
{
    const double a = std::log10(kCurveSampleRate / 2.0);
    for (int i = 1; i < kCurvePoints; ++i)
        x[i - 1] = std::pow(10.0, a * i / (kCurvePoints - 1));
    x[kCurvePoints - 1] = kCurveSampleRate;
}

const std::array<double, kCurvePoints> &FrequencyGrid()
{
    // A function-local static, so the grid is computed on the first call only and every later call
    // returns the same array.
    static const std::array<double, kCurvePoints> grid = [] {
        std::array<double, kCurvePoints> x{};
        MakeFrequencyGrid(x);
        return x;
    }();
    return grid;
}

} // namespace kx
