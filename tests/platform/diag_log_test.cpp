#include "platform/log/diag_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DiagLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = fs::temp_directory_path() / ("kx_log_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "save.log").string();
        diaglog::SetConsoleEcho(false);
        diaglog::SetLineStart(true);
    }
    void TearDown() override
    {
        diaglog::Close();
        diaglog::SetLineStart(true);
        fs::remove_all(dir_);
    }
    std::string Contents()
    {
        diaglog::Close();
        std::ifstream in(path_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir_;
    std::string path_;
};

TEST_F(DiagLogTest, OffWritesNothingAndReturnsZero)
{
    EXPECT_FALSE(diaglog::IsOn());
    EXPECT_EQ(KX_LOG("MODEL_ID: %d\n", 92), 0);
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(DiagLogTest, HeaderLinesCarryTimeStamps)
{
    ASSERT_TRUE(diaglog::Start(path_));
    EXPECT_EQ(KX_LOG("MODEL_NAME: %s\n", "KOV 4.8pin DSP"), 27);
    KX_LOG("MODEL_ID: %d\n", 92);
    KX_LOG("VERSION: %s\n", "v6.7.94");
    KX_LOG("INNER_FW: %d, %d\n", 1, 41);
    const std::string text = Contents();
    const std::regex expected(
        R"(\[\d\d:\d\d:\d\d\.\d\d\d\] MODEL_NAME: KOV 4\.8pin DSP\n)"
        R"(\[\d\d:\d\d:\d\d\.\d\d\d\] MODEL_ID: 92\n)"
        R"(\[\d\d:\d\d:\d\d\.\d\d\d\] VERSION: v6\.7\.94\n)"
        R"(\[\d\d:\d\d:\d\d\.\d\d\d\] INNER_FW: 1, 41\n)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(DiagLogTest, PiecesWithoutLineStartCarryNoStamp)
{
    ASSERT_TRUE(diaglog::Start(path_));
    KX_LOG("dump:");
    diaglog::SetLineStart(false);
    KX_LOG(" %02X", 0xAA);
    KX_LOG(" %02X", 0x55);
    KX_LOG("\n");
    diaglog::SetLineStart(true);
    const std::string text = Contents();
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] dump: AA 55\n)"))) << text;
}

TEST_F(DiagLogTest, LongMessageIsCutAtCharacterBoundary)
{
    ASSERT_TRUE(diaglog::Start(path_));
    diaglog::SetLineStart(false);
    // 1534 ASCII bytes then a two-byte character: it would straddle the limit.
    std::string text(1534, 'x');
    text += "\xC3\xA9tail";
    const int written = KX_LOG("%s", text.c_str());
    EXPECT_EQ(written, 1534);
    EXPECT_EQ(Contents(), std::string(1534, 'x'));
}

TEST_F(DiagLogTest, Utf8PassesThroughUnchanged)
{
    ASSERT_TRUE(diaglog::Start(path_));
    diaglog::SetLineStart(false);
    KX_LOG("%s\n", "Громкость 音量");
    EXPECT_EQ(Contents(), "Громкость 音量\n");
}

TEST_F(DiagLogTest, UnopenableFileLeavesLogOff)
{
    EXPECT_FALSE(diaglog::Start((dir_ / "missing" / "save.log").string()));
    EXPECT_FALSE(diaglog::IsOn());
    EXPECT_EQ(KX_LOG("x\n"), 0);
}

TEST_F(DiagLogTest, ConcurrentCallersNeverInterleaveLines)
{
    ASSERT_TRUE(diaglog::Start(path_));
    constexpr int kThreads = 4, kLines = 500;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                KX_LOG("thread %d line %04d end\n", t, i);
        });
    for (auto &th : threads)
        th.join();
    std::istringstream in(Contents());
    std::string line;
    int count = 0;
    const std::regex shape(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] thread \d line \d{4} end)");
    while (std::getline(in, line)) {
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

} // namespace
