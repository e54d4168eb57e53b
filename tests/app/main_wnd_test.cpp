/*
 * Runs CMainWnd against a temporary directory that holds both its settings file and its lock
 * directory, and captures tip popups in a vector instead of showing them. Most tests first write
 * the stored language into the INI file, create the window, and then check the size, controls,
 * current language and settings bytes. The instance tests rely on every window in one test sharing
 * that lock directory. The signal test routes SIGTERM through InstallCloseSignals to the window
 * under test.
 */
#include "app/main_wnd.h"
#include "platform/qt/close_signals.h"
#include "tests/support/wait.h"
#include "tests/ui/skin_fixture.h"
#include "ui/language_manager.h"

#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

namespace kx {
namespace {

class MainWnd : public ::testing::Test {
protected:
    // The fixture skin is loaded before each test, so every window is built from it. If the
    // temporary directory could not be made, the test stops here and never writes to an empty
    // path.
    void SetUp() override
    {
        test::LoadFixtureSkin();  // also clears the languages
        ASSERT_TRUE(dir.isValid());
    }

    // Every call gives the same settings path and lock directory. This is how a second window in
    // the same test sees the first one's lock. Tips are appended to `tips`, so a test can check
    // the exact text that would have been shown.
    MainWndOptions Options()
    {
        MainWndOptions o;
        o.settingsPath = dir.filePath("varnel.ini");
        o.lockDir = dir.path();
        o.showTips = [this](QWidget *, const QString &text) { tips.push_back(text); };
        return o;
    }

    // Replaces the whole file with one [config] section and pastes `value` raw after "lan=". So
    // "2\n; note" adds a comment line. It returns false on a failed open or a short write, and
    // [[nodiscard]] makes callers check that.
    [[nodiscard]] bool WriteLan(const char *value)
    {
        QFile f(dir.filePath("varnel.ini"));
        const QByteArray text = QByteArray("[config]\nlan=") + value + "\n";
        return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
    }

