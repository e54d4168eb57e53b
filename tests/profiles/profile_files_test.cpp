// Profiles on disk: what cannot be read or written is said, and a save
// that fails at any step leaves the previous file as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "profiles/profile_files.h"
#include "tests/profiles/profile_sets.h"

namespace kx::test {
namespace {
using namespace profiles;
namespace fs = std::filesystem;

// Each test gets a fresh directory named by process id and test name, removed in both SetUp and
// TearDown, so Files() sees only what that test wrote.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kx-profiles-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string Path(const char *name) const { return (dir / name).string(); }
    static std::string Contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Lists the directory's entries, so tests can prove that no temporary file survives.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto &e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        return names;
    }

    fs::path dir;
    // Collects the tokens that the profile functions report through its Sink.
    Shown shown;
};

TEST_F(ProfileFiles, WholeConfigSavedAndLoadedThroughTheDisk)
{
    std::array<ParameterSet, kSceneCount> scenes;
    SceneNameSlots names{};
    for (int n = 0; n < kSceneCount; ++n)
        scenes[size_t(n)] = Varied(n + 2);
    names[4] = SceneNameSlotFromUtf16(u"Club");
    const ParameterSet live = Varied(1);
    ASSERT_TRUE(SaveWholeConfig(Path("all.wpf"), live, scenes, names));

    ParameterSet gotLive;
    std::array<ParameterSet, kSceneCount> got;
    SceneNameSlots gotNames{};
    ASSERT_TRUE(LoadWholeConfig(Path("all.wpf"), gotLive, got, gotNames, shown.Sink()));
    EXPECT_EQ(FirstDifference(live, gotLive), "");
    EXPECT_EQ(FirstDifference(AsStoredScene(scenes[9], live), got[9]), "");
    EXPECT_EQ(gotNames, names);
    // Only the target remains, so a successful save leaves no temporary file behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"all.wpf"});
}

TEST_F(ProfileFiles, APathThatCannotBeCreatedIsSaidAndNothingIsWritten)
{
    const std::string path = Path("no-such-folder/a.spf");
    EXPECT_FALSE(SaveSceneProfile(path, Varied(1), shown.Sink()));
    // The failure is reported once as kCreateError, and the path is never created.
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kCreateError});
    EXPECT_FALSE(fs::exists(path));
    std::array<ParameterSet, kSceneCount> scenes;
    EXPECT_FALSE(SaveWholeConfig(Path("no-such-folder/a.wpf"), Varied(1), scenes, SceneNameSlots{}));
}

TEST_F(ProfileFiles, ASaveThatFailsAtAnyStepLeavesTheOldFileIntact)
{
    const std::string path = Path("scene.spf");
    const ParameterSet old = Varied(3);
    ASSERT_TRUE(SaveSceneProfile(path, old, shown.Sink()));
    EXPECT_EQ(shown.tokens, std::vector<std::string>{kSaveOk});
    const std::string before = Contents(path);

    // Each case starts from SystemFileOps and replaces exactly one operation, so it fails at
    // exactly one step of the save.
    auto failing = [](auto step) {
        FileOps ops = SystemFileOps();
        step(ops);
        return ops;
    };
    const struct {
        const char *name;
        FileOps ops;
    } cases[] = {
        // A crash half way through the text: the disk filled up.
        {"write stops half way", failing([](FileOps &o) {
             // The first call writes half of its data and reports success; any later call fails
             // with ENOSPC, so the save breaks partway through the text.
             o.write = [written = size_t(0)](int fd, const void *data, size_t size) mutable -> ssize_t {
                 if (written > 0) {
                     errno = ENOSPC;
                     return -1;
                 }
                 written = size / 2;
                 return ::write(fd, data, written);
             };
         })},
        {"flush fails", failing([](FileOps &o) { o.fsync = [](int) { errno = EIO; return -1; }; })},
        {"commit fails", failing([](FileOps &o) {
             // Writing and flushing succeed; only the final rename fails.
             o.rename = [](const char *, const char *) { errno = EXDEV; return -1; };
         })},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown.tokens.clear();
        EXPECT_FALSE(SaveSceneProfile(path, Varied(4), shown.Sink(), c.ops));
        EXPECT_EQ(shown.tokens, std::vector<std::string>{kCreateError});
        // The old bytes survive every case, which shows the save writes elsewhere and puts the new
        // file in place only at the end.
        EXPECT_EQ(Contents(path), before);
        EXPECT_EQ(Files(), std::vector<std::string>{"scene.spf"});  // no temporary file left
    }
    ParameterSet loaded;
    // The file still loads as the first save, with nothing mixed in from the failed ones.
    EXPECT_TRUE(LoadSceneProfile(path, loaded, shown.Sink()));
    EXPECT_EQ(FirstDifference(old, loaded), "");
}

TEST_F(ProfileFiles, UnreadableOrAbsurdlyLargeFilesAreOpenErrorsThatTouchNothing)
{
    const std::string huge = Path("huge.spf");
    {
        std::ofstream(huge).close();
        fs::resize_file(huge, uintmax_t(kMaxProfileBytes) + 1);  // sparse: costs no disk
    }
    // A missing file, a directory and an oversized file must each fail in the same way.
    for (const std::string &path : {Path("missing.spf"), dir.string(), huge}) {
        SCOPED_TRACE(path);
        const ParameterSet prior = Varied(2);
        ParameterSet target = prior;
        std::array<ParameterSet, kSceneCount> scenes;
        SceneNameSlots names{};
        shown.tokens.clear();
        EXPECT_FALSE(LoadSceneProfile(path, target, shown.Sink()));
        EXPECT_FALSE(LoadWholeConfig(path, target, scenes, names, shown.Sink()));
        // Each kind of load reports kOpenError exactly once.
        EXPECT_EQ(shown.tokens, (std::vector<std::string>{kOpenError, kOpenError}));
        // The target keeps its prior values, so a failed load writes nothing into it.
        EXPECT_EQ(FirstDifference(prior, target), "");
    }
}

} // namespace
} // namespace kx::test
