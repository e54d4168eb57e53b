// The scene menu's profile items: the file choosers, and saving and loading
// through the controller into the main window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include <fstream>
#include <sstream>

#include "control/equalizer_manager.h"
#include "controls/control_factory.h"
#include "platform/log/diag_log.h"
#include "platform/qt/settings.h"
#include "profiles/profile_format.h"
#include "sim/sim_amplifier.h"
#include "tests/profiles/profile_sets.h"
#include "tests/support/wait.h"
#include "ui/control_ops.h"
#include "ui/embedded_skin.h"
#include "ui/resource_manager.h"
#include "ui/window_impl_base.h"

namespace kx::test {
namespace {
using namespace profiles;

// Stands in for the file chooser. It records each request it is given, in order, and answers each
// one with the current `answer`; an empty answer acts as a cancelled dialog. The chooser it
// returns captures `this`, so the log must outlive whatever holds that chooser. The fixture
// declares it before the manager, so it is destroyed after the manager.
struct ChooserLog {
    std::vector<FileDialogRequest> requests;
    QString answer;
    FileChooser Chooser()
    {
        return [this](const FileDialogRequest &r) {
            requests.push_back(r);
            return answer;
        };
    }
};

// The language is read through the lambda at each Open or Save call, not when `dialogs` is built,
// because `lan` changes between calls and the filters follow it. Values 0 and 2 give English
// filters and 1 gives Chinese.
TEST(ProfileDialogs, FiltersFollowTheLanguageSettingAsItIsWhenTheDialogOpens)
{
    int lan = 0;
    ChooserLog log;
    const ProfileFileDialogs dialogs([&lan] { return lan; }, log.Chooser());
    QTemporaryDir dir;
    const QString logFile = dir.filePath("save.log");
    // With console echo off, the diagnostic lines go only to the file that is read back at the
    // end. The log is closed before it is read.
    diaglog::SetConsoleEcho(false);
    ASSERT_TRUE(diaglog::Start(logFile.toStdString()));

    log.answer = "/tmp/a.spf";
    EXPECT_EQ(dialogs.Open(nullptr, ProfileKind::Scene), "/tmp/a.spf");
    lan = 1;
    log.answer = "/tmp/b.wpf";
    EXPECT_EQ(dialogs.Save(nullptr, ProfileKind::Whole), "/tmp/b.wpf");
    lan = 2;
    log.answer.clear();  // cancelled
    EXPECT_EQ(dialogs.Save(nullptr, ProfileKind::Scene), "");
    diaglog::Close();

    // A cancelled dialog is still a request, so there are three. Only the log line is missing for
    // it.
    ASSERT_EQ(log.requests.size(), 3u);
    const FileDialogRequest &open = log.requests[0], &whole = log.requests[1], &scene = log.requests[2];
    EXPECT_FALSE(open.save);
    EXPECT_EQ(open.startDir, QDir::currentPath());
    EXPECT_EQ(open.filters, (QStringList{"Scene Profile(*.spf)", "All Files(*.*)"}));
    EXPECT_TRUE(whole.save);
    EXPECT_EQ(whole.filters, (QStringList{"整机配置文件(*.wpf)", "所有文件(*.*)"}));
    // Suffixes pair with filters by index. A whole configuration gives wpf under either filter,
    // while a scene profile maps its second filter to txt.
    EXPECT_EQ(whole.suffixes, (QStringList{"wpf", "wpf"}));
    EXPECT_EQ(scene.filters, (QStringList{"Scene Profile(*.spf)", "All Files(*.*)"}));
    EXPECT_EQ(scene.suffixes, (QStringList{"spf", "txt"}));

    QFile f(logFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.contains("] GetOpenFileName /tmp/a.spf ok\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("] GetSaveFileName /tmp/b.wpf ok\n")) << text.toStdString();
    // Each answered dialog writes one line containing "FileName", so a count of 2 shows that the
    // cancelled save wrote none.
    EXPECT_EQ(text.count("FileName"), 2) << text.toStdString();  // nothing for the cancelled one
}

// The real dialog, answered as a user would: the filter chosen, a name typed.
TEST(ProfileDialogs, ANameSavedWithoutExtensionTakesTheOneOfTheFilterInUse)
{
    // Runs the real QFileDialog. The zero-delay timer is queued before the dialog runs its modal
    // loop, so it fires inside that loop and finds the dialog as the active modal widget. It then
    // picks the filter, types the name and accepts.
    QTemporaryDir dir;
    const struct {
        ProfileKind kind;
        int filter;
        const char *typed, *saved;
    } cases[] = {
        {ProfileKind::Scene, 0, "live", "live.spf"},
        {ProfileKind::Scene, 1, "live", "live.txt"},
        {ProfileKind::Whole, 1, "all", "all.wpf"},
        {ProfileKind::Scene, 1, "live.cfg", "live.cfg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        // A save request for the case's kind. Its start directory is replaced so the chosen file
        // lands in the temporary directory.
        FileDialogRequest request = ProfileDialogRequest(c.kind, true, 0);
        request.startDir = dir.path();
        // Capturing by reference holds because RunFileDialog does not return until the timer has
        // accepted the dialog.
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->selectNameFilter(request.filters[c.filter]);
            dialog->selectFile(c.typed);
            static_cast<QDialog *>(dialog)->accept();  // as the Save button does
        });
        // A typed name with no extension gets the suffix paired with the chosen filter, e.g.
        // scene, filter 1 gives "live.txt". A name that has one keeps it, e.g. "live.cfg".
        EXPECT_EQ(RunFileDialog(request), dir.filePath(c.saved));
    }
}

// A window built from the "XML_MAIN" skin whose controls come from the custom factory. This gives
// the named controls that TextOf reads, such as "edit_main_volume".
class MainLayout : public WindowImplBase {
public:
    QString GetWindowClassName() const override { return "MainWnd"; }
    QString GetSkinFile() const override { return "XML_MAIN"; }

protected:
    QWidget *CreateControl(const QString &cls, QWidget *parent) override { return CreateCustomControl(cls, parent); }
};

class ProfileMenu : public ::testing::Test {
protected:
    // ResourceManager is a process-wide instance, so the skin is loaded only once, even when a
    // test calls SetUp a second time. The window must be created before Init, which takes its
    // paint manager and handle. Tips go to `shown`, and the dialogs use language 0 with the
    // fixture's chooser.
    void SetUp() override
    {
        if (!ResourceManager::Instance().IsLoaded()) {
            const EmbeddedBlob skin = EmbeddedSkin();
            ASSERT_NE(skin.size, 0u);
            ASSERT_TRUE(ResourceManager::Instance().LoadSkin(
                QByteArray::fromRawData(skin.data, qsizetype(skin.size)), kDefaultSkinPassword));
        }
        amp = sim::SimulatedAmplifier::Create();
        LinkOptions options;
        options.deviceFactory = amp->Factory();
        manager = std::make_unique<EqualizerManager>(std::move(options));
        wnd = std::make_unique<MainLayout>();
        ASSERT_TRUE(wnd->Create(nullptr, "profiles", 0, 0, 1230, 650));
        manager->Init(&wnd->GetPaintManager(), wnd->GetHWND());
        EqualizerManager::ConnectionHooks hooks;
        hooks.showTips = [this](const QString &text) { shown.push_back(text.toStdString()); };
        manager->SetConnectionHooks(std::move(hooks));
        manager->SetProfileDialogs(ProfileFileDialogs([] { return 0; }, chooser.Chooser()));
    }
    // Destroys the window first, then the manager. A test may call TearDown and SetUp itself to
    // get a fresh window and manager while `dir`, `chooser` and `shown` stay.
    void TearDown() override
    {
        wnd.reset();
        manager.reset();
    }

