// The simulated amplifier's state file: a faithful round trip, and broken
// files that keep what they cannot give.
#include "sim/amplifier_state.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace kx::sim {
namespace {

// Moves values away from the defaults across every part of the state: device settings, a scene
// name, a sparse memory entry with a high address and an all-ones value, and tables at high scene,
// output, band and matrix indices. A round trip that dropped any part would then differ.
AmplifierState Edited()
{
    AmplifierState s = AmplifierState::Defaults();
    s.device.volume = -60;
    s.device.acc = -3;
    s.device.validScenes = 0x0204;
    s.names[2] = {'R', 'o', 'a', 'd'};
    s.memory[0x12345678] = 0xFFFFFFFF;
    // The second field is the one read back as q100 below.
    s.scenes[3].outputs[7].bands[30] = {20000, 900, 300};
    s.scenes[10].outputs[0].delayUs = 15000;
    s.scenes[0].crossMix[8][7] = {2, 1, 48};
    s.scenes[0].routing[5][3] = 0xFFFF;
    return s;
}

TEST(AmplifierStateFile, RoundTripKeepsEveryValue)
{
    const AmplifierState original = Edited();
    // The pid in the name keeps concurrent test runs from sharing one file.
    const std::string path = ::testing::TempDir() + "kx_" + std::to_string(getpid()) + "_state.json";
    std::string error;
    ASSERT_TRUE(original.SaveFile(path, error)) << error;
    AmplifierState loaded;
    ASSERT_TRUE(loaded.LoadFile(path, error)) << error;
    // Comparing whole JSON texts covers every field. The checks that follow confirm a few values
    // directly, including the unsigned memory word and a negative acc.
    EXPECT_EQ(loaded.ToJson(), original.ToJson());
    EXPECT_EQ(loaded.scenes[3].outputs[7].bands[30].q100, 900);
    EXPECT_EQ(loaded.memory.at(0x12345678), 0xFFFFFFFFu);
    EXPECT_EQ(loaded.device.acc, -3);
    std::remove(path.c_str());
}

// Two threads each save their own state 25 times to one path while this thread keeps reading it.
// Every read must equal one complete text exactly: ToJson plus a trailing newline, as these
// expected texts have it.
TEST(AmplifierStateFile, TwoWritersOfOnePathNeverLeaveAMixedOrHalfFile)
{
    const std::string path = ::testing::TempDir() + "kx_" + std::to_string(getpid()) + "_writers.json";
    AmplifierState other = AmplifierState::Defaults();
    other.names[9] = {'X'};
    const AmplifierState states[2] = {Edited(), other};
    const std::string texts[2] = {states[0].ToJson() + "\n", states[1].ToJson() + "\n"};
    std::string error;
    // The file must exist before the reading loop starts. Otherwise the first reads would find
    // nothing and be counted as torn.
    ASSERT_TRUE(states[0].SaveFile(path, error)) << error;

    // Each writer decrements this when done, so the read loop stops after both have finished.
    std::atomic<int> writing{2};
    std::atomic<int> failures{0};
    std::vector<std::thread> writers;
    for (const AmplifierState &state : states)
        writers.emplace_back([&] {
            std::string e;
            for (int i = 0; i < 25; ++i)
                if (!state.SaveFile(path, e))
                    ++failures;
            --writing;
        });
    int torn = 0, reads = 0;
    while (writing.load() > 0) {
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ++reads;
        if (text != texts[0] && text != texts[1])
            ++torn;
    }
    for (std::thread &w : writers)
        w.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    std::remove(path.c_str());
    // Nothing is left behind beside the file.
    const std::string dir = ::testing::TempDir();
    // Any directory entry whose name contains this test's file name, such as a leftover sibling
    // from a write, fails the check.
    for (const auto &entry : std::filesystem::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find("kx_" + std::to_string(getpid()) + "_writers.json"),
                  std::string::npos)
            << entry.path();
}

TEST(AmplifierStateFile, BrokenInputIsReportedAndLosesNothingElse)
{
    const std::string good = Edited().ToJson();
    const std::string defaults = AmplifierState::Defaults().ToJson();

    struct Row {
        const char *what;
        std::string text;
        const char *mentions;
        bool keepsEdits;  // the rest of the file still loaded
    };
    std::string wrongSize = good;
    // The offset 11 is the length of "bridges":[ including its quotes, so the erase starts at the
    // first value. Removing two characters drops a one-digit value and its comma.
    wrongSize.replace(wrongSize.find("\"bridges\":[") + 11, 2, "");  // one value short
    std::string outOfRange = good;
    // The offset 8 is the length of "acc":-3, which is replaced whole by an out-of-range value.
    outOfRange.replace(outOfRange.find("\"acc\":-3"), 8, "\"acc\":300");
    const Row rows[] = {
        {"truncated", good.substr(0, good.size() / 2), "not a JSON object", false},
        {"not JSON", "scenes=1", "not a JSON object", false},
        {"other version", "{\"version\":7}", "version", false},
        {"group of the wrong size", wrongSize, "scenes[0].bridges", true},
        {"value out of range", outOfRange, "device.acc", true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row starts from Defaults. Whole-file errors must leave the state exactly at the
        // defaults. Errors in one group or field must still apply the rest of the file, which is
        // why Edited's values show up.
        AmplifierState state = AmplifierState::Defaults();
        std::string error;
        EXPECT_FALSE(state.FromJson(r.text, error));
        EXPECT_NE(error.find(r.mentions), std::string::npos) << error;
        if (r.keepsEdits) {
            EXPECT_EQ(state.scenes[3].outputs[7].bands[30].q100, 900);
            EXPECT_EQ(state.names[2][0], 'R');
        } else {
            EXPECT_EQ(state.ToJson(), defaults);
        }
    }

    AmplifierState state;
    std::string error;
    // A missing file fails with an error mentioning "cannot read".
    EXPECT_FALSE(state.LoadFile(::testing::TempDir() + "kx_no_such_state.json", error));
    EXPECT_NE(error.find("cannot read"), std::string::npos);
}

} // namespace
} // namespace kx::sim
