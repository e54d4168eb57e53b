/*
 * Describes each exit status for the --help text. ExitStatusHelp formats every entry of the table
 * as an indented number followed by its meaning.
 */
#include "cli/exit_status.h"

#include <array>
#include <cstdio>

namespace kx::cli {

std::span<const ExitStatusInfo> ExitStatuses()
{
    // The size must match the number of enumerators, and the entries stay in numeric order as
    // ExitStatuses promises.
    static constexpr std::array<ExitStatusInfo, 10> kStatuses{{
        {ExitStatus::Ok, "success"},
        {ExitStatus::OutputFailed, "standard output could not be written"},
        {ExitStatus::Usage, "usage error (unknown option, wrong arguments, a scene name in use)"},
        {ExitStatus::NoAmplifier, "no amplifier connected, or it does not answer"},
        {ExitStatus::NoPermission, "the amplifier is connected but this user may not open it (udev rule)"},
        {ExitStatus::WrongModel, "the amplifier is of another model"},
        {ExitStatus::UpdateMode, "the amplifier waits in its firmware update mode"},
        {ExitStatus::BadFile, "the file cannot be read, is no valid profile, or cannot be written"},
        {ExitStatus::TransferFailed, "the transfer failed: the amplifier went away or left commands unanswered"},
        {ExitStatus::PanelRunning, "the panel (or another command) holds the amplifier"},
    }};
    return kStatuses;
}

std::string ExitStatusHelp()
{
    std::string text = "Exit status:\n";
    for (const ExitStatusInfo &s : ExitStatuses()) {
        // snprintf cuts a meaning too long for 160 bytes instead of writing past the buffer.
        char line[160];
        std::snprintf(line, sizeof line, "  %d  %s\n", Code(s.status), s.meaning);
        text += line;
    }
    return text;
}

} // namespace kx::cli
