// The two update windows on their own, with the real layouts: what they
// show for each step of a run, the buttons they leave on, closing while a
// tool runs, and the files a run leaves behind (none).
#include "link/device_link.h"
#include "link/window_messages.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/dialogs/real_skin.h"
#include "tests/support/wait.h"
#include "tests/update/fw_fixture.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "ui/messages.h"
#include "update/force_update_wnd.h"
#include "update/progress_tick.h"
#include "update/update_fw_wnd.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kx {
namespace {

using test::ScratchDir;

// Used as services.tickMs: at 3600000 ms (one hour) the progress timer never fires within a test,
// so the bar moves only on messages. Tests that want the animation set a small value such as 20.
constexpr int kNoTicks = 3600000;  // the animation never moves on its own

// Each test builds an update window on a simulated amplifier reached through an open DeviceLink
// whose queue is on, so a test can check that a run turns the queue off.
class UpdateWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Controls are looked up by their names in the real layouts, so without a skin there is
        // nothing to test.
        if (!test::LoadRealSkin())
            GTEST_SKIP() << "built without a skin";
        // Plain progress text is compared against English literals such as "Updating the firmware:
        // ". Tokenised tips compare as tokens whatever the language.
        LanguageManager::Instance().SetLanguage("en");
        amp = sim::CreateFullAmplifier({}, std::chrono::milliseconds(20));
        // Zero read and write latency keeps the amplifier's answers prompt, so the waits below
        // measure the tool run, not the link.
        sim::SimFaults faults;
        faults.writeLatencyMs = faults.readLatencyMs = 0;
        amp.device->SetFaults(faults);
        link = std::make_unique<DeviceLink>(LinkOptions{amp.device->Factory(), {}});
        ASSERT_TRUE(link->Open());
        link->EnableQueue();
        services.resources = {};
        services.password = test::kTestPassword;
        services.tickMs = kNoTicks;
        services.toolTimeoutMs = 20000;
    }

    // A package folder whose download.bat runs `script`.
    QString Batch(const std::string &script, const char *name = "download.bat")
    {
        // EXPECT rather than ASSERT because this helper returns a value. A failed write is
        // recorded and the path is still returned.
        EXPECT_TRUE(test::WriteFile(pkg.File(name), script));
        return QString::fromStdString(pkg.File(name));
    }

    template <typename T = QWidget>
    static T *Find(WindowImplBase &w, const char *name)
    {
        // A missing control records a failure naming it but still returns null, so callers such as
        // Click must check before use.
        T *control = w.GetPaintManager().FindControl<T>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Text returns a stored "${...}" token in preference to the shown text, which is why tips
    // compare against tokens.
    static QString TipsOf(WindowImplBase &w) { return Text(Find(w, "update_tips")); }
    static void Click(WindowImplBase &w, const char *name)
    {
        auto *b = Find<QAbstractButton>(w, name);
        // Clicking a disabled button would do nothing and pass silently, so being enabled is
        // asserted first.
        ASSERT_TRUE(b && b->isEnabled()) << name;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // One character per name, in the order given. For example,
    // {"update_btn","cancel_btn","closebtn"} with only update on gives "100".
    static std::string Enabled(WindowImplBase &w, std::initializer_list<const char *> names)
    {
        std::string out;
        for (const char *n : names)
            out += Find(w, n)->isEnabled() ? '1' : '0';
        return out;
    }
    static bool WaitTips(WindowImplBase &w, const QString &token, int ms = 10000)
    {
        // Polls until the tips text equals the token exactly, failing after `ms` milliseconds with
        // the token as the description.
        return test::WaitFor([&] { return TipsOf(w) == token; }, token.toStdString(), std::chrono::milliseconds(ms));
    }

    sim::FullAmplifier amp;
    std::unique_ptr<DeviceLink> link;
    UpdateServices services;
    ScratchDir pkg;
};

// --- forced ---

TEST_F(UpdateWindow, ForcedDownloadWaitsForTheAmplifierAndFinishes)
{
    CForceUpdateWnd w(nullptr, *link, "/tmp/x/MCU_UPG.bin",
                      Batch("echo writing; sleep 0.3; echo KX-DOWNLOAD-COMPLETE\n"), services);
    // Prepare loads the layout, and the controls checked next exist only after it succeeds.
    ASSERT_TRUE(w.Prepare());
    w.show();
    EXPECT_EQ(Text(Find(w, "mcu_file")), "/tmp/x/MCU_UPG.bin");
    EXPECT_TRUE(Text(Find(w, "flash_file")).isEmpty());
    EXPECT_EQ(Value(Find(w, "flash_progress")), 0);

    Click(w, "update_btn");
    // Starting a run turns the link's queue off.
    EXPECT_FALSE(link->QueueEnabled());
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "000");
    // The tool runs: closing is refused.
    ASSERT_TRUE(test::WaitFor([&] { return TipsOf(w).startsWith("Updating the firmware: "); }, "progress text"));
    // A close request during the run is ignored, so the window stays visible.
    w.close();
    EXPECT_TRUE(w.isVisible());

    // The marker line ends the download. The bar is then pushed to 100, but every button stays off
    // until the amplifier comes back.
    ASSERT_TRUE(WaitTips(w, "${please_plug_out_and_in}"));
    EXPECT_EQ(Value(Find(w, "mcu_progress")), 100);
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "000");

    w.ContinueForcedUpdate();  // the amplifier is back
    EXPECT_EQ(TipsOf(w), "${update_finish}");
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "111");
    // The window has finished, yet the stages report not done.
    EXPECT_FALSE(w.Stages().Done());  // closing returns the close code: no new read asked for
}

