#include "measure/band_response.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "curve/frequency_grid.h"
#include "curve/peaking.h"

namespace kx::measure {

BandGrid::BandGrid(int first, int last)
{
    const auto &grid = FrequencyGrid();
    first = std::max(first, 0);
    last = std::min(last, kCurvePoints - 1);
    const double halfRate = grid[kCurvePoints - 2];
    for (int i = first; i <= last; ++i) {
        // |B(w)|^2 = (c P - s M)^2 + 4 s c Q^2 with s = sin^2(w/2), c = cos^2(w/2):
        // the form the output's response is computed in.
        const double theta = std::numbers::pi * (grid[size_t(i)] * 0.5 / halfRate);
        const double sn = std::sin(theta), cs = std::cos(theta);
        hz_.push_back(grid[size_t(i)]);
        s_.push_back(sn * sn);
        c_.push_back(cs * cs);
        sc4_.push_back(4.0 * sn * sn * cs * cs);
    }
}

void BandGrid::PeakingDb(double f0, double gainDb, double q, std::span<double> out) const
{
    const size_t n = std::min(out.size(), hz_.size());
    if (gainDb == 0.0) {
        std::fill(out.begin(), out.begin() + long(n), 0.0);
        return;
    }
    const Biquad b = PeakingBand(f0, gainDb, q);
    // b1 = a1 and b0 + b2 = 1 + a2: numerator and denominator share P and M.
    const double p = 1.0 + b.a1 + b.a2;
    const double m = 1.0 - b.a1 + b.a2;
    const double nq2 = (b.b0 - b.b2) * (b.b0 - b.b2);
    const double dq2 = (1.0 - b.a2) * (1.0 - b.a2);
    const double *s = s_.data(), *c = c_.data(), *sc4 = sc4_.data();
    double *o = out.data();
    for (size_t i = 0; i < n; ++i) {
        const double r = c[i] * p - s[i] * m;
        const double r2 = r * r;
        o[i] = (r2 + sc4[i] * nq2) / (r2 + sc4[i] * dq2);
    }
    for (size_t i = 0; i < n; ++i)
        o[i] = 10.0 * std::log10(o[i]);
}

} // namespace kx::measure
