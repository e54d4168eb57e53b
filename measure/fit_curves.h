#pragma once
// A measurement and its target brought onto the response grid, the grid the
// output's own response is computed on, so that "measurement + response"
// is a plain sum point by point.
#include <array>
#include <span>
#include <string>

#include "measure/measured_response.h"
#include "measure/smoothing.h"
#include "model/limits.h"

namespace kx::measure {

using GridLevels = std::array<double, kCurvePoints>;

// Linear in log frequency between the points of (hz, db), the end levels
// held beyond them.
void LevelsAt(std::span<const double> hz, std::span<const double> db, std::span<const double> at,
              std::span<double> out);

struct CurveSetup {
    Smoothing smoothing = Smoothing::Sixth;
    double lowHz = 20.0;  // range the measurement is aligned and fitted over
    double highHz = 20000.0;
};

struct GridCurves {
    GridLevels measured{};  // smoothed, then shifted by offsetDb onto the target
    GridLevels target{};
    int first = 0, last = -1;            // grid points the measurement covers
    int rangeFirst = 0, rangeLast = -1;  // the range, within those
    double offsetDb = 0.0;

    bool Covers(int i) const { return i >= first && i <= last; }
    bool InRange(int i) const { return i >= rangeFirst && i <= rangeLast; }
    int RangeSize() const { return rangeLast - rangeFirst + 1; }
};

struct PrepareOutcome {
    GridCurves curves;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Sets the range of `curves` (whose measured levels cover grid points
// first..last) to lowHz..highHz, limited to 20..20000 Hz and to what the
// measurement covers. Less than a third of an octave left is an error.
[[nodiscard]] std::string SelectRange(GridCurves &curves, double lowHz, double highHz);

// `target` null: flat at 0 dB. The range is limited to 20..20000 Hz and to
// what the measurement covers; less than a third of an octave left is an error.
[[nodiscard]] PrepareOutcome PrepareCurves(const MeasuredResponse &measurement, const MeasuredResponse *target,
                                           const CurveSetup &setup);

} // namespace kx::measure
