// The update's decisions without files or windows: where an entry lands,
// how the bar creeps, and what the forced-update window does at each step.
#include "update/entry_names.h"
#include "update/forced_update_stages.h"
#include "update/progress_tick.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

// Both slash kinds separate parts and only the last part is kept, so leading "..", drive-less
// roots and folders are dropped. A trailing separator, an empty entry, or a last part of "." or
// ".." gives no name at all.
TEST(EntryNames, FlattenToTheBareNameInsideTheFolder)
{
    const struct {
        const char *entry;
        const char *lands;  // nullptr: skipped
    } cases[] = {
        {"app.bin", "app.bin"},
        {"KOV48U/images/app.bin", "app.bin"},
        {"win\\style\\CS4953.bin", "CS4953.bin"},
        {"mixed/dir\\dsp_image.bin", "dsp_image.bin"},
        {"../x", "x"},
        {"..\\..\\x", "x"},
        {"/etc/passwd", "passwd"},
        {"images/", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
        {"a/..", nullptr},
        {"a\\.", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        const auto flat = FlattenEntryName(c.entry);
        if (c.lands) {
            ASSERT_TRUE(flat.has_value());
            EXPECT_EQ(*flat, c.lands);
        } else {
            // The message streamed after an expectation is only evaluated when it fails, so *flat
            // is read only when a value is present.
            EXPECT_FALSE(flat.has_value()) << *flat;
        }
    }
}

// Names the package is checked for map to one fixed spelling whatever their letter case, and that
// spelling need not be lower case, as CS4953.bin shows.
TEST(EntryNames, PackageNamesMatchWithoutLetterCase)
{
    EXPECT_EQ(PackageFileName("APP.BIN"), "app.bin");
    EXPECT_EQ(PackageFileName("cs4953.BIN"), "CS4953.bin");
    EXPECT_EQ(PackageFileName("Download.Bat"), "download.bat");
    EXPECT_EQ(PackageFileName("JL_ISD.FW"), "jl_isd.fw");
    EXPECT_EQ(PackageFileName("Readme.TXT"), "Readme.TXT");  // not one the package is checked for
}

TEST(ProgressTick, EachStepWaitsLongerAndTheBarStopsAt80)
{
    // Ticks of 500 ms: 10 after 5 s, 20 after 14.5 s, ... 80 after 176.5 s.
    const struct {
        int value, ticks;
    } reached[] = {{10, 10}, {20, 29}, {30, 58}, {40, 97}, {50, 146}, {60, 205}, {70, 274}, {80, 353}};
    // value and counter carry ProgressTick's state from call to call, so one pair is kept for the
    // whole run.
    int value = 0, counter = 0, ticks = 0;
    for (const auto &r : reached) {
        while (value < r.value) {
            value = ProgressTick(value, counter);
            ++ticks;
        }
        EXPECT_EQ(ticks, r.ticks) << "value " << r.value;
    }
    // Once the bar reaches 80, a hundred further ticks leave it there.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ProgressTick(value, counter), 80);
    // 100 (the tool finished) is never moved.
    EXPECT_EQ(ProgressTick(100, counter), 100);
}

using Stage = ForcedUpdateStages::Stage;
using Work = ForcedUpdateStages::Work;

// An absent tips text becomes "-", so a missing message fails a comparison with a readable value.
std::string Tips(const ForcedUpdateStages::Step &s) { return s.tips.value_or("-"); }

TEST(ForcedUpdateStages, BeginNeedsAFileAndAnIdleWindow)
{
    // With no file, Begin only shows a message and resets the bar, and the stage stays Idle.
    ForcedUpdateStages st;
    auto step = st.Begin(false);
    EXPECT_EQ(Tips(step), "${update_no_file}");
    EXPECT_TRUE(step.resetProgress);
    EXPECT_EQ(step.work, Work::None);
    EXPECT_EQ(st.CurrentStage(), Stage::Idle);

    // With a file, Begin starts the download and turns off both begin and leave, and the stages
    // report busy.
    step = st.Begin(true);
    EXPECT_EQ(Tips(step), "${update_check_mcu}");
    EXPECT_EQ(step.work, Work::StartDownload);
    EXPECT_EQ(step.beginEnabled, false);
    EXPECT_EQ(step.leaveEnabled, false);
    EXPECT_TRUE(st.Busy());
    // A second Begin while it runs starts nothing.
    EXPECT_EQ(st.Begin(true).work, Work::None);
}

TEST(ForcedUpdateStages, FailedDownloadOffersOnlyAnotherTry)
{
    ForcedUpdateStages st;
    (void)st.Begin(true);
    EXPECT_EQ(Tips(st.Started()), "${update_start_mcu}");
    // A failure returns to Idle and re-enables begin only.
    const auto step = st.Failed(false);
    EXPECT_EQ(Tips(step), "${please_update_again}");
    EXPECT_EQ(step.beginEnabled, true);
    EXPECT_FALSE(step.leaveEnabled.has_value());  // cancel and close stay off
    EXPECT_EQ(st.CurrentStage(), Stage::Idle);
    EXPECT_FALSE(st.Busy());
    EXPECT_FALSE(st.Done());
}

TEST(ForcedUpdateStages, WithoutTheFactoryOptionOneReconnectionFinishesButIsNotDone)
{
    ForcedUpdateStages st;
    (void)st.Begin(true);
    // The stage stays Download after the replug request, until the amplifier is seen again.
    EXPECT_EQ(Tips(st.Replug(false)), "${please_plug_out_and_in}");
    EXPECT_EQ(st.CurrentStage(), Stage::Download);  // waiting for the amplifier
    const auto step = st.Reconnected(false);
    EXPECT_EQ(Tips(step), "${update_finish}");
    EXPECT_EQ(step.beginEnabled, true);
    EXPECT_EQ(step.leaveEnabled, true);
    EXPECT_EQ(st.CurrentStage(), Stage::Idle);
    // A plain update finishing does not count as Done; in the cases shown, Done follows the
    // factory path or a reconnection outside a normal download.
    EXPECT_FALSE(st.Done());
}

TEST(ForcedUpdateStages, TheFactoryOptionNeedsTwoReconnections)
{
    ForcedUpdateStages st;
    (void)st.Begin(true);
    (void)st.Replug(true);
    // After the replug, the first reconnection starts the factory reset and leaves the leave
    // control as it was.
    auto step = st.Reconnected(true);
    EXPECT_EQ(Tips(step), "${update_factory}");
    EXPECT_EQ(step.work, Work::StartFactoryReset);
    EXPECT_FALSE(step.leaveEnabled.has_value());
    EXPECT_EQ(st.CurrentStage(), Stage::FactoryReset);
    EXPECT_FALSE(st.Done());

    EXPECT_EQ(Tips(st.Rebooted(true)), "${update_factory_reboot}");
    EXPECT_FALSE(st.Done());
    // The second reconnection, after the reboot, finishes the window and marks it Done.
    step = st.Reconnected(true);
    EXPECT_EQ(Tips(step), "${update_finish}");
    EXPECT_EQ(step.leaveEnabled, true);
    EXPECT_TRUE(st.Done());
    EXPECT_EQ(st.CurrentStage(), Stage::Idle);
}

TEST(ForcedUpdateStages, AReconnectionWhileAWorkerRunsWaitsForItsOutcome)
{
    // The amplifier restarts as the tool ends: its return is taken after 1261.
    ForcedUpdateStages st;
    (void)st.Begin(true);
    // A reconnection that arrives before the download's outcome shows nothing and keeps the
    // Download stage; the later Replug then finishes at once.
    auto step = st.Reconnected(false);
    EXPECT_FALSE(step.tips.has_value());
    EXPECT_EQ(st.CurrentStage(), Stage::Download);
    step = st.Replug(false);
    EXPECT_EQ(Tips(step), "${update_finish}");
    EXPECT_EQ(step.leaveEnabled, true);

    // During the factory reset: after 1240, the update completes.
    ForcedUpdateStages f;
    (void)f.Begin(true);
    (void)f.Replug(true);
    (void)f.Reconnected(true);
    // A reconnection during the factory reset, before Rebooted, is held, and Rebooted then
    // finishes.
    EXPECT_FALSE(f.Reconnected(true).tips.has_value());
    EXPECT_FALSE(f.Done());
    EXPECT_EQ(Tips(f.Rebooted(true)), "${update_finish}");
    EXPECT_TRUE(f.Done());

    // Pulled and put back during a download that then fails: the failure
    // shows, and the amplifier being back completes the window.
    ForcedUpdateStages u;
    (void)u.Begin(true);
    (void)u.Reconnected(false);
    // A reconnection before the failure turns the failure into a way out: leave is enabled and the
    // window is Done.
    step = u.Failed(false);
    EXPECT_EQ(Tips(step), "${please_update_again}");
    EXPECT_EQ(step.leaveEnabled, true);
    EXPECT_TRUE(u.Done());
}

TEST(ForcedUpdateStages, AReconnectionBeforeAnyDownloadCompletesTheWindow)
{
    ForcedUpdateStages st;
    // A reconnection before any Begin asks for no work and completes the window.
    const auto step = st.Reconnected(true);
    EXPECT_FALSE(step.tips.has_value());
    EXPECT_EQ(step.work, Work::None);
    EXPECT_TRUE(st.Done());
}

TEST(ForcedUpdateStages, APackageThatCannotRunLetsTheUserLeave)
{
    ForcedUpdateStages st;
    (void)st.Begin(true);
    // LoadFailed enables leave and leaves begin untouched, and the stages stop being busy.
    const auto step = st.LoadFailed();
    EXPECT_EQ(Tips(step), "${load_fw_fail}");
    EXPECT_EQ(step.leaveEnabled, true);
    EXPECT_FALSE(step.beginEnabled.has_value());
    EXPECT_FALSE(st.Busy());
}

} // namespace
} // namespace kx
