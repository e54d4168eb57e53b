/*
 * Brings a measurement and its target onto the shared frequency grid and chooses the fitted range.
 * PrepareCurves smooths the measurement and resamples it and the target with LevelsAt. It finds
 * the grid points the measurement spans and lets SelectRange narrow them to the requested range.
 * Last, it shifts the measured levels by the mean target-minus-measured difference over that
 * range.
 */
#include "measure/fit_curves.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "curve/frequency_grid.h"

namespace kx::measure {

void LevelsAt(std::span<const double> hz, std::span<const double> db, std::span<const double> at,
              std::span<double> out)
{
    // Only as many points as both spans hold are used; with none, every output is 0 dB.
    const size_t n = std::min(hz.size(), db.size());
    for (size_t k = 0; k < at.size() && k < out.size(); ++k) {
        const double f = at[k];
        if (n == 0) {
            out[k] = 0.0;
        } else if (f <= hz[0]) {
            out[k] = db[0];
        } else if (f >= hz[n - 1]) {
            out[k] = db[n - 1];
        } else {
            // Here hz[0] < f < hz[n-1], so j, the first point above f, lies in 1..n-1. Points of
            // 100 Hz at 0 dB and 200 Hz at 6 dB give about 3 dB at 141.4 Hz, where t is 0.5.
            const size_t j = size_t(std::upper_bound(hz.begin(), hz.begin() + long(n), f) - hz.begin());
            const double t = std::log(f / hz[j - 1]) / std::log(hz[j] / hz[j - 1]);
            out[k] = db[j - 1] + t * (db[j] - db[j - 1]);
        }
    }
}

std::string SelectRange(GridCurves &c, double lowHz, double highHz)
{
    const auto &grid = FrequencyGrid();
    // The last grid point is the sample rate itself, never drawn or fitted.
    const int top = kCurvePoints - 2;
    const int first = std::clamp(c.first, 0, top), last = std::clamp(c.last, 0, top);
    const double low = std::max({lowHz, double(kMinFrequency), grid[size_t(first)]});
    const double high = std::min({highHz, double(kMaxFrequency), grid[size_t(last)]});
    c.rangeFirst = int(std::lower_bound(grid.begin(), grid.begin() + top + 1, low) - grid.begin());
    c.rangeLast = int(std::upper_bound(grid.begin(), grid.begin() + top + 1, high) - grid.begin()) - 1;
    // A usable range needs more than a third of an octave and at least four grid points; otherwise
    // rangeLast = rangeFirst - 1 leaves it empty and the message is returned.
    if (c.first <= c.last && high > low * std::exp2(1.0 / 3.0) && c.RangeSize() >= 4)
        return {};
    char m[160];
    std::snprintf(m, sizeof m, "the measurement (%.0f..%.0f Hz) leaves less than a third of an octave of the range %.0f..%.0f Hz",
                  grid[size_t(first)], grid[size_t(last)], lowHz, highHz);
    c.rangeFirst = 0;
    c.rangeLast = -1;
    return m;
}

PrepareOutcome PrepareCurves(const MeasuredResponse &measurement, const MeasuredResponse *target,
                             const CurveSetup &setup)
{
    PrepareOutcome out;
    GridCurves &c = out.curves;
    if (measurement.Size() < 2) {
        out.error = "the measurement has fewer than two points";
        return out;
    }
    const auto &grid = FrequencyGrid();
    const std::vector<double> smoothed = SmoothLevels(measurement.hz, measurement.db, setup.smoothing);
    LevelsAt(measurement.hz, smoothed, grid, c.measured);
    if (target)
        LevelsAt(target->hz, target->db, grid, c.target);
    else
        c.target.fill(0.0);

    const auto &x = measurement.hz;
    const int top = kCurvePoints - 2;
    // first is the lowest grid point at or above the lowest measured frequency and last the
    // highest at or below the highest, so covered points never rest on LevelsAt's held end levels.
    c.first = int(std::lower_bound(grid.begin(), grid.begin() + top + 1, x.front()) - grid.begin());
    c.last = int(std::upper_bound(grid.begin(), grid.begin() + top + 1, x.back()) - grid.begin()) - 1;
    out.error = SelectRange(c, setup.lowHz, setup.highHz);
    if (!out.Ok())
        return out;
    double sum = 0.0;
    for (int i = c.rangeFirst; i <= c.rangeLast; ++i)
        sum += c.target[size_t(i)] - c.measured[size_t(i)];
    // RangeSize is at least 4 here, since SelectRange succeeded.
    c.offsetDb = sum / c.RangeSize();
    for (double &v : c.measured)
        v += c.offsetDb;
    return out;
}

} // namespace kx::measure