TEST_F(UpdateWindow, ForcedRunWithoutTheMarkerLeavesTheBarWhereItWas)
{
    // A 20 ms tick lets the animation move the bar while the script sleeps. The script never
    // prints the marker, so the run ends as a failure.
    services.tickMs = 20;
    CForceUpdateWnd w(nullptr, *link, "fw", Batch("sleep 0.5; echo writing 40%\n"), services);
    ASSERT_TRUE(w.Prepare());
    w.show();
    Click(w, "update_btn");
    ASSERT_TRUE(WaitTips(w, "${please_update_again}"));
    // The bar is read once, then checked again after 100 ms to show that the tick timer stopped
    // with the run.
    const int bar = Value(Find(w, "mcu_progress"));
    EXPECT_GT(bar, 0);              // the animation had moved it,
    EXPECT_LT(bar, kTickCeiling);   // and nothing pushed it to the end
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "100");  // only another try
    // Still there a while later: the animation stopped with the run.
    QTest::qWait(100);
    EXPECT_EQ(Value(Find(w, "mcu_progress")), bar);
}

TEST_F(UpdateWindow, EveryRunStartsTheBarAtZeroAndTheTickCounterRunsOn)
{
    // This test drives the window only by posted messages. It is never shown and the batch never
    // runs.
    CForceUpdateWnd w(nullptr, *link, "fw", Batch("exit 0\n"), services);
    ASSERT_TRUE(w.Prepare());
    auto post = [&](uint32_t id, uintptr_t wParam = 0) {
        ASSERT_TRUE(PostMessage(w.GetHWND(), id, wParam, 0));
        test::DrainPostedEvents();
    };
    // The counter is a static shared by all forced windows, so it is zeroed here to make the
    // expected sequence start from a known value.
    int &counter = CForceUpdateWnd::TickCounter();
    counter = 0;
    post(WM_UPDATE_RESET_PROGRESS);
    int expected = 0, mirror = 0;
    for (int i = 0; i < 26; ++i) {  // ends half way through a two-tick step
        post(WM_TIMER, UPDATE_TICK_TIMER);
        // ProgressTick is applied to a local value and mirror counter alongside each posted tick,
        // so `expected` follows the window's bar without hard-coding numbers.
        expected = ProgressTick(expected, mirror);
    }
    EXPECT_EQ(Value(Find(w, "mcu_progress")), expected);
    EXPECT_EQ(TipsOf(w), QString("Updating the firmware: %1%").arg(expected));
    // A failure message leaves the bar where the ticks put it.
    post(WM_UPDATE_FAILED);
    EXPECT_EQ(Value(Find(w, "mcu_progress")), expected);

    const int carried = counter;
    EXPECT_EQ(carried, mirror);
    ASSERT_NE(carried, 0);
    // Resetting for a new run zeroes the bar but not the shared counter, which carries over
    // unchanged.
    post(WM_UPDATE_RESET_PROGRESS);  // the next run
    EXPECT_EQ(Value(Find(w, "mcu_progress")), 0);
    EXPECT_EQ(counter, carried);
    // An explicit progress message sets both the bar and the tips text, here to 100%.
    post(WM_UPDATE_PROGRESS, 100);
    EXPECT_EQ(TipsOf(w), "Updating the firmware: 100%");
}

