/*
 * Checks that ParseCommandLine turns argument vectors into an action plus its extracted pieces:
 * the demo flag, the demo firmware split into main and slave numbers, the update-mode flag, one
 * profile to open, and a subcommand with its own arguments. The last test checks that
 * StartLogIfMarked starts the diagnostic log only when a marker file exists, and that the log
 * begins with four timestamped product header lines.
 */
#include "app/startup.h"
#include "platform/log/diag_log.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace kx {
namespace {

// --version wins over an earlier --demo. An unknown option gives Usage but keeps what came before
// it, so demo stays true. Single-dash options and bare words are refused. --demo-firmware needs
// "main.slave" in digits, with each part at most 255 going by the 256.0 case. It also sets demo.
TEST(CommandLine, AcceptsOnlyItsOptions)
{
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        bool demo;
    } cases[] = {
        {{}, A::Run, false},
        {{"--demo"}, A::Run, true},
        {{"--help"}, A::Help, false},
        {{"--version"}, A::Version, false},
        {{"--demo", "--version"}, A::Version, true},
        {{"--demo", "--bogus"}, A::Usage, true},
        {{"-platform"}, A::Usage, false},
        {{"demo"}, A::Usage, false},
        {{"--help", "x"}, A::Usage, false},
        {{"--demo-firmware=1.40"}, A::Run, true},
        {{"--demo-update-mode"}, A::Run, true},
        {{"--demo-firmware=1.4x"}, A::Usage, false},
        {{"--demo-firmware=1"}, A::Usage, false},
        {{"--demo-firmware=256.0"}, A::Usage, false},
    };
    for (const auto &c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.demo, c.demo) << testing::PrintToString(c.args);
    }
    // The offending argument is reported in `rejected` for the usage message.
    EXPECT_EQ(ParseCommandLine({"--demo", "--bogus"}).rejected, "--bogus");
    const CommandLine older = ParseCommandLine({"--demo-firmware=0.99"});
    // "0.99" splits at the dot into main 0 and slave 99.
    EXPECT_EQ(older.demoFirmwareMain, 0);
    EXPECT_EQ(older.demoFirmwareSlave, 99);
    EXPECT_FALSE(older.demoUpdateMode);
    // Without --demo-firmware the main number stays -1.
    EXPECT_EQ(ParseCommandLine({"--demo"}).demoFirmwareMain, -1);
    EXPECT_TRUE(ParseCommandLine({"--demo-update-mode"}).demoUpdateMode);
    EXPECT_EQ(UsageLine().find('\n'), std::string::npos);
}

// A bare argument is a profile only with a .spf or .wpf extension, in either letter case, and
// paths with spaces are kept whole. A second file gives Usage but keeps the first in openFile.
// ".spf" alone and other extensions are refused.
TEST(CommandLine, TakesOneProfileToOpenAfterStartUp)
{
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        std::string openFile;
    } cases[] = {
        {{"live.spf"}, A::Run, "live.spf"},
        {{"--demo", "/home/u/All Scenes.WPF"}, A::Run, "/home/u/All Scenes.WPF"},
        {{"a.spf", "b.wpf"}, A::Usage, "a.spf"},  // one file at a time
        {{"notes.txt"}, A::Usage, ""},
        {{".spf"}, A::Usage, ""},
    };
    for (const auto &c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.openFile, c.openFile) << testing::PrintToString(c.args);
    }
}

// Everything after a recognised subcommand goes to it verbatim, even options. Options before it
// are still parsed, so --help keeps Help and also records the command. A profile before a
// subcommand gives Usage, and "dumps" is no subcommand.
TEST(CommandLine, HandsEverythingAfterASubcommandToIt)
{
    using A = CommandLine::Action;
    const struct {
        std::vector<std::string> args;
        A action;
        std::vector<std::string> command;
    } cases[] = {
        {{"--demo", "dump", "--json"}, A::Command, {"dump", "--json"}},
        {{"recall", "--demo"}, A::Command, {"recall", "--demo"}},  // the subcommand judges its own arguments
        {{"--help", "store", "2"}, A::Help, {"store", "2"}},
        {{"live.spf", "load", "x.spf"}, A::Usage, {}},
        {{"dumps"}, A::Usage, {}},
    };
    for (const auto &c : cases) {
        const CommandLine cl = ParseCommandLine(c.args);
        EXPECT_EQ(cl.action, c.action) << testing::PrintToString(c.args);
        EXPECT_EQ(cl.command, c.command) << testing::PrintToString(c.args);
    }
    EXPECT_TRUE(ParseCommandLine({"--demo-update-mode", "dump"}).demoUpdateMode);
}

TEST(StartLog, MarkerFileStartsTheLogWithTheProductHeader)
{
    QTemporaryDir dir;
    // Console echo is turned off so the header goes only to the file checked below.
    diaglog::SetConsoleEcho(false);
    const std::string path = dir.path().toStdString();
    // With no savelog.ini in the directory, the call returns false and logging stays off.
    EXPECT_FALSE(StartLogIfMarked(path));
    EXPECT_FALSE(diaglog::IsOn());

    // An empty marker file is enough, since only its presence is checked.
    std::ofstream(path + "/savelog.ini").close();
    ASSERT_TRUE(StartLogIfMarked(path));
    // Closed before reading so that everything written has reached save.log.
    diaglog::Close();
    std::ifstream in(path + "/save.log");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_TRUE(std::regex_match(text.str(),
                                 std::regex(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] MODEL_NAME: KOV 4\.8pin DSP\n)"
                                            R"(\[\d\d:\d\d:\d\d\.\d\d\d\] MODEL_ID: 92\n)"
                                            R"(\[\d\d:\d\d:\d\d\.\d\d\d\] VERSION: v6\.7\.94\n)"
                                            R"(\[\d\d:\d\d:\d\d\.\d\d\d\] INNER_FW: 1, 41\n)")))
        << text.str();
}

} // namespace
} // namespace kx
