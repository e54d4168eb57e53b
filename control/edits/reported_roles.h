#pragma once
// What the amplifier reports about roles, link, lock and bridges. For the
// live set the window follows (and a reported unlock while linked ends
// link mode on the amplifier too); a stored scene's set only keeps the
// values.
#include <span>

#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

enum class ReportFor {
    Live,         // scene 0: the window shows it
    StoredScene,  // a cached scene: values only
};

// The role is kept, the crossover is not touched. A code the panel does not
// know is taken as empty.
EditResult ApplyReportedRole(ParameterSet &set, int output, int32_t role, ReportFor target);

// Live: linked means locked too, and the partners follow the roles;
// unlinked clears them. Stored scene: only the flag.
EditResult ApplyReportedLink(ParameterSet &set, bool on, ReportFor target);

// Live: an unlocked amplifier cannot stay linked, so link mode ends and the
// amplifier is told. Stored scene: only the flag.
EditResult ApplyReportedLock(ParameterSet &set, bool on, ReportFor target);

// Up to four bridge bytes, pair 0 first; a byte other than 0 bridges.
EditResult ApplyReportedBridges(ParameterSet &set, std::span<const uint8_t> flags, ReportFor target);

} // namespace kx::edits
