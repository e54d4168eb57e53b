/*
 * Tests the panel's dialog windows against the real linked skin: the DSP memory window talking to
 * a simulated amplifier through a DeviceLink, the about box, the two-choice box, the scene name
 * entry and the busy countdown. Each test builds a window, calls Prepare to load its layout, finds
 * controls by their layout names and drives them with QTest clicks and keys. It then checks texts,
 * the result passed to QDialog::finished, values stored in the ini file and the hex lines the
 * simulated device captured. Every test is skipped when the program was built without a skin.
 */
#include "dialogs/about_wnd.h"
#include "dialogs/loading_wnd.h"
#include "dialogs/mem_wr_wnd.h"
#include "dialogs/msg_checkbox_wnd.h"
#include "dialogs/name_msg_wnd.h"
#include "link/device_link.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/dialogs/real_skin.h"
#include "tests/support/wait.h"
#include "ui/control_ops.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace kx {
namespace {

// Base fixture: skips the test when the skin cannot be loaded, and gives each test a fresh
// temporary directory for its settings file.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::LoadRealSkin())
            GTEST_SKIP() << "built without a skin";
        ASSERT_TRUE(dir.isValid());
    }

    // Looks a control up by layout name through the paint manager, typed as T. A missing control,
    // or one of another type, records a non-fatal failure naming it and returns null, so the test
    // goes on.
    template <typename T = QWidget>
    static T *Find(WindowImplBase &w, const char *name)
    {
        T *control = w.GetPaintManager().FindControl<T>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // Clicks only when the named control exists and is a button; otherwise Find has already logged
    // the failure and no click happens.
    static void Click(WindowImplBase &w, const char *name)
    {
        if (auto *button = Find<QAbstractButton>(w, name))
            QTest::mouseClick(button, Qt::LeftButton);
    }

    QTemporaryDir dir;
};

// --- DSP memory window, against the simulated amplifier ---

class MemoryWindow : public Dialogs {
protected:
    // A full simulated amplifier with zero read and write latency and capture on, so every report
    // appears in Capture().Lines(). The link is opened with its queue enabled, and settings go to
    // an ini file in the temporary directory.
    void SetUp() override
    {
        Dialogs::SetUp();
        // GTEST_SKIP in the base SetUp only returns from that function, so this check keeps the
        // fixture from building an amplifier for a skipped test.
        if (IsSkipped())
            return;
        amp = sim::CreateFullAmplifier();
        sim::SimFaults faults;
        faults.writeLatencyMs = faults.readLatencyMs = 0;
        amp.device->SetFaults(faults);
        amp.device->Capture().Enable(true);
        link = std::make_unique<DeviceLink>(LinkOptions{amp.device->Factory(), {}});
        ASSERT_TRUE(link->Open());
        link->EnableQueue();
        settings = std::make_unique<Settings>(dir.filePath("varnel.ini"));
    }

    // Reads the key through a separate QSettings on the same ini file, so the test sees what was
    // written to the file and not what the Settings object holds.
    QString Stored(const char *key) const
    {
        return QSettings(dir.filePath("varnel.ini"), QSettings::IniFormat).value(QStringLiteral("config/") + key).toString();
    }

    // OUT reports of command 66 with this operation, as hex text.
    std::vector<std::string> MemoryCommands(const char *op) const
    {
        std::vector<std::string> found;
        // The marker is matched only on OUT lines; the tests pass "66" for reads and "bb" for
        // writes.
        const std::string marker = std::string(" 01 42 ") + op + " ";
        for (const std::string &line : amp.device->Capture().Lines())
            if (line.find("] OUT") != std::string::npos && line.find(marker) != std::string::npos)
                found.push_back(line);
        return found;
    }

    sim::FullAmplifier amp;
    std::unique_ptr<DeviceLink> link;
    std::unique_ptr<Settings> settings;
};

