#pragma once
// The subcommands of the command line: what each takes, checked before
// anything touches the amplifier.
#include <optional>
#include <string>
#include <vector>

namespace kx::cli {

enum class Command { Dump, Save, Load, Recall, Store };

struct Request {
    Command command = Command::Dump;
    bool json = false;    // dump: JSON instead of text
    bool scenes = false;  // dump: the stored scenes and their names too
    std::string file;     // save, load: FILE.spf or FILE.wpf
    int scene = 0;        // recall, store: 1..10
    std::optional<std::string> name;  // store: the new name (UTF-8); none keeps the scene's name
};

struct ParsedRequest {
    std::optional<Request> request;
    std::string error;  // one line, set when request is empty
};

// "dump", "save", "load", "recall", "store".
bool IsSubcommand(const std::string &word);

// args[0] is the subcommand, the rest its arguments.
ParsedRequest ParseRequest(const std::vector<std::string> &args);

// The "Commands:" section of --help.
std::string CommandsHelp();

} // namespace kx::cli
