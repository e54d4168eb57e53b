#pragma once
// The commands that take the amplifier from one tuning to another: only
// what differs goes out, each value with the same command the edits send
// for it. Undo, redo and the A/B slots are built on it.
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::history {

enum class Packing {
    // One command per output and value, as the edits send them: taking a
    // step back puts on the wire what editing back to the old value would.
    AsEdits,
    // Neighbouring outputs' values of one kind share a range command, so a
    // switch between two tunings takes as few exchanges as possible.
    Fewest,
};

// `now` is what the amplifier holds, `target` what it is to hold (both live
// sets; the commands address `target`'s scene). Commands go out in this
// order: lock and link (linking makes the amplifier copy the pairs' values,
// which what follows overrides), source, then per output roles, filters,
// bands, EQ bypass, gains, mutes, phases, delays; then routing, crossing
// levels, input phases and cross-source mix; the bridge flags last, as the
// bridge edit sends them. Views are marked for every piece that differs,
// also where the wire does not change.
edits::EditResult TuningChange(const ParameterSet &now, const ParameterSet &target, const edits::WireFormat &wire,
                               Packing packing);

} // namespace kx::history