    // Returns an empty array when the file cannot be opened. Tests compare these bytes before and
    // after a step to detect any rewrite at all.
    QByteArray SettingsText()
    {
        QFile f(dir.filePath("varnel.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<QString> tips;
};

// The stored "2" selects the third of the three fixture languages, "ru". The fixed size scales
// 1230x650 by dpi/96 in integer maths: at 96 dpi it is 1230x650, at 144 dpi 1845x975. Minimum
// equal to maximum and no maximise button keep the window from being resized.
TEST_F(MainWnd, ComesUpFixedSizeWithItsPageAndStoredLanguage)
{
    ASSERT_TRUE(WriteLan("2"));
    CMainWnd w(Options());
    ASSERT_TRUE(w.CreateMainWindow());
    EXPECT_EQ(w.windowTitle(), "KX DSP Audio");
    const int dpi = w.Dpi();
    EXPECT_EQ(w.minimumSize(), QSize(1230 * dpi / 96, 650 * dpi / 96));
    EXPECT_EQ(w.maximumSize(), w.minimumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_NE(w.GetPaintManager().FindControl("advance_item_mixer"), nullptr);
    EXPECT_EQ(LanguageManager::Instance().Count(), 3);
    EXPECT_EQ(LanguageManager::Instance().CurrentLanguage(), "ru");
    EXPECT_EQ(w.GetPaintManager().FindControl<QLabel>("greeting")->text(), QString::fromUtf8("Привет"));
    EXPECT_FALSE(w.IsSecondInstance());
    EXPECT_TRUE(tips.empty());
}

// Per the expectations, "0" gives "en" and "1" gives "cn_zh". "5" is past the three languages and
// ends on "ru", while the non-numeric "x" ends on "en". In every case the settings file keeps its
// exact bytes.
TEST_F(MainWnd, UnknownStoredLanguageLeavesTheLastOneAndIsNotRewritten)
{
    const struct { const char *lan; const char *current; } cases[] = {
        {"0", "en"}, {"1", "cn_zh"}, {"5", "ru"}, {"x", "en"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.lan);
        LanguageManager::Instance().Clear();  // one main window per process
        ASSERT_TRUE(WriteLan(c.lan));
        // Taken after the write, so any save the window makes while starting up would show as a
        // difference.
        const QByteArray before = SettingsText();
        CMainWnd w(Options());
        ASSERT_TRUE(w.CreateMainWindow());
        EXPECT_EQ(LanguageManager::Instance().CurrentLanguage(), c.current);
        EXPECT_EQ(SettingsText(), before);
    }
}

TEST_F(MainWnd, LanguageSwitchRetranslatesAndStoresTheChoice)
{
    ASSERT_TRUE(WriteLan("0"));
    CMainWnd w(Options());
    ASSERT_TRUE(w.CreateMainWindow());
    // These pointers are kept across the language changes below. This shows that existing controls
    // are retranslated in place rather than rebuilt.
    auto *greeting = w.GetPaintManager().FindControl<QLabel>("greeting");
    auto *mixer = w.GetPaintManager().FindControl<QWidget>("advance_item_mixer");
    EXPECT_EQ(greeting->text(), "Hello");

    // The first argument names the language and the second is the value stored under config/lan.
    w.ChangeLanguage("ru", "2");
    EXPECT_EQ(greeting->text(), QString::fromUtf8("Привет"));
    EXPECT_EQ(mixer->property("text").toString(), QString::fromUtf8("Микшер"));
    EXPECT_EQ(QSettings(dir.filePath("varnel.ini"), QSettings::IniFormat).value("config/lan").toString(), "2");

    // The language already in use and stored: nothing is written (a write
    // would drop the hand-written comment).
    ASSERT_TRUE(WriteLan("2\n; note"));
    const QByteArray before = SettingsText();
    // "RU" in capitals counts as the language already in use, and "2" is already stored, so
    // nothing is written.
    w.ChangeLanguage("RU", "2");
    EXPECT_EQ(SettingsText(), before);
    // ... but the same language with another stored value is stored.
    ASSERT_TRUE(WriteLan("5"));
    w.ChangeLanguage("ru", "2");
    EXPECT_EQ(QSettings(dir.filePath("varnel.ini"), QSettings::IniFormat).value("config/lan").toString(), "2");

    w.ChangeLanguage("en", "0");
    EXPECT_EQ(greeting->text(), "Hello");
}

// Both windows get the same lock directory from Options(). The second one reports itself as a
// second instance, passes the raw "${mutex_tips}" text to showTips, and hides itself, while the
// first stays open.
TEST_F(MainWnd, SecondInstanceShowsTheTipAndClosesItself)
{
    CMainWnd first(Options());
    ASSERT_TRUE(first.CreateMainWindow());
    first.show();
    EXPECT_FALSE(first.IsSecondInstance());

    CMainWnd second(Options());
    ASSERT_TRUE(second.CreateMainWindow());
    second.show();
    EXPECT_TRUE(second.IsSecondInstance());
    EXPECT_EQ(tips, std::vector<QString>{"${mutex_tips}"});
    // Polls until the second window is hidden, because its closing is not done synchronously
    // inside show().
    test::WaitFor([&] { return !second.isVisible(); }, "the second instance to close");
    EXPECT_TRUE(first.isVisible());
    EXPECT_FALSE(first.IsSecondInstance());

    // The first still holds the lock: a third copy is a second instance too.
    CMainWnd third(Options());
    ASSERT_TRUE(third.CreateMainWindow());
    EXPECT_TRUE(third.IsSecondInstance());
}

TEST_F(MainWnd, TerminationSignalClosesLikeTheCloseButton)
{
    // This is static so that the capture-less lambda given to InstallCloseSignals can reach the
    // window. It stays null until the window is shown and is reset before `w` is destroyed.
    static CMainWnd *target = nullptr;
    ASSERT_TRUE(InstallCloseSignals([] {
        if (target)
            target->CloseLikeCloseButton();
    }));
    CMainWnd w(Options());
    ASSERT_TRUE(w.CreateMainWindow());
    w.show();
    target = &w;
    int result = -1;
    // QDialog::finished carries the result code, so the value the signal path produces can be
    // compared with the close button's.
    QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
    // The signal is raised in this thread. The close happens only once the wait below runs the
    // event loop.
    std::raise(SIGTERM);
    ASSERT_TRUE(test::WaitFor([&] { return !w.isVisible(); }, "the window to close on the signal"));
    EXPECT_EQ(result, 1);  // what the close button gives
    // Cleared before `w` goes out of scope, so a later signal cannot reach a destroyed window.
    target = nullptr;

    // The lock is released on close: a new copy is no second instance.
    CMainWnd next(Options());
    ASSERT_TRUE(next.CreateMainWindow());
    EXPECT_FALSE(next.IsSecondInstance());
}

} // namespace
} // namespace kx
