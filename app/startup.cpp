/*
 * Turns the argument list into one CommandLine, builds the usage, help and version texts from the
 * product constants, and starts the diagnostic log when a marker file exists. ParseCommandLine
 * reads arguments left to right and may stop early: a subcommand takes every later argument, and
 * an unrecognised argument ends parsing as Usage. HelpText begins with UsageLine, so both always
 * show the same usage line.
 */
#include "app/startup.h"

#include "cli/cli_args.h"
#include "cli/exit_status.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "profiles/profile_format.h"

#include <cstdio>
#include <filesystem>

namespace kx {
namespace {

// A profile the panel can open: what the desktop hands over for its file types.
bool IsProfileFile(const std::string &arg)
{
    // A leading '-' keeps unknown options out of this branch, so they reach the Usage case instead
    // of being taken as a file name.
    return !arg.empty() && arg[0] != '-' && profiles::ProfileKindOfName(arg).has_value();
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string> &args)
{
    CommandLine cl;
    for (auto it = args.begin(); it != args.end(); ++it) {
        const std::string &a = *it;
        static const std::string firmwareOption = "--demo-firmware=";
        // The scan must fill exactly two numbers: "--demo-firmware=1.40" gives 1 and 40, while
        // "1.40x" also fills `end` and returns 3, so that argument, like "1.256", falls through to
        // Usage.
        unsigned mainVersion = 0, slaveVersion = 0;
        char end = 0;
        if (a == "--demo") {
            cl.demo = true;
        } else if (a.rfind(firmwareOption, 0) == 0 &&
                   std::sscanf(a.c_str() + firmwareOption.size(), "%u.%u%c", &mainVersion, &slaveVersion, &end) == 2 &&
                   mainVersion <= 255 && slaveVersion <= 255) {
            cl.demo = true;
            cl.demoFirmwareMain = int(mainVersion);
            cl.demoFirmwareSlave = int(slaveVersion);
        } else if (a == "--demo-update-mode") {
            cl.demo = true;
            cl.demoUpdateMode = true;
        } else if (a == "--help" || a == "-h") {
            // Only a Run action is replaced, so the first of --help and --version wins.
            if (cl.action == CommandLine::Action::Run)
                cl.action = CommandLine::Action::Help;
        } else if (a == "--version") {
            if (cl.action == CommandLine::Action::Run)
                cl.action = CommandLine::Action::Version;
        } else if (IsProfileFile(a) && cl.openFile.empty()) {
            // Only the first profile is kept; a second file name, or a subcommand after a file,
            // matches no branch and ends as Usage.
            cl.openFile = a;
        } else if (cli::IsSubcommand(a) && cl.openFile.empty()) {
            // The rest belongs to the subcommand; it checks its own arguments.
            cl.command.assign(it, args.end());
            // An earlier --help or --version stays in force, with the subcommand's arguments still
            // recorded.
            if (cl.action == CommandLine::Action::Run)
                cl.action = CommandLine::Action::Command;
            return cl;
        } else {
            // Parsing stops here, so arguments after the rejected one are never looked at.
            cl.action = CommandLine::Action::Usage;
            cl.rejected = a;
            return cl;
        }
    }
    return cl;
}

std::string UsageLine()
{
    return "usage: kx-dsp-audio [--demo] [--demo-firmware=M.S] [--demo-update-mode] [--help] [--version] "
           "[FILE.spf|FILE.wpf | COMMAND [ARGUMENTS]]";
}

std::string HelpText()
{
    return UsageLine() + "\n"
           "Control panel for the " + std::string(kModelName) + " car-audio DSP amplifier (USB).\n"
           "  --demo     run against the built-in simulated amplifier instead of USB\n"
           "  --demo-firmware=M.S  the simulated amplifier starts with firmware M.S (e.g. 1.40,\n"
           "                       to be offered the carried " + std::to_string(kInnerFwMain) + "." +
           std::to_string(kInnerFwSlave) + ")\n"
           "  --demo-update-mode   the simulated amplifier starts in its firmware update mode\n"
           "  --help     show this text and exit\n"
           "  --version  show the program version and exit\n"
           "  FILE.spf   load a scene profile after start-up; FILE.wpf: a whole configuration\n"
           "A file \"savelog.ini\" in the current directory turns the diagnostic log \"save.log\" on.\n" +
           cli::CommandsHelp() + cli::ExitStatusHelp();
}

std::string VersionText()
{
    return std::string(kMainWindowTitle) + " " + kSoftwareVersion + " (" + kModelName + ", DSP firmware " +
           std::to_string(kInnerFwMain) + "." + std::to_string(kInnerFwSlave) + ")";
}

bool StartLogIfMarked(const std::string &dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error_code form makes a filesystem error count as no marker instead of throwing.
    if (!fs::exists(fs::path(dir) / "savelog.ini", ec))
        return false;
    if (!diaglog::Start((fs::path(dir) / "save.log").string()))
        return false;
    // The header lines are written only after a successful start, so the log opens with the
    // product identity.
    KX_LOG("MODEL_NAME: %s\n", kModelName);
    KX_LOG("MODEL_ID: %d\n", kModelId);
    KX_LOG("VERSION: %s\n", kSoftwareVersion);
    KX_LOG("INNER_FW: %d, %d\n", kInnerFwMain, kInnerFwSlave);
    return true;
}

} // namespace kx
