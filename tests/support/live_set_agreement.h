#pragma once
// Does the panel hold what the amplifier holds? One comparison for every
// test that asks, field by field, with a readable list of what differs.
//
// The panel's live set is sent, in thought, to a copy of the amplifier
// through the very command builders the panel's edits use; wherever that
// copy then differs from the real amplifier, the two disagree. So the check
// never re-derives a unit conversion of its own, and a field the panel does
// not keep (solo, the link pairs, bands beyond those in use) can never
// differ.
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"
#include "profiles/scene_names.h"
#include "sim/amplifier_state.h"

#include <string>
#include <vector>

namespace kx::test {

struct AgreementOptions {
    edits::WireFormat wire{true, 4};          // as the panel talks to the simulated amplifier
    const profiles::SceneNameSlots *names = nullptr;   // the panel's scene names, compared when given
    std::string codePage = "GBK";
};

// One line per field that differs, as
//   "out 2 trim100: panel 200, amplifier 0"
// (outputs, sources and input rows counted from 0, values in the
// amplifier's own units). Empty when the two agree.
std::vector<std::string> LiveSetDifferences(const ParameterSet &live, const sim::AmplifierState &amplifier,
                                            const AgreementOptions &options = {});

// The list as one message for a failed assertion.
std::string Listed(const std::vector<std::string> &differences);

} // namespace kx::test
