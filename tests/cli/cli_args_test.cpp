// What each subcommand accepts; everything else is a usage error with a
// line that names the command.
#include "cli/cli_args.h"

#include <gtest/gtest.h>

namespace kx::cli {
namespace {

// Each row pairs an argument list with whether it must parse; the rows cover an unknown flag, an
// extension in either case, a wrong extension, a missing or extra argument, a file name that
// starts with a dash, scene numbers just inside and just outside 1 to 10, trailing characters
// after a number, and an unknown command.
TEST(CliArgs, EachCommandTakesItsOwnArguments)
{
    const struct {
        std::vector<std::string> args;
        bool ok;
    } cases[] = {
        {{"dump"}, true},
        {{"dump", "--scenes", "--json"}, true},
        {{"dump", "--xml"}, false},
        {{"save", "a.spf"}, true},
        {{"save", "A.WPF"}, true},
        {{"save", "a.txt"}, false},
        {{"save"}, false},
        {{"load", "a.spf", "b.spf"}, false},
        {{"load", "-x.spf"}, false},
        {{"recall", "1"}, true},
        {{"recall", "10"}, true},
        {{"recall", "0"}, false},
        {{"recall", "11"}, false},
        {{"recall", "3x"}, false},
        {{"recall", "3", "Bass"}, false},
        {{"recall"}, false},
        {{"store", "4"}, true},
        {{"store", "4", "Bass"}, true},
        {{"store", "4", "Bass", "x"}, false},
        {{"delete", "4"}, false},
    };
    for (const auto &c : cases) {
        const ParsedRequest p = ParseRequest(c.args);
        // The argument list is printed so that a failing row can be told apart from the others.
        EXPECT_EQ(p.request.has_value(), c.ok) << testing::PrintToString(c.args);
        if (!c.ok) {
            // A refused request must carry a message of exactly one line: it must not be empty and
            // must hold no newline.
            EXPECT_EQ(p.error.find('\n'), std::string::npos);
            EXPECT_FALSE(p.error.empty());
        }
    }
}

// Flag order does not matter, and a path with spaces comes back unchanged. A scene number becomes
// an int, and a name in non-ASCII text is kept byte for byte as given.
TEST(CliArgs, RequestsCarryWhatWasAsked)
{
    const Request dump = *ParseRequest({"dump", "--json", "--scenes"}).request;
    EXPECT_EQ(dump.command, Command::Dump);
    EXPECT_TRUE(dump.json);
    EXPECT_TRUE(dump.scenes);
    EXPECT_EQ(ParseRequest({"load", "/tmp/All Scenes.wpf"}).request->file, "/tmp/All Scenes.wpf");
    const Request store = *ParseRequest({"store", "7", "低音"}).request;
    EXPECT_EQ(store.command, Command::Store);
    EXPECT_EQ(store.scene, 7);
    EXPECT_EQ(store.name, "低音");
    // Without a name the scene keeps its own; an empty one clears it.
    EXPECT_FALSE(ParseRequest({"store", "7"}).request->name.has_value());
    EXPECT_EQ(ParseRequest({"store", "7", ""}).request->name, "");
}

} // namespace
} // namespace kx::cli
