// The last row of the fault matrix, on the whole program: the cable pulled
// in the middle of a firmware download. The update window tells how the
// update ended (done, or failed when the cable went while the image was
// written) and nothing else interrupts it; then the panel reads the
// amplifier again, takes edits, and agrees with it field by field.
#include "app/main_wnd.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/dialogs/real_skin.h"
#include "tests/faults/varied_amplifier.h"
#include "tests/support/demo_window_options.h"
#include "tests/support/live_set_agreement.h"
#include "tests/support/modal_script.h"
#include "tests/support/wait.h"
#include "tests/update/fw_fixture.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>

namespace kx {
namespace {

using namespace std::chrono_literals;

class FirmwareDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::LoadRealSkin())
            GTEST_SKIP() << "built without a skin";
        LanguageManager::Instance().SetLanguage("en");
        const char *old = std::getenv("TMPDIR");
        oldTmp = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("TMPDIR", tmp.Path().c_str(), 1);   // the update's folders go there
    }
    void TearDown() override
    {
        window.reset();
        if (oldTmp)
            ::setenv("TMPDIR", oldTmp->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

    QWidget *Ctl(WindowImplBase *w, const char *name) const
    {
        return w ? w->GetPaintManager().FindControl(name) : nullptr;
    }
    bool Clickable(WindowImplBase *w, const char *name) const
    {
        QWidget *c = Ctl(w, name);
        return c && c->isVisible() && c->isEnabled();
    }
    void Click(WindowImplBase *w, const char *name)
    {
        if (auto *b = qobject_cast<QAbstractButton *>(Ctl(w, name)))
            QTest::mouseClick(b, Qt::LeftButton);
    }
    void Type(const char *edit, const QString &text)
    {
        auto *e = qobject_cast<QLineEdit *>(Ctl(window.get(), edit));
        ASSERT_NE(e, nullptr) << edit;
        e->setText(text);
        QTest::keyClick(e, Qt::Key_Return);
    }
    bool Connected() const
    {
        EqualizerManager &eq = window->Controller();
        return eq.Connected() && eq.Link().QueueEnabled() && !eq.ReadThreadRunning() && !window->LoadingWindow();
    }
    std::vector<std::string> Disagreement()
    {
        test::AgreementOptions options;
        options.names = &window->Controller().SceneNames();
        std::vector<std::string> diff;
        (void)test::WaitFor(
            [&] {
                diff = test::LiveSetDifferences(window->Controller().Live(),
                                                window->Device().responder->Snapshot(), options);
                return diff.empty() && window->Controller().Link().QueuedCount() == 0;
            },
            "the panel and the amplifier to agree", 5s);
        return diff;
    }

    QTemporaryDir dir;
    test::ScratchDir tmp;
    std::optional<std::string> oldTmp;
    std::vector<QString> tips;
    std::unique_ptr<CMainWnd> window;
};

TEST_F(FirmwareDownload, AnUnplugInTheMiddleEndsClearlyAndLosesNoSetting)
{
    MainWndOptions o = test::DemoWindowOptions(dir);
    o.demoOptions.firmwareMain = 1;
    o.demoOptions.firmwareSlave = 40;   // older than the carried 1.41: the update is offered
    o.showTips = [this](QWidget *, const QString &text) { tips.push_back(Tr(text)); };
    // The offer is taken once; made again after a failed update, it is declined.
    o.askQuestion = [offers = 0](QWidget *, const QString &) mutable { return ++offers == 1 ? 1 : 0; };
    o.startProgram = [](const QStringList &) { return true; };
    o.update.tickMs = 20;
    o.update.toolEnvironment = {"KX_DOWNLOAD_PACE_MS=150"};   // time to pull the cable
    window = std::make_unique<CMainWnd>(std::move(o));
    window->Device().responder->Replace(test::VariedAmplifier());
    window->Controller().SetReadSettleMs(0);
    ASSERT_TRUE(window->CreateMainWindow());
    window->show();

    CMainWnd &w = *window;
    QString ending;
    size_t tipsWhileOpen = 0;
    test::Script script([&] {
        if (w.ForceUpdateWindow())
            w.ForceUpdateWindow()->done(0);
    });
    script
        .Then("the update window", [&] { return Clickable(w.ForceUpdateWindow(), "update_btn"); },
              [&] { Click(w.ForceUpdateWindow(), "update_btn"); })
        .Then("the download",
              [&] { return Text(Ctl(w.ForceUpdateWindow(), "update_tips")).startsWith("Updating the firmware:"); },
              [&] { w.Device().TogglePlugged(); })
        .Then("the unplug", [&] { return !w.Controller().Link().IsOpen(); }, [&] { w.Device().TogglePlugged(); })
        .Then("the end of the update", [&] { return Clickable(w.ForceUpdateWindow(), "closebtn"); },
              [&] {
                  ending = Text(Ctl(w.ForceUpdateWindow(), "update_tips"));
                  tipsWhileOpen = tips.size();
                  Click(w.ForceUpdateWindow(), "closebtn");
              })
        .Then("the panel connected", [&] { return !w.ForceUpdateWindow() && Connected(); });
    ASSERT_TRUE(test::WaitFor([&] { return script.Done(); }, "the script", 60s));

    // The window said how it ended (the cable may have been pulled while the
    // image was written: then the update failed, and says so), and the pulled
    // cable brought no other box.
    const bool updated = Tr(ending) == "The update is complete.";
    EXPECT_TRUE(updated || Tr(ending) == "The update did not complete. Please try again.") << ending.toStdString();
    EXPECT_EQ(tipsWhileOpen, 0u) << tips.front().toStdString();
    ASSERT_TRUE(test::WaitFor([&] { return Connected() && w.Controller().Live().slaveVersion == (updated ? 41 : 40); },
                              "the amplifier read again", 20s));

    std::vector<std::string> diff = Disagreement();
    EXPECT_TRUE(diff.empty()) << "after the update: " << test::Listed(diff);
    Type("edit_main_volume", "-25");
    Type("edit_ch_volume_2", "-4");
    Type("hp_freq", "90");
    diff = Disagreement();
    EXPECT_TRUE(diff.empty()) << "after editing: " << test::Listed(diff);
}

} // namespace
} // namespace kx
