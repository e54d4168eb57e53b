#pragma once
// One second-order section and its magnitude, evaluated the plain way.
#include <span>

#include "model/limits.h"

namespace kx {

inline constexpr double kCurveSampleRate = 48000.0;
// A section whose power gain |H|^2 is at or below kFloorPower counts as kFloorDb.
inline constexpr double kFloorPower = 1e-8;
inline constexpr double kFloorDb = -400.0;

// H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2)
struct Biquad {
    double b0 = 1.0, b1 = 0.0, b2 = 0.0;
    double a1 = 0.0, a2 = 0.0;
};

// |H|^2 at `freqHz` by complex evaluation on the unit circle.
double SectionPower(const Biquad &section, double freqHz);

// 10 log10 |H|^2 with the floor applied.
double SectionDb(const Biquad &section, double freqHz);

// SectionDb at every point of the frequency grid `x`, one complex evaluation
// and one logarithm per point. The reference the fast path is held to.
void SectionResponseDb(const Biquad &section, std::span<const double, kCurvePoints> x,
                       std::span<double, kCurvePoints> out);

} // namespace kx