    QString TextOf(const char *name) const { return Text(wnd->GetPaintManager().FindControl(name)); }
    std::string Path(const char *name) const { return dir.filePath(name).toStdString(); }
    // The answer stays until changed, so a save and a later load both get the same file.
    void Choose(const char *name) { chooser.answer = dir.filePath(name); }

    QTemporaryDir dir;
    ChooserLog chooser;
    std::vector<std::string> shown;
    std::shared_ptr<sim::SimulatedAmplifier> amp;
    std::unique_ptr<EqualizerManager> manager;
    std::unique_ptr<MainLayout> wnd;
};

TEST_F(ProfileMenu, SceneProfileSavedThenLoadedIntoTheLiveSetAndShown)
{
    const ParameterSet saved = Varied(1);
    manager->Live() = saved;
    // One choice serves both the save and the load below.
    Choose("live.spf");
    manager->SaveSenceConfigToFile();
    EXPECT_EQ(shown, std::vector<std::string>{kSaveOk});
    ASSERT_TRUE(chooser.requests.back().save);

    manager->Live() = ParameterSet{};
    manager->LoadSenceConfigFromFile();
    // Loading adds no tip, so only the save's tip is in `shown`.
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(FirstDifference(saved, manager->Live()), "");
    // The window shows the loaded values: levels, the current output and its filters.
    EXPECT_EQ(TextOf("edit_main_volume"), QString("%1dB").arg(saved.mainVolume));
    // Outputs are shown counting from 1, e.g. `currOutChannel` 0 shows "CH1".
    EXPECT_EQ(TextOf("label_channel_name"), QString("CH%1").arg(saved.currOutChannel + 1));
    EXPECT_EQ(TextOf("hp_freq"),
              QString("%1Hz").arg(saved.channels[size_t(saved.currOutChannel)].crossover.hp.fs()));
}

TEST_F(ProfileMenu, WholeConfigCarriesTheLiveSetTheSceneSetsAndTheirNames)
{
    const ParameterSet live = Varied(1);
    manager->Live() = live;
    for (int n = 1; n <= kSceneCount; ++n)
        *manager->SceneSet(n) = Varied(n + 1);
    manager->SceneNames()[3] = SceneNameSlotFromUtf16(u"Club");
    // A copy taken before saving, to compare against after the reload.
    const SceneNameSlots names = manager->SceneNames();
    Choose("all.wpf");
    manager->SaveWholeConfigToFile();
    EXPECT_EQ(shown, std::vector<std::string>{kSaveOk});

    // Another panel opens it.
    TearDown();
    shown.clear();
    // The fresh manager starts from default sets, and `chooser.answer` still names all.wpf, so the
    // load reads the file just written.
    SetUp();
    manager->LoadWholeConfigFromFile();
    // A successful whole-configuration load shows no tip.
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(FirstDifference(live, manager->Live()), "");
    for (int n = 1; n <= kSceneCount; ++n) {
        // A stored scene does not come back as it was set, so the expected value is built with
        // AsStoredScene against the live set.
        ParameterSet expected = AsStoredScene(Varied(n + 1), live);
        expected.scene = uint8_t(n);  // a scene set keeps the scene it stands for
        EXPECT_EQ(FirstDifference(expected, *manager->SceneSet(n)), "") << n;
    }
    EXPECT_EQ(manager->SceneNames(), names);
    EXPECT_EQ(TextOf("edit_main_volume"), QString("%1dB").arg(live.mainVolume));
}

TEST_F(ProfileMenu, AFileForAnotherModelResetsTheLiveSetAndTheWindowShowsIt)
{
    manager->Live() = Varied(1);
    // The model is saved into the file, so reloading this file passes the model check.
    manager->Live().model = 92;
    Choose("good.spf");
    manager->SaveSenceConfigToFile();
    manager->LoadSenceConfigFromFile();
    // Varied(1) has main volume -12 - 1 = -13, so this confirms the first load reached the window.
    ASSERT_EQ(TextOf("edit_main_volume"), "-13dB");
    {
        // A file that holds only a model and a model name, for model 93.
        std::ofstream out(Path("other.spf"));
        out << R"({"model":93,"model_name":"other"})";
    }
    Choose("other.spf");
    manager->LoadSenceConfigFromFile();
    EXPECT_EQ(shown, (std::vector<std::string>{kSaveOk, kModelMismatch}));
    // The mismatch resets the live set to defaults but keeps model 92.
    ParameterSet expected;
    expected.model = 92;
    EXPECT_EQ(FirstDifference(expected, manager->Live()), "");
    // The window now shows the reset set's volume instead of -13dB.
    EXPECT_EQ(TextOf("edit_main_volume"), "-5dB");
}

TEST_F(ProfileMenu, ACancelledDialogDoesNothing)
{
    const ParameterSet live = Varied(2);
    manager->Live() = live;
    chooser.answer.clear();
    manager->SaveSenceConfigToFile();
    manager->SaveWholeConfigToFile();
    manager->LoadSenceConfigFromFile();
    manager->LoadWholeConfigFromFile();
    // Each of the four menu actions opened the chooser once, and an empty answer made each stop
    // there. No tip was shown, nothing changed and no file was written.
    EXPECT_EQ(chooser.requests.size(), 4u);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(FirstDifference(live, manager->Live()), "");
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST_F(ProfileMenu, AFileNamedOnTheCommandLineIsLoadedAsItsExtensionSays)
{
    const ParameterSet live = Varied(3);
    manager->Live() = live;
    *manager->SceneSet(10) = Varied(4);
    // The extension is in upper case, to show that it still selects the whole-configuration
    // format.
    Choose("start.WPF");
    manager->SaveWholeConfigToFile();
    manager->Live() = ParameterSet{};
    *manager->SceneSet(10) = ParameterSet{};

    // The path is given directly, with no chooser. The test waits until the volume matches instead
    // of checking right after the call.
    manager->OpenProfileFile(Path("start.WPF"));
    ASSERT_TRUE(WaitFor([&] { return manager->Live().mainVolume == live.mainVolume; }, "the file loaded"));
    EXPECT_EQ(FirstDifference(live, manager->Live()), "");
    // Scene set 10 coming back shows the file was read as a whole configuration, not as a scene
    // profile.
    EXPECT_EQ(manager->SceneSet(10)->channels, Varied(4).channels);
}

} // namespace
} // namespace kx::test
