#pragma once
// Edits of the input side: the source in use and which input rows of it
// feed each output, with the crossing levels that go with them.
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// The source in use becomes `source` (0..8; anything else is refused). The
// switch itself goes to the amplifier separately, and only while connected.
EditResult SelectSource(ParameterSet &set, int source);
CommandData SourceSwitchCommand(const ParameterSet &set);

// Input row `row` of the current source feeds `output` or not. A crossing
// that starts to feed at level 0 would stay silent: it gets +6 dB (100).
EditResult SetInputRoute(ParameterSet &set, const WireFormat &wire, int row, int output, bool on);

// Output `to` takes output `from`'s routing, crossing levels and crossing
// phases for every source (values only).
void CopyMixSettings(ParameterSet &set, int from, int to);
// The crossing levels of `output` for every source and input row 0..3.
EditResult SendMixLevels(const ParameterSet &set, int output);
// The routing mask of `output` for every source.
EditResult SendRouting(const ParameterSet &set, const WireFormat &wire, int output);

// The source a device code stands for: 0x51..0x59 map to 0..8 except
// 0x55, which like any unknown code maps to 4.
int SourceFromDeviceCode(int code);
// A reported crossing level as stored: below 1 on a crossing that the
// routing mask says feeds the output, the level is taken as 100.
int32_t ReportedCrossingLevel(const ParameterSet &set, int source, int row, int output, int level);

} // namespace kx::edits