TEST_F(MemoryWindow, ReadShowsTheAddressStoresItAndShowsTheReply)
{
    CMemWrWnd w(nullptr, *link, *settings);
    ASSERT_TRUE(w.Prepare());
    // Prepare registers the window's handle with the link so that posted replies can reach it; the
    // closing test expects kNoWindow after the window is gone.
    EXPECT_EQ(link->Windows().memory.load(), w.GetHWND());
    auto *addr = Find<QLineEdit>(w, "addr_edit");
    auto *data = Find<QLineEdit>(w, "data_edit");
    EXPECT_EQ(addr->text(), "0x00000000");  // nothing stored yet

    // Decimal "4096" is shown as hex 0x00001000 and stored as decimal "4096"; 4096 is 0x1000,
    // which goes out little-endian as 00 10 00 00.
    addr->setText("4096");
    Click(w, "read_btn");
    EXPECT_EQ(addr->text(), "0x00001000");
    EXPECT_EQ(Stored("mem_addr"), "4096");
    // OP_GET at once, address little-endian.
    const auto gets = MemoryCommands("66");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_NE(gets[0].find(" 66 00 10 00 00 "), std::string::npos) << gets[0];

    // The amplifier's word arrives as a posted reply and is shown and stored.
    data->setText("junk");
    EXPECT_TRUE(test::WaitFor([&] { return data->text() == "0x00000000"; }, "the read word shown"))
        << data->text().toStdString();
    EXPECT_EQ(Stored("mem_data"), "0");
}

TEST_F(MemoryWindow, WriteOfTheTopWordStoresMinusOneAndSendsAllOnes)
{
    CMemWrWnd w(nullptr, *link, *settings);
    ASSERT_TRUE(w.Prepare());
    // 0x1F00 is 7936. The all-ones word is stored as the signed value -1, and both fields come
    // back lower-case and zero-padded to eight digits.
    Find<QLineEdit>(w, "addr_edit")->setText("0x1F00");
    Find<QLineEdit>(w, "data_edit")->setText("0xFFFFFFFF");
    Click(w, "write_btn");
    EXPECT_EQ(Find<QLineEdit>(w, "addr_edit")->text(), "0x00001f00");
    EXPECT_EQ(Find<QLineEdit>(w, "data_edit")->text(), "0xffffffff");
    EXPECT_EQ(Stored("mem_addr"), "7936");
    EXPECT_EQ(Stored("mem_data"), "-1");
    // Queued for the worker: OP_SET with address then word, both little-endian.
    ASSERT_TRUE(test::WaitFor([&] { return !MemoryCommands("bb").empty(); }, "the queued write on the wire"));
    const auto sets = MemoryCommands("bb");
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_NE(sets[0].find(" bb 00 1f 00 00 ff ff ff ff "), std::string::npos) << sets[0];

    // Read back: the amplifier kept the word.
    Find<QLineEdit>(w, "data_edit")->setText("0");
    Click(w, "read_btn");
    auto *data = Find<QLineEdit>(w, "data_edit");
    EXPECT_TRUE(test::WaitFor([&] { return data->text() == "0xffffffff"; }, "the written word read back"))
        << data->text().toStdString();
}

// Settings hold signed decimals: -1 shows as 0xffffffff and -2147483648 as 0x80000000, and loading
// them writes them back unchanged.
TEST_F(MemoryWindow, StoredNegativeValuesComeBackAsTheSameWord)
{
    {
        QSettings ini(dir.filePath("varnel.ini"), QSettings::IniFormat);
        ini.setValue("config/mem_addr", "-1");
        ini.setValue("config/mem_data", "-2147483648");
    }
    CMemWrWnd w(nullptr, *link, *settings);
    ASSERT_TRUE(w.Prepare());
    EXPECT_EQ(Find<QLineEdit>(w, "addr_edit")->text(), "0xffffffff");
    EXPECT_EQ(Find<QLineEdit>(w, "data_edit")->text(), "0x80000000");
    EXPECT_EQ(Stored("mem_addr"), "-1");
    EXPECT_EQ(Stored("mem_data"), "-2147483648");
}

TEST_F(MemoryWindow, WithoutAmplifierTheTypedValuesAreKeptNormalised)
{
    // The device is closed before the window opens. "017" is read as octal 15 (0x0f), and "12ab"
    // stops at the first non-digit, giving 12 (0x0c).
    link->CloseHIDDevice(false);
    CMemWrWnd w(nullptr, *link, *settings);
    ASSERT_TRUE(w.Prepare());
    Find<QLineEdit>(w, "addr_edit")->setText("017");
    Find<QLineEdit>(w, "data_edit")->setText("12ab");
    Click(w, "write_btn");
    Click(w, "read_btn");
    // The write was queued (the queue outlives the handle); the worker drops it.
    test::WaitFor([&] { return link->QueuedCount() == 0; }, "the worker to take the queued write");
    // Posted events are delivered first so that any late reply would already have changed the
    // fields before they are checked.
    test::DrainPostedEvents();
    EXPECT_EQ(Find<QLineEdit>(w, "addr_edit")->text(), "0x0000000f");
    EXPECT_EQ(Find<QLineEdit>(w, "data_edit")->text(), "0x0000000c");
    EXPECT_TRUE(MemoryCommands("bb").empty());
}

