// The decoder writes a stored scene's name as one log line while other
// threads log their own: every line in the file must come out whole and
// stamped, whichever thread wrote it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "link/command_data.h"
#include "link/frame.h"
#include "link/reply_decoder.h"
#include "platform/log/diag_log.h"
#include "tests/catalogue/message_capture.h"

namespace kx {
namespace {

TEST(ReplyDecoderLog, SceneNameLineAndOtherThreadsLinesKeepTheirStamps)
{
    const std::string path = ::testing::TempDir() + "kx_" + std::to_string(getpid()) + "_scene_name.log";
    diaglog::SetConsoleEcho(false);
    ASSERT_TRUE(diaglog::Start(path));

    DeviceState state;
    LinkWindows windows;
    ReplyDecoder decoder{state, windows};
    test::CapturedWindow main;
    decoder.SetMainWindow(main.handle());
    // SUBCMD, OPTYPE, slot number (1-based), 16 name bytes.
    std::vector<uint8_t> reply{flash::SCENE_NAME, OP_UPDATE, 3};
    reply.resize(3 + 16, 'B');

    // The other thread writes for as long as the decoder does, so the two
    // keep meeting at the log's lock.
    constexpr int kSceneLines = 5000;
    std::atomic<bool> started{false}, done{false};
    std::atomic<int> otherLines{0};
    std::thread other([&] {
        started = true;
        while (!done.load() || otherLines.load() == 0)
            KX_LOG("other thread line %d\n", otherLines.fetch_add(1));
    });
    while (!started.load()) {
    }
    for (int i = 0; i < kSceneLines; ++i)
        decoder.flash_ack_process(uint8_t(reply.size() + 1), reply.data());
    done = true;
    other.join();
    diaglog::Close();

    const std::string stamp = R"(\[\d\d:\d\d:\d\d\.\d\d\d\] )";
    const std::regex otherLine(stamp + R"(other thread line \d+)");
    const std::regex sceneLine(stamp + R"(scene_name->index\(2\), name -->> (42 ){16})");
    std::ifstream in(path);
    std::string line, firstBad;
    int others = 0, scenes = 0, bad = 0;
    while (std::getline(in, line)) {
        if (std::regex_match(line, otherLine))
            ++others;
        else if (std::regex_match(line, sceneLine))
            ++scenes;
        else if (bad++ == 0)
            firstBad = line;
    }
    std::remove(path.c_str());
    EXPECT_EQ(bad, 0) << "first broken line: " << firstBad;
    EXPECT_EQ(others, otherLines.load());
    EXPECT_EQ(scenes, kSceneLines);
    EXPECT_EQ(main.Count(), size_t(kSceneLines));
}

} // namespace
} // namespace kx
