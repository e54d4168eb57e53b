#pragma once
// Exit statuses of the command-line subcommands: one per kind of failure,
// so a script can tell them apart without reading the message.
#include <span>
#include <string>

namespace kx::cli {

enum class ExitStatus {
    Ok = 0,
    OutputFailed = 1,     // standard output could not be written
    Usage = 2,            // the command line is wrong (same status as the panel's own usage error)
    NoAmplifier = 3,      // none connected, or it does not answer
    NoPermission = 4,     // connected, but this user may not open it
    WrongModel = 5,       // an amplifier of another model
    UpdateMode = 6,       // it waits in its firmware update mode
    BadFile = 7,          // a profile that cannot be read, is no valid profile, or cannot be written
    TransferFailed = 8,   // the amplifier went away or left commands unanswered
    PanelRunning = 9,     // the panel (or another command) holds the amplifier
};

struct ExitStatusInfo {
    ExitStatus status;
    const char *meaning;
};

// Every status, in numeric order, with what it means.
std::span<const ExitStatusInfo> ExitStatuses();

// The "Exit status:" section of --help, one line per status.
std::string ExitStatusHelp();

inline int Code(ExitStatus s) { return static_cast<int>(s); }

} // namespace kx::cli