TEST_F(MemoryWindow, ClosingGivesZeroAndLetsGoOfTheReplyHandle)
{
    // Starts at -1 so that a finished signal that never fires is told apart from a result of 0.
    int result = -1;
    {
        CMemWrWnd w(nullptr, *link, *settings);
        ASSERT_TRUE(w.Prepare());
        QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
        w.show();
        Click(w, "closebtn");
        EXPECT_EQ(result, 0);
    }
    // After the window is destroyed at the end of the scope, the link no longer holds its handle.
    EXPECT_EQ(link->Windows().memory.load(), kNoWindow);
}

// --- About ---

TEST_F(Dialogs, AboutShowsModelAndVersions)
{
    // An unknown identity (all -1) leaves only the prefix with a trailing space, and its
    // visibility is not checked. Minor version 5 shows as "v1.5", not "v1.05".
    const struct {
        AmplifierIdentity id;
        const char *fw;
        bool fwShown;
    } cases[] = {
        {{-1, -1, -1}, "KOV 4.8pin DSP ", false},
        {{92, 1, 41}, "KOV 4.8pin DSP firmware v1.41", true},
        {{92, 1, 5}, "KOV 4.8pin DSP firmware v1.5", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.fw);
        CAboutWnd w(nullptr, c.id);
        ASSERT_TRUE(w.Prepare());
        EXPECT_EQ(w.windowTitle(), "msgwnd");
        QWidget *fw = Find(w, "fw_version");
        EXPECT_EQ(fw->property("text").toString(), c.fw);
        if (c.fwShown) {
            EXPECT_TRUE(fw->isVisibleTo(&w));
        }
        // The software and built-in firmware texts do not depend on the identity; the company
        // title is hidden but still carries its text.
        EXPECT_EQ(Find(w, "soft_version")->property("text").toString(), "Software v6.7.94");
        QWidget *inner = Find(w, "inner_fw_version");
        EXPECT_EQ(inner->property("text").toString(), "Built-in firmware v1.41");
        EXPECT_TRUE(inner->isVisibleTo(&w));
        QWidget *company = Find(w, "company_title");
        EXPECT_FALSE(company->isVisibleTo(&w));
        EXPECT_EQ(Text(company), "KX DSP Audio");
    }
}

TEST_F(Dialogs, AboutWebButtonOpensOnlyWebAddresses)
{
    const struct {
        const char *text;
        bool opens;
    } cases[] = {
        {"${web_address}", true},  // the layout's own, translated
        {"http://example.org/x", true},
        {"HTTPS://example.org", true},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"https://", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        CAboutWnd w(nullptr, {});
        ASSERT_TRUE(w.Prepare());
        std::vector<QUrl> opened;
        // Replacing the opener records the URLs instead of launching anything.
        w.SetUrlOpener([&](const QUrl &url) { opened.push_back(url); });
        SetText(Find(w, "web_btn_home"), c.text);
        w.show();
        Click(w, "web_btn_home");
        ASSERT_EQ(opened.size(), c.opens ? 1u : 0u);
        EXPECT_TRUE(w.isVisible());  // the link leaves the box open
    }
}

// --- Two choices ---