TEST_F(UpdateWindow, FactoryOptionResetsTheAmplifierAndNeedsItBackTwice)
{
    // The volume is changed to 3 so the factory reset can be seen putting it back to the default.
    sim::AmplifierState st = amp.responder->Snapshot();
    st.device.volume = 3;
    amp.responder->Replace(st);
    CForceUpdateWnd w(nullptr, *link, "fw", Batch("echo KX-DOWNLOAD-COMPLETE\n"), services);
    ASSERT_TRUE(w.Prepare());
    w.show();
    SetSelected(Find(w, "check_box_facotry"), true);
    Click(w, "update_btn");
    ASSERT_TRUE(WaitTips(w, "${please_plug_out_and_in}"));

    // With the factory box ticked, the amplifier's return starts a reset stage instead of
    // finishing. The buttons stay off, and a second return is needed.
    w.ContinueForcedUpdate();  // back after the download
    EXPECT_EQ(TipsOf(w), "${update_factory}");
    EXPECT_EQ(w.Stages().CurrentStage(), ForcedUpdateStages::Stage::FactoryReset);
    ASSERT_TRUE(WaitTips(w, "${update_factory_reboot}", 5000));
    EXPECT_EQ(amp.responder->Snapshot().device.volume, sim::AmplifierState::Defaults().device.volume);
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "000");
    EXPECT_FALSE(w.Stages().Done());

    w.ContinueForcedUpdate();  // back after the reset
    EXPECT_EQ(TipsOf(w), "${update_finish}");
    EXPECT_TRUE(w.Stages().Done());
    EXPECT_EQ(Enabled(w, {"update_btn", "cancel_btn", "closebtn"}), "111");
}

TEST_F(UpdateWindow, ForcedBeginNeedsAFileAndADownloadBatch)
{
    // An empty firmware path stops the run before it starts: the tips name the missing file, and
    // every button stays on.
    CForceUpdateWnd none(nullptr, *link, "", Batch("echo KX-DOWNLOAD-COMPLETE\n"), services);
    ASSERT_TRUE(none.Prepare());
    none.show();
    Click(none, "update_btn");
    EXPECT_EQ(TipsOf(none), "${update_no_file}");
    EXPECT_EQ(Enabled(none, {"update_btn", "cancel_btn", "closebtn"}), "111");

    // The package folder has no download.bat, only flash.sh, so loading fails. Only update is
    // turned off, which leaves cancel and close.
    CForceUpdateWnd other(nullptr, *link, "fw", Batch("echo KX-DOWNLOAD-COMPLETE\n", "flash.sh"), services);
    ASSERT_TRUE(other.Prepare());
    other.show();
    Click(other, "update_btn");
    ASSERT_TRUE(WaitTips(other, "${load_fw_fail}"));
    EXPECT_EQ(Enabled(other, {"update_btn", "cancel_btn", "closebtn"}), "011");
}

// --- manual ---

