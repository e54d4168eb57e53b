// The update flows through the panel's own main window in demo mode: the
// offer after connecting to an older firmware, the forced update running
// our download program against the simulated amplifier until it comes back
// with the carried release, and the manual window for an amplifier that
// waits in its update mode. Modal windows hold the event loop, so the user
// is played by a script that acts whenever its next step's moment comes.
#include "app/main_wnd.h"
#include "link/window_messages.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/dialogs/real_skin.h"
#include "tests/support/demo_window_options.h"
#include "tests/support/modal_script.h"
#include "tests/support/wait.h"
#include "tests/update/fw_fixture.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "update/package.h"

#include <QAbstractButton>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kx {
namespace {

using namespace std::chrono_literals;

using test::Script;

class UpdateFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::LoadRealSkin())
            GTEST_SKIP() << "built without a skin";
        LanguageManager::Instance().SetLanguage("en");
        ASSERT_TRUE(dir.isValid());
        const char *old = std::getenv("TMPDIR");
        hadTmp = old != nullptr;
        oldTmp = old ? old : "";
        ::setenv("TMPDIR", tmp.Path().c_str(), 1);
    }
    void TearDown() override
    {
        if (hadTmp)
            ::setenv("TMPDIR", oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    MainWndOptions Options(int main, int slave)
    {
        MainWndOptions o = test::DemoWindowOptions(dir);
        o.demoOptions.firmwareMain = main;
        o.demoOptions.firmwareSlave = slave;
        o.showTips = [this](QWidget *, const QString &text) { tips.push_back(text); };
        o.askQuestion = [this](QWidget *, const QString &text) {
            questions.push_back(text);
            return answer;
        };
        o.startProgram = [](const QStringList &) { return true; };
        o.update.tickMs = 20;
        o.update.toolEnvironment = {"KX_DOWNLOAD_PACE_MS=0"};
        return o;
    }
    std::unique_ptr<CMainWnd> Make(MainWndOptions o)
    {
        auto w = std::make_unique<CMainWnd>(std::move(o));
        w->Controller().SetReadSettleMs(0);
        // A forced-update window where none should open is noted and ended,
        // or it would hold the test's wait for ever.
        QObject::connect(&guard, &QTimer::timeout, w.get(), [this, wnd = w.get()] {
            if (!expectForcedWindow && wnd->ForceUpdateWindow()) {
                unexpectedWindow = true;
                wnd->ForceUpdateWindow()->done(0);
            }
        });
        guard.start(5);
        EXPECT_TRUE(w->CreateMainWindow());
        w->show();
        return w;
    }
    // Ends whatever update window is open, past its close button.
    static std::function<void()> Rescue(CMainWnd &w)
    {
        return [&w] {
            if (w.ForceUpdateWindow())
                w.ForceUpdateWindow()->done(0);
            if (w.ManualUpdateWindow())
                w.ManualUpdateWindow()->done(0);
        };
    }
    static bool Connected(CMainWnd &w)
    {
        return w.Controller().Link().QueueEnabled() && !w.LoadingWindow() && !w.Controller().ReadThreadRunning();
    }
    static QWidget *Ctl(WindowImplBase *w, const char *name)
    {
        return w ? w->GetPaintManager().FindControl(name) : nullptr;
    }
    static bool Clickable(WindowImplBase *w, const char *name)
    {
        QWidget *c = Ctl(w, name);
        return c && c->isVisible() && c->isEnabled();
    }
    static void Click(WindowImplBase *w, const char *name)
    {
        if (auto *b = qobject_cast<QAbstractButton *>(Ctl(w, name)))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    // Nothing an update wrote is left (the simulated amplifier's own port
    // folder lives there as long as it does).
    bool NoUpdateFiles() const
    {
        for (const std::string &name : test::FolderNames(tmp.Path()))
            if (name.rfind("kx-sim-amp-", 0) != 0)
                return (ADD_FAILURE() << "left behind: " << name), false;
        return true;
    }
    static bool Played(const Script &script)
    {
        return test::WaitFor([&] { return script.Done(); }, "the script", 40s);
    }

    QTemporaryDir dir;
    test::ScratchDir tmp;
    std::string oldTmp;
    bool hadTmp = false;
    std::vector<QString> tips, questions;
    int answer = 1;
    QTimer guard;
    bool expectForcedWindow = false;
    bool unexpectedWindow = false;
};

TEST_F(UpdateFlow, TheOfferNamesBothVersionsAndDecliningChangesNothing)
{
    answer = 0;
    auto w = Make(Options(1, 40));
    ASSERT_TRUE(test::WaitFor([&] { return questions.size() == 1; }, "the offer", 10s));
    EXPECT_TRUE(questions[0].contains("v1.40")) << questions[0].toStdString();
    EXPECT_TRUE(questions[0].contains("v1.41"));
    ASSERT_TRUE(test::WaitFor([&] { return Connected(*w); }, "the connection"));
    EXPECT_FALSE(unexpectedWindow);
    EXPECT_EQ(w->Device().responder->Firmware(), std::make_pair(uint8_t(1), uint8_t(40)));
    EXPECT_TRUE(tips.empty());
    EXPECT_TRUE(NoUpdateFiles());
}

TEST_F(UpdateFlow, TheMarkerFileSilencesTheOffer)
{
    // The marker is looked for in the current directory.
    test::ScratchDir cwd;
    ASSERT_TRUE(test::WriteFile(cwd.File("noForceUpdate.ini"), ""));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(cwd.Path())));
    auto w = Make(Options(0, 99));
    const bool connected = test::WaitFor([&] { return Connected(*w); }, "the connection", 10s);
    PostMessage(w->GetHWND(), WM_FORCE_UPDATE, 0, 0);  // even when asked
    test::DrainPostedEvents();
    QDir::setCurrent(before);
    EXPECT_TRUE(connected);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(unexpectedWindow);
}

