#pragma once
// Bridging: the two outputs of a pair driven as one. Switching a bridge on
// makes the pair's second output a copy of its first.
#include "control/channel_text.h"
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// Flag `pair` (outputs 2p and 2p + 1) as the user or a reset left it. A
// pair whose option the layout does not have cannot be bridged: its flag
// goes off. On, output 2p + 1 takes everything of output 2p (equaliser,
// crossover, EQ bypass, gain, delay, input routing and levels, role, phase,
// mute) and each of those goes out; off changes only the flag. The flags
// themselves are not sent here (BridgeFlagsCommand).
EditResult SetOutputBridge(ParameterSet &set, const WireFormat &wire, int pair, bool on, DelayUnit unit,
                           bool optionShown);

// The four bridge flags in one command.
CommandData BridgeFlagsCommand(const ParameterSet &set);

} // namespace kx::edits
