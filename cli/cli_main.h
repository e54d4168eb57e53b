#pragma once
// The program's subcommands: the Qt application object (no GUI), the
// panel's texts, the single-instance rule and the amplifier (USB or the
// simulated one), around one RunRequest.
#include "app/startup.h"

namespace kx::cli {

// Returns the exit status (exit_status.h).
int RunCommandLine(const CommandLine &commandLine, int argc, char **argv);

} // namespace kx::cli
