/*
 * Smooths dB levels over a sliding window in log frequency, with prefix sums so each window mean
 * costs one subtraction.
 */
#include "measure/smoothing.h"

#include <cmath>

namespace kx::measure {

std::vector<double> SmoothLevels(std::span<const double> hz, std::span<const double> db, Smoothing smoothing)
{
    std::vector<double> out(db.begin(), db.end());
    const int n = static_cast<int>(smoothing);
    if (n <= 0 || hz.size() != db.size() || hz.empty())
        return out;
    // Half the window either side, bounds included.
    const double half = std::exp2(1.0 / (2.0 * n));
    std::vector<double> prefix(db.size() + 1, 0.0);
    for (size_t i = 0; i < db.size(); ++i)
        prefix[i + 1] = prefix[i] + db[i];
    size_t lo = 0, hi = 0;  // window [lo, hi)
    for (size_t i = 0; i < hz.size(); ++i) {
        // Both window ends only move forward because hz rises, and hz[i] always lies in its own
        // window. With Sixth, half is 2^(1/12), about 1.059, so at 1000 Hz the window runs from
        // about 944 to 1059 Hz.
        while (hz[lo] * half < hz[i])
            ++lo;
        while (hi < hz.size() && hz[hi] <= hz[i] * half)
            ++hi;
        out[i] = (prefix[hi] - prefix[lo]) / double(hi - lo);
    }
    return out;
}

} // namespace kx::measure
