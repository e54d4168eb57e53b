/*
 * Turns the words after the program name into a Request, or into a one-line error, before anything
 * reaches the amplifier. ParseRequest dispatches on the first word. dump takes only its two flags,
 * in any order; save and load take exactly one file whose name the profile format recognizes;
 * recall takes one scene number and store takes a scene number plus an optional name. CommandsHelp
 * describes the same rules for --help.
 */
#include "cli/cli_args.h"

#include "model/limits.h"
#include "profiles/profile_format.h"

#include <charconv>

namespace kx::cli {
namespace {

// A name counts as a profile file when ProfileKindOfName finds a kind for it.
bool IsProfileName(const std::string &arg) { return profiles::ProfileKindOfName(arg).has_value(); }

std::optional<int> SceneNumber(const std::string &arg)
{
    int n = 0;
    const char *end = arg.data() + arg.size();
    // from_chars must consume the whole string. "3" passes, while "3x", " 3", "+3" and an empty
    // string fail, and so do 0 and kSceneCount + 1.
    const auto [ptr, ec] = std::from_chars(arg.data(), end, n);
    if (ec != std::errc() || ptr != end || n < 1 || n > kSceneCount)
        return std::nullopt;
    return n;
}

ParsedRequest Error(std::string text) { return {std::nullopt, std::move(text)}; }

} // namespace

bool IsSubcommand(const std::string &word)
{
    return word == "dump" || word == "save" || word == "load" || word == "recall" || word == "store";
}

ParsedRequest ParseRequest(const std::vector<std::string> &args)
{
    // An empty list and an unknown first word give the same error.
    if (args.empty() || !IsSubcommand(args[0]))
        return Error("no command given");
    const std::string &word = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    Request r;

    if (word == "dump") {
        r.command = Command::Dump;
        // Repeated flags such as --json --json are accepted and simply set the field again.
        for (const std::string &a : rest) {
            if (a == "--json")
                r.json = true;
            else if (a == "--scenes")
                r.scenes = true;
            else
                return Error("dump: unknown argument \"" + a + "\" (it takes --json and --scenes)");
        }
        return {r, {}};
    }
    if (word == "save" || word == "load") {
        r.command = word == "save" ? Command::Save : Command::Load;
        // A file name starting with '-' is refused, so an option is not taken for a file.
        if (rest.size() != 1 || !IsProfileName(rest[0]) || rest[0][0] == '-')
            return Error(word + ": give one FILE.spf (scene profile) or FILE.wpf (whole configuration)");
        r.file = rest[0];
        return {r, {}};
    }
    // Only recall and store reach here, because IsSubcommand admits five words and the other three
    // have already returned.
    r.command = word == "recall" ? Command::Recall : Command::Store;
    // store allows a second word for the name. "store 4 Bench" sets scene 4 and the name, while
    // "recall 4 x" fails the count check.
    const size_t most = r.command == Command::Store ? 2 : 1;
    if (rest.empty() || rest.size() > most)
        return Error(word + (r.command == Command::Store ? ": give a scene N (1 to 10) and an optional NAME"
                                                         : ": give one scene N (1 to 10)"));
    // The number check runs after the count check, so a wrong number of words reports the usage
    // rather than a bad number.
    const std::optional<int> n = SceneNumber(rest[0]);
    if (!n)
        return Error(word + ": \"" + rest[0] + "\" is no scene number from 1 to 10");
    r.scene = *n;
    if (rest.size() == 2)
        r.name = rest[1];
    return {r, {}};
}

std::string CommandsHelp()
{
    return "Commands (no window; they connect, act and disconnect):\n"
           "  dump [--json] [--scenes]  print every setting of the live set as text or JSON;\n"
           "                            --scenes: also the ten stored scenes and their names\n"
           "  save FILE.spf|FILE.wpf    save the live set (.spf) or the whole configuration\n"
           "                            with the stored scenes (.wpf)\n"
           "  load FILE.spf|FILE.wpf    send a scene profile or a whole configuration\n"
           "  recall N                  make stored scene N (1 to 10) live\n"
           "  store N [NAME]            store the live set as scene N, named NAME (at most 7\n"
           "                            characters; without NAME the scene keeps its name)\n"
           "Progress and messages go to standard error; they refuse to run while the panel\n"
           "holds the amplifier.\n";
}

} // namespace kx::cli
