// The simulated amplifier's state file as the amplifier opens and writes it:
// a file that does not load is set aside whole and never written over.
#include "link/command_data.h"
#include "link/frame.h"
#include "sim/full_responder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kx::sim {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

void Write(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of its own per test, removed afterwards.
class StateFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "kx_state_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir / "amp.json";
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<fs::path> SetAside() const
    {
        std::vector<fs::path> found;
        for (const auto &entry : fs::directory_iterator(dir))
            if (entry.path().filename().string().rfind("amp.json.broken-", 0) == 0)
                found.push_back(entry.path());
        return found;
    }

    fs::path dir, path;
};

AmplifierState Edited()
{
    AmplifierState s = AmplifierState::Defaults();
    s.device.validScenes = 0x0004;
    s.names[2] = {'R', 'o', 'a', 'd'};
    s.scenes[3].outputs[7].bands[30] = {20000, 900, 300};
    return s;
}

// Runs an amplifier on the file as the panel would: stores scene 5, then
// goes away (which writes the state once more). Returns what it said.
std::string RunAmplifier(const fs::path &path, AmplifierState *seen = nullptr)
{
    ::testing::internal::CaptureStderr();
    {
        FullResponderConfig config;
        config.statePath = path.string();
        FullResponder amp(config);
        if (seen)
            *seen = amp.Snapshot();
        const uint8_t save[] = {flash::SAVE_SCENE, OP_SET, 5};
        (void)amp.Respond(CMD_FLASH, save, sizeof save);
    }
    return ::testing::internal::GetCapturedStderr();
}

TEST_F(StateFolder, AFileThatDoesNotLoadIsSetAsideWholeAndNeverWrittenOver)
{
    const std::string good = Edited().ToJson();
    const size_t end = good.rfind('}');
    const std::string trailingComma = good.substr(0, end) + "," + good.substr(end);
    std::string newer = good;
    newer.replace(newer.find("\"version\":1"), 11, "\"version\":2");
    std::string oneGroup = good;
    oneGroup.replace(oneGroup.find("\"bridges\":[") + 11, 2, "");  // one value short

    struct Row {
        const char *what;
        std::string text;
        const char *reason;  // in the message
    };
    const Row rows[] = {
        {"trailing comma", trailingComma, "not a JSON object"},
        {"newer version", newer, "version"},
        {"one group malformed", oneGroup, "scenes[0].bridges"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        for (const fs::path &old : SetAside())
            fs::remove(old);
        Write(path, r.text);

        AmplifierState seen;
        const std::string said = RunAmplifier(path, &seen);

        // Nothing of the broken file is taken, not even the groups that loaded.
        EXPECT_EQ(seen.ToJson(), AmplifierState::Defaults().ToJson());
        const std::vector<fs::path> aside = SetAside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(Read(aside[0]), r.text);
        EXPECT_NE(said.find(aside[0].string()), std::string::npos) << said;
        EXPECT_NE(said.find(r.reason), std::string::npos) << said;
        // The fresh file in its place loads, and holds what was stored since.
        AmplifierState now;
        std::string error;
        ASSERT_TRUE(now.LoadFile(path.string(), error)) << error;
        EXPECT_EQ(now.device.validScenes, 1u << 4);
    }
}

TEST_F(StateFolder, AGoodFileIsLoadedAndKeptAndASecondBrokenOneNeverReplacesTheFirst)
{
    Write(path, Edited().ToJson());
    AmplifierState seen;
    EXPECT_EQ(RunAmplifier(path, &seen), "");
    EXPECT_EQ(seen.ToJson(), Edited().ToJson());
    EXPECT_TRUE(SetAside().empty());

    // Two broken files within the same second get two names.
    Write(path, "first");
    (void)RunAmplifier(path);
    Write(path, "second");
    (void)RunAmplifier(path);
    std::vector<std::string> texts;
    for (const fs::path &p : SetAside())
        texts.push_back(Read(p));
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"first", "second"}));
}

TEST_F(StateFolder, StoredScenesReachTheFileWhileTheAmplifierRuns)
{
    // Answered at once; the file follows on the amplifier's own thread, a
    // burst of stores and names folded into as few writes as the disk allows.
    FullResponderConfig config;
    config.statePath = path.string();
    FullResponder amp(config);
    for (uint8_t scene : {2, 7}) {
        const uint8_t name[] = {flash::SCENE_NAME, OP_SET, scene, 3, 'A', 'B', scene};
        const uint8_t save[] = {flash::SAVE_SCENE, OP_SET, scene};
        ASSERT_FALSE(amp.Respond(CMD_FLASH, name, sizeof name).empty());
        ASSERT_FALSE(amp.Respond(CMD_FLASH, save, sizeof save).empty());
    }
    amp.WaitUntilSaved();
    AmplifierState now;
    std::string error;
    ASSERT_TRUE(now.LoadFile(path.string(), error)) << error;
    EXPECT_EQ(now.device.validScenes, (1u << 1) | (1u << 6));
    EXPECT_EQ(now.ToJson(), amp.Snapshot().ToJson());
}

} // namespace
} // namespace kx::sim
