#pragma once
// Link and lock of the outputs, and the copy of one output's equaliser and
// crossover onto another that link mode and bridging use.
#include "control/channel_text.h"
#include "control/edits/edit_result.h"
#include "model/parameter_set.h"

namespace kx::edits {

// Values only, nothing is sent: `to` takes `from`'s bands (as many as `to`
// uses), both filters and the EQ bypass. Gain, delay, mute and phase stay.
EditResult CopyOutputSettings(ParameterSet &set, int from, int to);

// Which side's settings the other side takes when link mode starts.
enum class LinkCopy {
    LeftToRight = 1,
    RightToLeft = 2,
};

// Link mode on: it always locks; every output whose partner plays the
// higher role code (left to right) or the lower one takes its settings
// over, each pair is recorded, and the copied output's gain goes out again
// with its partner's. The current output's delay is sent again. The link
// command carries the recorded pairs; the amplifier copies them itself.
EditResult LinkOn(ParameterSet &set, const WireFormat &wire, LinkCopy copy, DelayUnit unit);

// Link mode off, which also unlocks.
EditResult LinkOff(ParameterSet &set);

// The roles leave nothing to link: link mode is refused. Were the outputs
// linked (the roles changed under it), that ends as a link off does, lock
// included.
EditResult RefuseLink(ParameterSet &set);

// The lock as the user left it: unlocking also ends link mode. The lock
// state goes out in any case.
EditResult SetOutputLock(ParameterSet &set, bool on);

} // namespace kx::edits
