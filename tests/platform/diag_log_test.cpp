/*
 * Checks the diaglog module: it stays off until Start opens a file, and each KX_LOG call or
 * written Line becomes one message prefixed with a [hh:mm:ss.mmm] stamp. The fixture gives every
 * test its own directory, turns console echo off and closes the log in TearDown; Contents closes
 * the log before reading the file. Return values count the message bytes without the stamp, and 0
 * while the log is off. Long messages are cut back to the last whole UTF-8 character that fits.
 */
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
        // Process id and test name in the directory name keep parallel runs and separate tests
        // from sharing a file.
        dir_ = fs::temp_directory_path() / ("kx_log_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
        path_ = (dir_ / "save.log").string();
        // With echo off, messages go only to the file.
        diaglog::SetConsoleEcho(false);
    }
    void TearDown() override
    {
        // Close runs before remove_all, so no open handle remains on the file being removed.
        diaglog::Close();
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
    // The contents of a log holding one message, without its stamp.
    std::string Unstamped()
    {
        const std::string text = Contents();
        static const std::regex stamp(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] )");
        // The stamp is exactly 15 bytes: brackets, hh:mm:ss.mmm and a space. Shorter text or a
        // mismatch is reported and returned whole.
        if (text.size() < kStampBytes || !std::regex_match(text.substr(0, kStampBytes), stamp)) {
            ADD_FAILURE() << "no stamp: " << text;
            return text;
        }
        return text.substr(kStampBytes);
    }
    static constexpr size_t kStampBytes = 15;
    fs::path dir_;
    std::string path_;
};

TEST_F(DiagLogTest, OffWritesNothingAndReturnsZero)
{
    EXPECT_FALSE(diaglog::IsOn());
    // While off, both the macro and a Line return 0, and the file is never created.
    EXPECT_EQ(KX_LOG("MODEL_ID: %d\n", 92), 0);
    EXPECT_EQ(diaglog::Line().Add("MODEL_ID: %d\n", 92).Write(), 0);
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(DiagLogTest, HeaderLinesCarryTimeStamps)
{
    ASSERT_TRUE(diaglog::Start(path_));
    // 27 counts the formatted text, newline included, but not the 15-byte stamp.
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

TEST_F(DiagLogTest, LineOfPiecesIsOneStampedMessage)
{
    ASSERT_TRUE(diaglog::Start(path_));
    diaglog::Line line;
    line.Add("dump:");
    for (int b : {0xAA, 0x55})
        line.Add(" %02X", b);
    line.Add("\n");
    // "dump:" plus " AA", " 55" and the newline make 12 bytes, stamped once for the whole line.
    EXPECT_EQ(line.Write(), 12);
    // Written lines start over, and a plain call after them is stamped as usual.
    EXPECT_EQ(line.Add("again\n").Write(), 6);
    KX_LOG("next\n");
    const std::string text = Contents();
    const std::regex expected(R"(\[\d\d:\d\d:\d\d\.\d\d\d\] dump: AA 55\n)"
                              R"(\[\d\d:\d\d:\d\d\.\d\d\d\] again\n)"
                              R"(\[\d\d:\d\d:\d\d\.\d\d\d\] next\n)");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(DiagLogTest, LongMessageIsCutAtCharacterBoundary)
{
    // 1534 ASCII bytes then a two-byte character: it would straddle the limit,
    // whether it comes in one call or in the pieces of a line.
    const std::string head(1534, 'x');
    const std::string text = head + "\xC3\xA9tail";
    {
        ASSERT_TRUE(diaglog::Start(path_));
        // The result stops at 1534 bytes: the two-byte character would cross the limit, so it is
        // dropped whole, not split.
        EXPECT_EQ(KX_LOG("%s", text.c_str()), 1534);
        EXPECT_EQ(Unstamped(), head);
    }
    {
        ASSERT_TRUE(diaglog::Start(path_));
        diaglog::Line line;
        // Pieces are cut by the same rule as a single call, so the middle piece and all of "tail"
        // are lost.
        line.Add("%s", head.c_str()).Add("\xC3\xA9").Add("tail");
        EXPECT_EQ(line.Write(), 1534);
        EXPECT_EQ(Unstamped(), head);
    }
}

TEST_F(DiagLogTest, Utf8PassesThroughUnchanged)
{
    ASSERT_TRUE(diaglog::Start(path_));
    // Multibyte text is copied as is, neither escaped nor cut.
    KX_LOG("%s\n", "Громкость 音量");
    EXPECT_EQ(Unstamped(), "Громкость 音量\n");
}

TEST_F(DiagLogTest, UnopenableFileLeavesLogOff)
{
    // A path inside a missing directory cannot be opened, so Start returns false and the log stays
    // off.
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
        // Every line must match the full shape: a line mixed from two threads would break the
        // regex, and the count shows none were lost.
        ASSERT_TRUE(std::regex_match(line, shape)) << line;
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

} // namespace