class ManualWindow : public UpdateWindow {
protected:
    // The base may have skipped, and then no link or services exist to build on.
    void SetUp() override
    {
        UpdateWindow::SetUp();
        if (IsSkipped())
            return;
        // Runs happen in workspaces under our own TMPDIR, so what they leave shows.
        const char *old = std::getenv("TMPDIR");
        // Whether TMPDIR existed is kept apart from its value, so TearDown can restore the exact
        // state, not set it to an empty string.
        oldTmp = old ? old : "";
        hadTmp = old != nullptr;
        ::setenv("TMPDIR", tmp.Path().c_str(), 1);
        // The archive the chooser returns is a zip of the release entries.
        ASSERT_TRUE(test::WriteFile(userArchive.File("KOV48U_MCU_UPG.bin"), test::ZipBytes(test::ReleaseEntries())));
        // Counts how often the chooser opens and always returns the same archive, so tests can
        // tell a chosen file from typed text.
        services.chooseFile = [this](QWidget *) {
            ++chooserOpened;
            return QString::fromStdString(userArchive.File("KOV48U_MCU_UPG.bin"));
        };
    }
    void TearDown() override
    {
        if (hadTmp)
            ::setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    // The tool resource becomes a zip holding the given script. Each call replaces the services'
    // resource source for windows built afterwards.
    void UseTool(const std::string &script)
    {
        test::MemoryResources res;
        res.Set(kToolResource, test::ZipBytes(test::ToolEntries(script)));
        services.resources = res.Source();
    }
    // The order matters: Enabled strings such as "00000" follow it.
    static constexpr std::initializer_list<const char *> kFive = {"closebtn", "cancel_btn", "file_btn", "update_btn",
                                                                   "file_path_edt"};

    ScratchDir tmp, userArchive;
    std::string oldTmp;
    bool hadTmp = false;
    int chooserOpened = 0;
};

TEST_F(ManualWindow, TheChosenFileIsWhatTheUserPickedNotWhatTheyTyped)
{
    CUpdateFwWnd w(nullptr, *link, services);
    ASSERT_TRUE(w.Prepare());
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *edit = Find<QLineEdit>(w, "file_path_edt");
    // The user moves into the empty field: the chooser opens.
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(chooserOpened, 1);
    EXPECT_EQ(w.ChosenFile().toStdString(), userArchive.File("KOV48U_MCU_UPG.bin"));
    EXPECT_EQ(edit->text(), w.ChosenFile());
    EXPECT_EQ(edit->selectedText(), w.ChosenFile());
    // The focus coming back from a closed dialog opens nothing.
    edit->clear();
    edit->clearFocus();
    // Focus returning to an active window must not open the chooser again, so the count stays at
    // 1.
    edit->setFocus(Qt::ActiveWindowFocusReason);
    EXPECT_EQ(chooserOpened, 1);
    // Typed text changes the field but not ChosenFile, which only the chooser sets.
    QTest::keyClicks(edit, "/elsewhere/file.bin");
    EXPECT_EQ(w.ChosenFile().toStdString(), userArchive.File("KOV48U_MCU_UPG.bin"));
    Click(w, "file_btn");
    EXPECT_EQ(chooserOpened, 2);
}

TEST_F(ManualWindow, EachOutcomeIsShownAndTheRunLeavesNoFiles)
{
    const struct {
        const char *what;
        std::string tool;
        bool choose;
        const char *tips;
        int bar;
    } cases[] = {
        {"finished", "sleep 0.2; echo KX-DOWNLOAD-COMPLETE\n", true, "${please_plug_out_and_in}", 100},
        {"no marker", "echo nothing written\n", true, "${update_fail}", 0},
        {"no file chosen", "echo KX-DOWNLOAD-COMPLETE\n", false, "${load_fw_fail}", 0},
    };
    // Each case uses a fresh tool and window. A case without a chosen file never reaches the tool
    // and fails to load.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        UseTool(c.tool);
        CUpdateFwWnd w(nullptr, *link, services);
        ASSERT_TRUE(w.Prepare());
        w.show();
        if (c.choose)
            Click(w, "file_btn");
        Click(w, "update_btn");
        EXPECT_FALSE(link->QueueEnabled());
        EXPECT_EQ(TipsOf(w), "${loading_fw}");
        EXPECT_EQ(Enabled(w, kFive), "00000");
        w.close();
        // Closing while the tool runs is ignored.
        EXPECT_TRUE(w.isVisible());  // not while it runs
        ASSERT_TRUE(WaitTips(w, c.tips));
        EXPECT_EQ(Value(Find(w, "progress")), c.bar);
        EXPECT_EQ(Enabled(w, kFive), "11111");
        // Runs work under the fixture's TMPDIR, so any leftover folder there fails the case.
        EXPECT_TRUE(test::FolderNames(tmp.Path()).empty());
        // The run left the queue off. Turning it back on makes the next case's check that a run
        // turns it off mean something.
        link->EnableQueue();
    }
}

TEST_F(ManualWindow, ANewConnectionClosesItOnceTheRunIsOver)
{
    UseTool("sleep 0.3; echo KX-DOWNLOAD-COMPLETE\n");
    CUpdateFwWnd w(nullptr, *link, services);
    ASSERT_TRUE(w.Prepare());
    int result = -1;
    QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
    w.show();
    Click(w, "file_btn");
    Click(w, "update_btn");
    // A new connection arriving mid-run does not close the window at once. It closes by itself
    // when the run ends, with result 1, after the final tips are shown.
    w.CloseForNewConnection();
    EXPECT_TRUE(w.isVisible());
    ASSERT_TRUE(test::WaitFor([&] { return !w.isVisible(); }, "the window to close after its run"));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(TipsOf(w), "${please_plug_out_and_in}");
}

} // namespace
} // namespace kx
