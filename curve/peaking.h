#pragma once
#include "curve/biquad.h"

namespace kx {

// Peaking equaliser band at `f0` Hz with `gainDb` boost or cut and quality
// `q`. A cut narrows the bandwidth term by the linear gain, so a cut is the
// mirror image of the boost of the same size.
Biquad PeakingBand(double f0, double gainDb, double q, double sampleRate = kCurveSampleRate);

} // namespace kx