TEST_F(UpdateFlow, ABuiltInArchiveWithoutTheDspImageIsReportedAndOpensNoWindow)
{
    MainWndOptions o = Options(1, 40);
    test::MemoryResources res;
    std::vector<test::ArchiveEntry> release = test::ReleaseEntries();
    std::erase_if(release, [](const test::ArchiveEntry &e) { return e.name == "dsp_image.bin"; });
    res.Set(kFirmwareResource, test::ZipBytes(release));
    res.Set(kToolResource, test::ZipBytes({{"download.bat", "exit 0\n"}}));
    o.update.resources = res.Source();
    o.update.password = test::kTestPassword;
    auto w = Make(std::move(o));
    ASSERT_TRUE(test::WaitFor([&] { return !tips.empty(); }, "the failure", 10s));
    EXPECT_EQ(tips, std::vector<QString>{"File prepare error. error code 5"});
    EXPECT_FALSE(unexpectedWindow);
    EXPECT_TRUE(NoUpdateFiles());  // copy, package folder and all
}

TEST_F(UpdateFlow, ForcedUpdateWithFactoryResetRunsEndToEnd)
{
    auto w = Make(Options(1, 40));
    sim::AmplifierState st = w->Device().responder->Snapshot();
    st.device.volume = 4;  // a setting the factory reset takes back
    w->Device().responder->Replace(st);
    expectForcedWindow = true;
    Script script(Rescue(*w));
    script
        .Then("the forced-update window", [&] { return Clickable(w->ForceUpdateWindow(), "update_btn"); },
              [&] {
                  SetSelected(Ctl(w->ForceUpdateWindow(), "check_box_facotry"), true);
                  Click(w->ForceUpdateWindow(), "update_btn");
              })
        .Then("the factory reset",
              [&] { return Text(Ctl(w->ForceUpdateWindow(), "update_tips")) == "${update_factory}"; })
        .Then("the update to complete", [&] { return Clickable(w->ForceUpdateWindow(), "closebtn"); },
              [&] {
                  EXPECT_TRUE(w->ForceUpdateWindow()->Stages().Done());
                  Click(w->ForceUpdateWindow(), "closebtn");
              })
        .Then("the amplifier read again", [&] { return !w->ForceUpdateWindow() && Connected(*w); });
    ASSERT_TRUE(Played(script));
    EXPECT_EQ(w->Device().responder->Firmware(), std::make_pair(uint8_t(1), uint8_t(41)));
    EXPECT_EQ(w->Controller().Live().slaveVersion, 41);
    EXPECT_EQ(w->Device().responder->Snapshot().device.volume, sim::AmplifierState::Defaults().device.volume);
    EXPECT_EQ(questions.size(), 1u);  // offered once: 1.41 is not offered again
    EXPECT_TRUE(tips.empty()) << tips[0].toStdString();  // no unplug notice during the update
    EXPECT_EQ(Text(Ctl(w.get(), "btnConnect")), "${btn_connected}");
    EXPECT_TRUE(NoUpdateFiles());
}

