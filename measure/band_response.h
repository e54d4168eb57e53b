#pragma once
// Peaking bands evaluated on a stretch of the response grid, many times over
// while a fit searches: the grid's trigonometry is taken once, so each
// evaluation is a few multiplications and one logarithm per point.
#include <span>
#include <vector>

namespace kx::measure {

class BandGrid {
public:
    // Grid points first..last (inclusive) of the response grid.
    BandGrid(int first, int last);

    size_t Size() const { return hz_.size(); }
    std::span<const double> Hz() const { return hz_; }

    // The band's level in dB at every point, from the same coefficients the
    // output's response uses. A 0 dB band is 0 everywhere.
    void PeakingDb(double f0, double gainDb, double q, std::span<double> out) const;

private:
    std::vector<double> hz_, s_, c_, sc4_;
};

} // namespace kx::measure
