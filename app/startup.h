#pragma once
// The parts of start-up that need no window: command line, log start.
#include <string>
#include <vector>

namespace kx {

struct CommandLine {
    enum class Action { Run, Help, Version, Usage, Command };
    Action action = Action::Run;
    bool demo = false;        // run against the simulated amplifier
    std::string openFile;     // a profile (.spf or .wpf) to load after start-up
    // --demo-firmware=<main>.<slave>: the simulated amplifier starts with
    // that firmware (-1: the carried one); --demo-update-mode: it starts
    // waiting in its update mode. Both imply --demo.
    int demoFirmwareMain = -1;
    int demoFirmwareSlave = -1;
    bool demoUpdateMode = false;
    std::string rejected;     // the argument that made it Usage
    // Action Command: a subcommand (cli/cli_args.h) and the arguments after it.
    std::vector<std::string> command;
};

// args without the program name.
CommandLine ParseCommandLine(const std::vector<std::string> &args);

// One line: "usage: kx-dsp-audio [--demo] [--demo-firmware=M.S] ... [FILE.spf|FILE.wpf | COMMAND ...]".
std::string UsageLine();
std::string HelpText();
std::string VersionText();

// When "savelog.ini" exists in `dir`, starts the log on "<dir>/save.log"
// and writes the product header lines. True when the log is on.
bool StartLogIfMarked(const std::string &dir);

} // namespace kx