TEST_F(Dialogs, ChoiceBoxNeedsAChoiceToConfirm)
{
    // Confirm with nothing picked leaves the box open. The first option gives 1 and the second 2;
    // cancel or close give 0 whatever was picked.
    const struct {
        const char *pick;   // option clicked first, or nullptr
        const char *button;
        int result;          // -1: still open
    } cases[] = {
        {nullptr, "confirm_btn", -1},
        {"check_box_0", "confirm_btn", 1},
        {"check_box_1", "confirm_btn", 2},
        {"check_box_1", "cancel_btn", 0},
        {"check_box_0", "closebtn", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.pick ? c.pick : "-") + " " + c.button);
        CMsgCheckBoxWnd w(nullptr);
        ASSERT_TRUE(w.Prepare("${tips}", "${link_tips}", "${copy_left_to_right}", "${copy_right_to_left}"));
        EXPECT_EQ(w.windowTitle(), "msgcbwnd");
        EXPECT_EQ(Text(Find(w, "MessageTitle")), "${tips}");
        EXPECT_EQ(Text(Find(w, "check_box_1")), "${copy_right_to_left}");
        int result = -1;
        QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
        w.show();
        if (c.pick)
            Click(w, c.pick);
        Click(w, c.button);
        EXPECT_EQ(result, c.result);
        // The box stays visible exactly when it has given no result.
        EXPECT_EQ(w.isVisible(), c.result == -1);
    }
}

TEST_F(Dialogs, ChoiceTextsAreSetOnlyWhenBothAreGiven)
{
    CMsgCheckBoxWnd w(nullptr);
    // With only the left text given, the layout's own text for the options stays.
    ASSERT_TRUE(w.Prepare("", "", "left only", ""));
    const QString layoutText = Text(Find(w, "check_box_0"));
    EXPECT_NE(layoutText, "left only");
}

} // namespace
} // namespace kx

// --- scene name entry ---

namespace kx {
namespace {

// The field keeps at most seven characters. Enter and confirm give 1, cancel and close give 0, and
// the third button gives 2; Name() is checked only for 1.
TEST_F(Dialogs, NameEntryTakesSevenCharactersAndEnterConfirms)
{
    const struct {
        const char *action;  // a button, or "return" for Enter in the field
        int result;
    } cases[] = {{"return", 1}, {"confirm_btn", 1}, {"cancel_btn", 0}, {"closebtn", 0}, {"third_btn", 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        CNameMsgWnd w(nullptr);
        ASSERT_TRUE(w.Prepare("Old"));
        EXPECT_EQ(w.windowTitle(), "namemsgwnd");
        auto *field = Find<QLineEdit>(w, "name_edt");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), "Old");
        int result = -1;
        QObject::connect(&w, &QDialog::finished, [&](int r) { result = r; });
        w.show();
        w.activateWindow();
        // Window activation can finish later, and typed keys go to the focused widget, so the test
        // waits for the field's focus.
        ASSERT_TRUE(test::WaitFor([&] { return field->hasFocus(); }, "the name field's focus"));
        field->selectAll();
        QTest::keyClicks(field, "Subwoofer");  // nine characters typed
        EXPECT_EQ(field->text(), "Subwoof");
        if (std::string(c.action) == "return") {
            QTest::keyClick(field, Qt::Key_Return);
        } else {
            // A press elsewhere in the window gives the field its focus back.
            Find(w, "confirm_btn")->setFocus();
            QTest::keyClick(&w, Qt::Key_A);
            EXPECT_TRUE(field->hasFocus());
            QWidget *button = Find(w, c.action);
            // Made visible so the click reaches it; this has no effect for buttons that are
            // already shown.
            button->setVisible(true);  // the third button is hidden in the layout
            Click(w, c.action);
        }
        EXPECT_EQ(result, c.result);
        if (c.result == 1) {
            EXPECT_EQ(w.Name(), "Subwoof");
        }
    }
}

} // namespace
} // namespace kx

namespace kx {
namespace {

TEST_F(Dialogs, BusyWindowCountsAWaitDown)
{
    CLoadingWnd w(nullptr);
    ASSERT_TRUE(w.Prepare());
    // The remaining time 5 fills the text's %d and sets the ring to 5 of 20; 30 is held at the
    // maximum of 20.
    w.SetCountdown(5, 20);
    const QString text = Text(Find(w, "loading_text"));
    EXPECT_TRUE(text.contains("5")) << text.toStdString();
    EXPECT_FALSE(text.contains("%d")) << text.toStdString();
    auto *ring = Find<QProgressBar>(w, "loading_progress");
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->maximum(), 20);
    EXPECT_EQ(ring->value(), 5);
    w.SetCountdown(30, 20);  // beyond the wait: shown as all of it
    EXPECT_EQ(ring->value(), 20);
}

} // namespace
} // namespace kx
