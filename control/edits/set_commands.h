#pragma once
// The command that sends one stored value of a set, addressed to the set's
// scene with source 0. Range commands address the single output c..c.
#include <cstdint>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

CommandData FilterCommand(const ParameterSet &set, int output, bool highPass);
// The band with its own frequency and Q and the given gain (a switched-off
// band goes out with 0 dB).
CommandData BandCommand(const ParameterSet &set, int output, int band, float gainDb);
// The band as the amplifier should play it: its stored gain, or 0 dB when
// it is switched off.
CommandData BandCommand(const ParameterSet &set, int output, int band);
CommandData EqBypassCommand(const ParameterSet &set, int output);
CommandData TrimCommand(const ParameterSet &set, const WireFormat &wire, int output);
CommandData MuteCommand(const ParameterSet &set, int output);
CommandData PhaseCommand(const ParameterSet &set, int output);
CommandData DelayCommand(const ParameterSet &set, int output);

} // namespace kx::edits
