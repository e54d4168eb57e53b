/*
 * Finds narrow dips in the measured levels over the fitted range. Each range point gets a depth:
 * how far it lies below the median of the covered levels within half an octave either side. One
 * pass over those depths then takes each point at least rule.depthDb deep and widens it to its
 * half-depth and flank stretches. It drops dips wider than rule.maxOctaves, adds the frequency
 * margin and merges dips that touch.
 */
#include "measure/dips.h"

#include <algorithm>
#include <cmath>

#include "curve/frequency_grid.h"

namespace kx::measure {

std::vector<Dip> FindDips(const GridCurves &c, const DipRule &rule)
{
    std::vector<Dip> dips;
    const auto &grid = FrequencyGrid();
    const int n = c.RangeSize();
    // With fewer than three range points there is no room for a dip with flanks, so the result is
    // empty.
    if (n < 3)
        return dips;
    // The median of the covered levels within half an octave either side: a
    // dip narrower than that window cannot move it, unlike a mean.
    const double half = std::sqrt(2.0);
    std::vector<double> depth(static_cast<size_t>(n));
    std::vector<double> window;
    // Both window ends only move up as i rises, so the window slides; hi stops one past c.last, so
    // only covered points enter it.
    int lo = c.first, hi = c.first;
    for (int k = 0; k < n; ++k) {
        const int i = c.rangeFirst + k;
        while (grid[size_t(lo)] * half < grid[size_t(i)])
            ++lo;
        while (hi <= c.last && grid[size_t(hi)] <= grid[size_t(i)] * half)
            ++hi;
        window.assign(c.measured.begin() + lo, c.measured.begin() + hi);
        // The element at size/2, which for an even count is the upper of the two middle values.
        const auto mid = window.begin() + long(window.size() / 2);
        std::nth_element(window.begin(), mid, window.end());
        // Positive means below the median: a level of 80 dB under a median of 88 dB gives a depth
        // of 8.
        depth[size_t(k)] = *mid - c.measured[size_t(i)];
    }

    const auto hzAt = [&](int k) { return grid[size_t(c.rangeFirst + k)]; };
    // The stretch around k that stays at least `above` deep.
    const auto spanWhile = [&](int k, double above, int &a, int &b) {
        a = b = k;
        while (a > 0 && depth[size_t(a - 1)] >= above)
            --a;
        while (b + 1 < n && depth[size_t(b + 1)] >= above)
            ++b;
    };
    const double margin = std::exp2(rule.marginOctaves);
    int k = 0;
    while (k < n) {
        if (depth[size_t(k)] < rule.depthDb) {
            ++k;
            continue;
        }
        int a, b, fa, fb;
        spanWhile(k, rule.depthDb / 2.0, a, b);
        spanWhile(k, rule.flankDb, fa, fb);
        // Resuming past both stretches keeps a dip, broad ones included, from being found again at
        // each of its points.
        k = std::max(b, fb) + 1;
        if (std::log2(hzAt(b) / hzAt(a)) > rule.maxOctaves)
            continue;  // broad: a boost can lift it
        int deepest = a;
        for (int j = a; j <= b; ++j)
            if (depth[size_t(j)] > depth[size_t(deepest)])
                deepest = j;
        // With the default margin of 1/12 octave, margin is about 1.059, so a flank ending at 1000
        // Hz takes in grid points up to about 1059 Hz.
        const double lowEdge = hzAt(fa) / margin, highEdge = hzAt(fb) * margin;
        while (fa > 0 && hzAt(fa - 1) >= lowEdge)
            --fa;
        while (fb + 1 < n && hzAt(fb + 1) <= highEdge)
            ++fb;
        Dip d;
        d.first = c.rangeFirst + fa;
        d.last = c.rangeFirst + fb;
        d.centreHz = hzAt(deepest);
        d.depthDb = depth[size_t(deepest)];
        // Dips whose flanks meet are one stretch, named after the deeper.
        if (!dips.empty() && d.first <= dips.back().last + 1) {
            Dip &prev = dips.back();
            if (d.depthDb > prev.depthDb) {
                prev.depthDb = d.depthDb;
                prev.centreHz = d.centreHz;
            }
            prev.last = std::max(prev.last, d.last);
        } else {
            dips.push_back(d);
        }
    }
    for (Dip &d : dips) {
        d.lowHz = grid[size_t(d.first)];
        d.highHz = grid[size_t(d.last)];
    }
    return dips;
}

} // namespace kx::measure
