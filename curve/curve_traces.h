#pragma once
// Extra lines the curve control draws for the output being edited, under
// its response: a measurement, the response it is predicted to give with
// the output's settings, a fit's preview and the target, plus the dips a
// fit leaves alone, shaded. Levels are on the response grid.
#include <array>
#include <vector>

#include "model/limits.h"

namespace kx {

enum class TraceKind { Measured, Target, Predicted, Preview };

struct CurveTrace {
    TraceKind kind = TraceKind::Measured;
    std::array<double, kCurvePoints> db{};
    int first = 0, last = -1;  // grid points drawn, inclusive
};

struct CurveTraces {
    std::vector<CurveTrace> lines;
    std::vector<std::array<double, 2>> dips;  // low and high Hz
    bool Empty() const { return lines.empty() && dips.empty(); }
};

} // namespace kx
