#pragma once
// A whole equaliser computed for the current output (the automatic EQ)
// taken in as one edit.
#include <span>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// `bands` holds a value for each of the current output's bands in use, in
// order. Every band whose value differs is edited as if its row had been
// typed, so the synchronise group, the partner and the EQ bypass follow the
// same rules as any band edit; unchanged bands send nothing. The commands
// of all of them, in band order, make the one edit returned. A list that
// does not match the bands in use is no edit.
EditResult ApplyBandSet(ParameterSet &set, std::span<const EqBand> bands);

} // namespace kx::edits
