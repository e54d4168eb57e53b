#pragma once
// A frequency response as a measurement program exports it: levels in dB
// at strictly rising frequencies, with the phase when the file carried one.
#include <vector>

namespace kx::measure {

struct MeasuredResponse {
    std::vector<double> hz;     // strictly rising, > 0
    std::vector<double> db;
    std::vector<double> phase;  // degrees; empty when the file had none

    bool HasPhase() const { return !phase.empty(); }
    size_t Size() const { return hz.size(); }
};

} // namespace kx::measure
