#pragma once
// Fractional-octave smoothing of levels in dB.
#include <span>
#include <vector>

namespace kx::measure {

// 1/N octave; None leaves the levels as they are.
enum class Smoothing { None = 0, Third = 3, Sixth = 6, Twelfth = 12 };

// Each level becomes the mean of the levels whose frequency lies within a
// window 1/N octave wide centred on its own frequency in log scale (bounds
// included). `hz` must be rising. The mean is of the dB values, as a
// measurement display shows them; a deep notch therefore pulls its window
// down less than a power average would let it fill in.
std::vector<double> SmoothLevels(std::span<const double> hz, std::span<const double> db, Smoothing smoothing);

} // namespace kx::measure
