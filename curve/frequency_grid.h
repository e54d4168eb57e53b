#pragma once
// The fixed 512-point frequency grid of every response curve: logarithmic
// from about 1.02 Hz to 24000 Hz at index 510, with the sample rate itself
// at index 511.
#include <array>
#include <span>

#include "model/limits.h"

namespace kx {

void MakeFrequencyGrid(std::span<double, kCurvePoints> x);

// The grid, computed once.
const std::array<double, kCurvePoints> &FrequencyGrid();

} // namespace kx
