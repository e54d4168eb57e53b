#pragma once
// Opening the simulated amplifier's state file.
//
// A file is used whole or not at all. One that does not load (not JSON, a
// version this build does not know, a single malformed group) is renamed
// aside to BrokenStateName() and the amplifier starts from its factory
// settings with a fresh file: the user's values survive byte for byte, the
// demo keeps storing scenes, and the next start is clean. Only when the
// rename itself fails is the file left where it is, and then nothing is
// ever written to it.
#include <ctime>
#include <string>

#include "sim/amplifier_state.h"

namespace kx::sim {

struct OpenedState {
    AmplifierState state = AmplifierState::Defaults();  // loaded, or factory settings
    bool writable = true;  // false: a file that did not load is still in place; never write it
    std::string setAside;  // where a file that did not load went; empty when none did
};

// Loads `path`; no file there is a first start. Every problem is told on
// standard error with the file names involved.
OpenedState OpenStateFile(const std::string &path);

// "<path>.broken-YYYYMMDD-HHMMSS" (local time), with "-2", "-3" ... appended
// while that name is taken, so an earlier broken file is never replaced.
std::string BrokenStateName(const std::string &path, std::time_t when);

} // namespace kx::sim
