/*
 * Compares, copies and replays the tuning one piece at a time through ForEachTuningPiece. Each
 * piece is compared whole with ==.
 */
#include "control/history/tuning.h"

namespace kx::history {

bool TuningDiffers(const ParameterValues &a, const ParameterValues &b)
{
    bool differs = false;
    // Once one piece differs, the || skips comparing the rest.
    ForEachTuningPiece([&](auto get) { differs = differs || !(get(a) == get(b)); });
    return differs;
}

void CopyTuning(ParameterValues &target, const ParameterValues &from)
{
    ForEachTuningPiece([&](auto get) { get(target) = get(from); });
}

void ReplayStep(ParameterValues &target, const ParameterValues &stepFrom, const ParameterValues &stepTo)
{
    ForEachTuningPiece([&](auto get) {
        if (!(get(stepFrom) == get(stepTo)))
            get(target) = get(stepTo);
    });
}

} // namespace kx::history
