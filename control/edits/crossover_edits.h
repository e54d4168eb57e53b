#pragma once
// Edits of the current output's crossover filters. Each reaches the
// partner and every member of the synchronise group.
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// A corner frequency from the edit: clamped to 20..20000 Hz, and kept on
// its side of the other filter (a high-pass never above the low-pass).
EditResult SetFilterFrequency(ParameterSet &set, bool highPass, int hz);
// Slope 0..8 and type 1..3 from the lists; the same value again is no edit.
EditResult SetFilterSlope(ParameterSet &set, bool highPass, int slope);
EditResult SetFilterType(ParameterSet &set, bool highPass, int type);
// A crossover handle dragged on the curve (the curve keeps the two handles
// apart itself).
EditResult DragFilterHandle(ParameterSet &set, bool highPass, int hz);

// The frequency the edit's text stands for once limited as above.
int LimitFilterFrequency(const ParameterSet &set, bool highPass, int hz);

} // namespace kx::edits