TEST_F(UpdateFlow, AnUnplugDuringTheDownloadIsSurvived)
{
    MainWndOptions o = Options(1, 40);
    o.update.toolEnvironment = {"KX_DOWNLOAD_PACE_MS=150"};  // time to pull the cable
    size_t tipsWhileOpen = 0;
    QString ending;
    auto w = Make(std::move(o));
    expectForcedWindow = true;
    Script script(Rescue(*w));
    script
        .Then("the forced-update window", [&] { return Clickable(w->ForceUpdateWindow(), "update_btn"); },
              [&] {
                  answer = 0;  // an offer made again after a failed update is declined
                  Click(w->ForceUpdateWindow(), "update_btn");
              })
        .Then("the download", [&] {
            return Text(Ctl(w->ForceUpdateWindow(), "update_tips")).startsWith("Updating the firmware:");
        }, [&] { w->Device().TogglePlugged(); })
        .Then("the unplug", [&] { return !w->Controller().Link().IsOpen(); },
              [&] { w->Device().TogglePlugged(); })
        .Then("the update to end", [&] { return Clickable(w->ForceUpdateWindow(), "closebtn"); },
              [&] {
                  ending = Text(Ctl(w->ForceUpdateWindow(), "update_tips"));
                  tipsWhileOpen = tips.size();
                  Click(w->ForceUpdateWindow(), "closebtn");
              })
        .Then("the panel connected", [&] { return !w->ForceUpdateWindow() && Connected(*w); });
    ASSERT_TRUE(Played(script));
    // The pulled cable is no news while the window is open. (The amplifier's
    // own restart after taking the firmware may still come after the window
    // closed; that one is a real unplug and may be told.)
    ASSERT_LE(tipsWhileOpen, tips.size());
    EXPECT_TRUE(std::none_of(tips.begin(), tips.begin() + long(tipsWhileOpen),
                             [](const QString &t) { return t == "${device_plugout}"; }));
    // Usually the download picks up where the cable left it; when the cable
    // went while the image was being written the update fails, says so, and
    // the amplifier keeps the firmware it had.
    const bool updated = w->Device().responder->Firmware() == std::make_pair(uint8_t(1), uint8_t(41));
    if (updated) {
        EXPECT_EQ(ending, "${update_finish}");
    } else {
        EXPECT_EQ(w->Device().responder->Firmware(), std::make_pair(uint8_t(1), uint8_t(40)));
        EXPECT_TRUE(ending == "${please_update_again}" || ending == "${update_fail}") << ending.toStdString();
    }
    ASSERT_TRUE(test::WaitFor(
        [&] { return Connected(*w) && w->Controller().Live().slaveVersion == (updated ? 41 : 40); },
        "the amplifier read again", 10s));
}

TEST_F(UpdateFlow, AnAmplifierInItsUpdateModeGetsTheUpdateWindow)
{
    MainWndOptions o = Options(1, 30);
    o.demoOptions.updateMode = true;
    // The user is given the release as a file.
    const QString given = dir.filePath("KOV48U_MCU_UPG.bin");
    const ResourceLookup release = EmbeddedFirmwareResources()(kFirmwareResource, kResourceType);
    ASSERT_TRUE(test::WriteFile(given.toStdString(), std::string(release.data, release.size)));
    o.update.chooseFile = [&](QWidget *) { return given; };
    auto w = Make(std::move(o));
    expectForcedWindow = true;
    Script script(Rescue(*w));
    script
        .Then("the update window", [&] { return Clickable(w->ManualUpdateWindow(), "file_btn"); },
              [&] {
                  Click(w->ManualUpdateWindow(), "file_btn");
                  Click(w->ManualUpdateWindow(), "update_btn");
              })
        .Then("the amplifier back in its normal mode", [&] { return !w->ManualUpdateWindow() && Connected(*w); });
    ASSERT_TRUE(Played(script));
    ASSERT_FALSE(tips.empty());
    EXPECT_EQ(tips[0], "${device_status_unnormal}");
    EXPECT_EQ(w->Controller().Live().slaveVersion, 41);
    EXPECT_EQ(Text(Ctl(w.get(), "btnConnect")), "${btn_connected}");
    EXPECT_TRUE(NoUpdateFiles());
}

} // namespace
} // namespace kx
