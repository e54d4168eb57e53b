#pragma once
// Deep, narrow dips of a measurement: cancellations that a boost cannot
// fill (more level there goes into the cancellation as well), so the fit
// leaves them alone and the curve shows them.
#include <vector>

#include "measure/fit_curves.h"

namespace kx::measure {

struct Dip {
    // Grid points, inclusive: the whole dip down to its shallow flanks and a
    // margin, which no boost may reach into (a boost on a flank of a
    // cancellation only fills it from the side).
    int first = 0, last = 0;
    double lowHz = 0.0, highHz = 0.0, centreHz = 0.0;
    double depthDb = 0.0;     // below the measurement's one-octave median
};

struct DipRule {
    double depthDb = 6.0;       // the deepest point is at least this far below the median
    double maxOctaves = 0.5;    // and the dip where it is more than half that deep no wider
    double flankDb = 1.0;       // the dip runs on while this far below the median
    double marginOctaves = 1.0 / 12.0;
};

// Dips of `curves.measured` inside the range, lowest frequency first.
std::vector<Dip> FindDips(const GridCurves &curves, const DipRule &rule = {});

} // namespace kx::measure
