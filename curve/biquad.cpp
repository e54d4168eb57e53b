/*
 * Evaluates a biquad's power gain and its dB level directly, one complex evaluation per frequency.
 */
#include "curve/biquad.h"

#include <cmath>
#include <complex>
#include <numbers>

namespace kx {

double SectionPower(const Biquad &s, double freqHz)
{
    const double omega = -2.0 * std::numbers::pi * freqHz / kCurveSampleRate;
    const std::complex<double> z1 = std::polar(1.0, -omega);      // e^(-j omega)
    const std::complex<double> z2 = std::polar(1.0, -2.0 * omega);
    // With real coefficients, evaluating at +omega or -omega gives the same power.
    const std::complex<double> h = (s.b0 + s.b1 * z1 + s.b2 * z2) / (1.0 + s.a1 * z1 + s.a2 * z2);
    return std::norm(h);
}

double SectionDb(const Biquad &section, double freqHz)
{
    const double power = SectionPower(section, freqHz);
    // The floor keeps log10 away from zero power, where it would return minus infinity.
    return power <= kFloorPower ? kFloorDb : 10.0 * std::log10(power);
}

void SectionResponseDb(const Biquad &section, std::span<const double, kCurvePoints> x,
                       std::span<double, kCurvePoints> out)
{
    for (int i = 0; i < kCurvePoints; ++i)
        out[i] = SectionDb(section, x[i]);
}

} // namespace kx
