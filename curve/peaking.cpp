/*
 * Computes a peaking band's biquad, normalised so a0 is 1, from a bandwidth term t that is derived
 * from Q and the band's edge frequency wl.
 */
#include "curve/peaking.h"

#include <cmath>
#include <numbers>

namespace kx {

Biquad PeakingBand(double f0, double gainDb, double q, double sampleRate)
{
    const double v = std::pow(10.0, gainDb / 20.0);
    const double w0 = 2.0 * std::numbers::pi * f0 / sampleRate;
    const double s = std::sin(w0);
    const double c = std::cos(w0);
    const double wl = (std::sqrt(4.0 * q * q + 1.0) - 1.0) * w0 / (2.0 * q);
    double t = std::sin(wl) * s / (2.0 * (std::cos(wl) - c));
    // Scaling t by the linear gain makes a cut's numerator and denominator the boost's swapped, so
    // the cut exactly inverts the boost of the same size.
    if (v < 1.0)
        t *= v;
    const double d = 2.0 * t + s;

    Biquad b;
    b.a1 = -4.0 * t * c / d;
    b.a2 = (2.0 * t - s) / d;
    b.b0 = (2.0 * t + v * s) / d;
    b.b1 = b.a1;
    b.b2 = (2.0 * t - v * s) / d;
    return b;
}

} // namespace kx
