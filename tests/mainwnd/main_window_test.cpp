// The main window built from the linked skin against the simulated
// amplifier: real control input reaches the router and the operations, plug
// notices, the main-volume poll, menus and the busy window.
#include "app/main_wnd.h"
#include "app/msg_wnd.h"
#include "platform/qt/single_instance.h"
#include "dialogs/loading_wnd.h"
#include "link/command_data.h"
#include "link/window_messages.h"
#include "platform/core/device_change.h"
#include "sim/sim_amplifier.h"
#include "tests/dialogs/real_skin.h"
#include "tests/support/demo_window_options.h"
#include "tests/support/wait.h"
#include "ui/control_ops.h"
#include "ui/menu_wnd.h"
#include "ui/messages.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>

namespace kx {
namespace {

// Records the operations the table rows under test lead to, instead of
// running them.
class RecordingMainWnd : public CMainWnd {
public:
    using CMainWnd::CMainWnd;
    // Operations called, one string each, in order; each test clears it before the act it checks.
    std::vector<std::string> calls;

    void ToggleAmp() override { calls.push_back("ToggleAmp"); }
    void OnEqEnable(int band) override { calls.push_back("OnEqEnable " + std::to_string(band)); }
    // The direction is part of the string, so a key that walks the wrong way fails the comparison.
    void SetEqGainUp(int band, bool up) override
    {
        calls.push_back("SetEqGainUp " + std::to_string(band) + (up ? " up" : " down"));
    }
    void ToggleChannelMute(int channel, bool on) override
    {
        calls.push_back("ToggleChannelMute " + std::to_string(channel) + (on ? " on" : " off"));
    }
    void SetInputIn(int input, int output) override
    {
        calls.push_back("SetInputIn " + std::to_string(input) + " " + std::to_string(output));
    }
    void SetOutputValue(int channel, const std::string &item) override
    {
        calls.push_back("SetOutputValue " + std::to_string(channel) + " " + item);
    }

protected:
    // Plug notices are recorded here in place of the window's own arrival and removal handling.
    void AmplifierArrived() override { calls.push_back("arrived"); }
    void AmplifierRemoved() override { calls.push_back("removed"); }
};

class MainWindow : public ::testing::Test {
protected:
    // Without a linked skin there are no controls to find, so the whole fixture is skipped; the
    // temporary dir holds the settings file and the single-instance lock.
    void SetUp() override
    {
        if (!test::LoadRealSkin())
            GTEST_SKIP() << "built without a skin";
        ASSERT_TRUE(dir.isValid());
    }

    // Window options for a test: the demo options inside the temporary dir, a 5 ms main-volume
    // poll so its ticks come fast, and dialogs replaced by recorders.
    MainWndOptions Options()
    {
        MainWndOptions o = test::DemoWindowOptions(dir);
        o.pollPeriodMs = 5;
        o.showTips = [this](QWidget *, const QString &text) { tips.push_back(text); };
        // Records the question and answers with the fixture's `answer`, which a test sets before
        // the click that asks.
        o.askQuestion = [this](QWidget *, const QString &text) {
            questions.push_back(text);
            return answer;
        };
        // Records the restart's arguments and probes the single-instance lock at that moment;
        // Acquire succeeding means the closing window had already let it go.
        o.startProgram = [this](const QStringList &args) {
            restarts.push_back(args);
            SingleInstance probe(InstanceName(), dir.path());
            lockFreeAtRestart.push_back(probe.Acquire());
            return true;
        };
        return o;
    }

    // Builds, shows and activates a window; plugged false unplugs the demo amplifier before
    // creation, so start-up finds no amplifier.
    std::unique_ptr<RecordingMainWnd> Make(bool plugged = true)
    {
        auto w = std::make_unique<RecordingMainWnd>(Options());
        // A read settle time of 0 keeps the start-up read from waiting.
        w->Controller().SetReadSettleMs(0);
        if (!plugged)
            w->Device().demo->Unplug();
        EXPECT_TRUE(w->CreateMainWindow());
        w->show();
        w->activateWindow();
        // Offscreen, the main layout's first show does not activate the
        // window; showing it again does.
        if (!QTest::qWaitForWindowActive(w.get(), 200)) {
            w->hide();
            w->show();
            w->activateWindow();
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(w.get()));
        return w;
    }

    // Waits for the first connection to finish; opens the link itself when
    // the controller has not. Callers ASSERT_TRUE it.
    [[nodiscard]] static bool Connect(CMainWnd &w)
    {
        // The controller may already have opened the link at start-up; if not, it is opened here
        // and its queue enabled by hand.
        DeviceLink &link = w.Controller().Link();
        if (!link.IsOpen()) {
            if (!link.Open()) {
                ADD_FAILURE() << "the simulated amplifier did not open";
                return false;
            }
            link.EnableQueue();
        }
        return Connected(w);
    }

    [[nodiscard]] static bool Connected(CMainWnd &w)
    {
        // Connected means the link's queue is on and the busy window has gone, waited for up to 10
        // s.
        DeviceLink &link = w.Controller().Link();
        return test::WaitFor([&] { return link.QueueEnabled() && !w.LoadingWindow(); },
                             "the connection's read to finish", std::chrono::milliseconds(10000));
    }

    template <typename T = QWidget>
    static T *Find(CMainWnd &w, const QString &name)
    {
        // Looks the control up by name in the skin; the EXPECT names a missing control, and
        // callers still get the null.
        T *control = w.GetPaintManager().FindControl<T>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }

    [[nodiscard]] static bool PostMenuClick(CMainWnd &w, const char *item)
    {
        // The record carries the menu item's name and moves into the posted message with it.
        auto record = std::make_unique<MenuClickRecord>();
        record->szName = QString::fromLatin1(item);
        return PostMessage(w.GetHWND(), WM_MENU_CLICK, 0, 0, std::move(record));
    }

    QByteArray SettingsText() const
    {
        // Raw bytes of the settings file, or empty when it cannot be opened, so tests can compare
        // it byte for byte.
        QFile f(dir.filePath("varnel.ini"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    std::vector<QString> tips;
    std::vector<QString> questions;
    // The reply askQuestion gives: 0 for no, 1 for yes in the tests below.
    int answer = 0;
    std::vector<QStringList> restarts;
    // One entry per restart: whether the lock probe succeeded.
    std::vector<bool> lockFreeAtRestart;
};

TEST_F(MainWindow, ControlInputReachesItsOperation)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    struct Case {
        const char *what;
        std::function<void(CMainWnd &)> act;
        const char *call;
    };
    // Each act must lead to exactly one recorded call. The option cases clear the selection first
    // so the click turns it on, giving "on"; the channel and band numbers come from the control's
    // name or user data.
    const Case cases[] = {
        {"click", [](CMainWnd &m) { QTest::mouseClick(Find<QAbstractButton>(m, "btn_amp_onoff"), Qt::LeftButton); },
         "ToggleAmp"},
        // the index comes from the user data
        {"click indexed", [](CMainWnd &m) { QTest::mouseClick(Find<QAbstractButton>(m, "pt_enable_3"), Qt::LeftButton); },
         "OnEqEnable 3"},
        {"option", [](CMainWnd &m) {
             auto *mute = Find<QAbstractButton>(m, "ch_mute_1");
             SetSelected(mute, false);
             QTest::mouseClick(mute, Qt::LeftButton);
         },
         "ToggleChannelMute 1 on"},
        {"routing option", [](CMainWnd &m) {
             auto *option = Find<QAbstractButton>(m, "option_ch_in1_2");
             SetSelected(option, false);
             QTest::mouseClick(option, Qt::LeftButton);
         },
         "SetInputIn 1 2"},
        {"arrow key in an edit", [](CMainWnd &m) {
             QWidget *gain = Find(m, "eq_gain_2");
             gain->setFocus();
             QTest::keyClick(gain, Qt::Key_Down);
         },
         "SetEqGainUp 2 down"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w->calls.clear();
        c.act(*w);
        EXPECT_EQ(w->calls, std::vector<std::string>{c.call});
    }
}

TEST_F(MainWindow, ArrowKeysWalkTheEditRingAroundItsEnd)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    QWidget *hp = Find(*w, "hp_freq");
    ASSERT_NE(hp, nullptr);
    // Name of the widget with focus, or "nothing", for the failure messages.
    const auto focused = [] {
        QWidget *f = QApplication::focusWidget();
        return f ? f->objectName().toStdString() : std::string("nothing");
    };
    hp->setFocus();
    ASSERT_TRUE(test::WaitFor([&] { return focused() == "hp_freq"; }, "focus on hp_freq")) << focused();
    // Left from the ring's first edit goes to its last ...
    QTest::keyClick(hp, Qt::Key_Left);
    ASSERT_TRUE(test::WaitFor([&] { return focused() == "edit_ch_delay_7"; }, "focus on edit_ch_delay_7"))
        << "focus on " << focused();
    // ... and Right from there back to the first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_TRUE(test::WaitFor([&] { return focused() == "hp_freq"; }, "focus back on hp_freq"))
        << "focus on " << focused();
}

TEST_F(MainWindow, PlugNoticesForOurAmplifierOnly)
{
    auto w = Make();
    // Only an arrival or removal of a device interface whose path carries vendor 0x0483 and
    // product 0x5750 should reach the window's handlers; every other kind, type or path must
    // record nothing.
    const struct {
        const char *what;
        uint32_t kind;
        uint32_t deviceType;
        std::string path;
        const char *call;  // nullptr: ignored
    } cases[] = {
        {"arrival", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, HidInterfacePath(0x0483, 0x5750, "/dev/hidraw3"),
         "arrived"},
        {"removal", DBT_DEVICEREMOVECOMPLETE, DBT_DEVTYP_DEVICEINTERFACE,
         HidInterfacePath(0x0483, 0x5750, "/dev/hidraw3"), "removed"},
        {"other product", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE,
         HidInterfacePath(0x0483, 0x5740, "/dev/hidraw3"), nullptr},
        {"no product id", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, "HID#VID_0483#/dev/hidraw3", nullptr},
        {"upper-case ids", DBT_DEVICEARRIVAL, DBT_DEVTYP_DEVICEINTERFACE, "HID#VID_0483&PID_575A#", nullptr},
        {"not an interface", DBT_DEVICEARRIVAL, 2, HidInterfacePath(0x0483, 0x5750, "/dev/hidraw3"), nullptr},
        {"nodes changed", DBT_DEVNODES_CHANGED, DBT_DEVTYP_DEVICEINTERFACE,
         HidInterfacePath(0x0483, 0x5750, "/dev/hidraw3"), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        w->calls.clear();
        auto record = std::make_unique<DeviceInterfaceRecord>();
        record->deviceType = c.deviceType;
        record->path = c.path;
        // The record rides with the message; draining runs its handler before the calls are
        // checked.
        ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DEVICECHANGE, c.kind, 0, std::move(record)));
        test::DrainPostedEvents();
        EXPECT_EQ(w->calls, c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    }
    // A notice without its record changes nothing either.
    w->calls.clear();
    // The same arrival notice with no record attached.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DEVICECHANGE, DBT_DEVICEARRIVAL, 0));
    test::DrainPostedEvents();
    EXPECT_TRUE(w->calls.empty());
}

TEST_F(MainWindow, DemoAmplifierPlugNoticesCloseTheMessageBoxes)
{
    auto w = Make();
    // An open message box goes when the amplifier goes; other windows stay.
    CMsgWnd box(w.get());
    box.Prepare("${tips}", "${device_reboot}");
    box.show();
    auto *other = new QDialog(w.get());
    other->setWindowTitle("another window");
    other->show();

    // Ctrl+Shift+U toggles the demo amplifier's plug state, so the second press below plugs it
    // back in.
    QTest::keyClick(w.get(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);  // the demo's unplug
    EXPECT_FALSE(w->Device().demo->Plugged());
    // Only waits; the EXPECT after it gives the failure if no notice came.
    test::WaitFor([&] { return !w->calls.empty(); }, "the removal notice");
    EXPECT_EQ(w->calls, std::vector<std::string>{"removed"});
    EXPECT_TRUE(test::WaitFor([&] { return !box.isVisible(); }, "the message box to close"));
    EXPECT_TRUE(other->isVisible());

    QTest::keyClick(w.get(), Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(w->Device().demo->Plugged());
    test::WaitFor([&] { return w->calls.size() >= 2; }, "the arrival notice");
    // Arrival is recorded after the earlier removal, so both are expected in order.
    EXPECT_EQ(w->calls, (std::vector<std::string>{"removed", "arrived"}));
    delete other;
}

// OUT reports on the simulated wire that carry `command`.
size_t CountOnWire(sim::SimulatedAmplifier &amp, const CommandData &command)
{
    Report report{};
    if (!EncodeFrame(command.type, command.subcmd, command.optype, command.data.data(), command.length, report))
        return 0;
    // Six " %02x" groups make 18 characters plus the terminator.
    char hex[32];
    std::snprintf(hex, sizeof hex, " %02x %02x %02x %02x %02x %02x", report[1], report[2], report[3], report[4],
                  report[5], report[6]);
    size_t n = 0;
    for (const std::string &line : amp.Capture().Lines())
        if (line.find("] OUT 00" + std::string(hex)) != std::string::npos)
            ++n;
    return n;
}

TEST_F(MainWindow, VolumePollAsksTenTimesAndRestartsAtTen)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    sim::SimulatedAmplifier &amp = *w->Device().demo;
    amp.Capture().Enable(true);
    amp.Capture().Clear();

    // The poll starts on the message; draining handles it, and the counter must already be within
    // the ten requests.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_START_VOLUME_POLL, 0, 0));
    test::DrainPostedEvents();
    ASSERT_TRUE(w->PollRunning());
    EXPECT_LE(w->PollCounter(), 10);
    // Ticks beyond the count ask nothing more and stop the timer.
    w->StopVolumePoll();
    for (int i = 0; i < 15; ++i)
        ASSERT_TRUE(PostMessage(w->GetHWND(), WM_TIMER, MainVolumePoll::kTimerId, 0));
    test::DrainPostedEvents();
    EXPECT_EQ(w->PollCounter(), 0);
    // The reads go through the worker, so the window never waits for them.
    EXPECT_TRUE(test::WaitFor([&] { return CountOnWire(amp, cmd::Get_Volume()) >= 10; }, "ten volume reads"));
    test::DrainPostedEvents();
    // Exactly ten reads: all the requests went out and no tick past the count sent one.
    const size_t first = CountOnWire(amp, cmd::Get_Volume());
    EXPECT_EQ(first, 10u);
    EXPECT_FALSE(w->PollRunning());

    // A new source switch starts the count again, timer-driven this time.
    amp.Capture().Clear();
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_START_VOLUME_POLL, 0, 0));
    test::DrainPostedEvents();
    ASSERT_TRUE(w->PollRunning());
    ASSERT_TRUE(test::WaitFor([&] { return !w->PollRunning(); }, "the poll to stop by itself"));
    // Every tick that asked queued one read; wait until all of them are out.
    const size_t asked = size_t(MainVolumePoll::kRequests - w->PollCounter());
    EXPECT_TRUE(test::WaitFor([&] { return CountOnWire(amp, cmd::Get_Volume()) >= asked; }, "the queued reads"));
    const size_t second = CountOnWire(amp, cmd::Get_Volume());
    EXPECT_EQ(second, asked);
    // A volume reply may stop the poll early; it never asks more than ten times.
    EXPECT_GE(second, 1u);
    EXPECT_LE(second, 10u);
    // Other timers are not the poll's.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_TIMER, 4115, 0));
    test::DrainPostedEvents();
    EXPECT_EQ(CountOnWire(amp, cmd::Get_Volume()), second);
}

TEST_F(MainWindow, DeviceItemsOfTheMenusNeedAnAmplifier)
{
    const char *deviceItems[] = {"option_item_reset_default", "scene_item_load_scene", "scene_item_saveas_scene",
                                 "scene_item_delete_scene"};
    const char *otherItems[] = {"option_item_about", "option_item_firmware_upgrade", "scene_item_load_file",
                                "scene_item_save_whole"};
    // A fresh window for each state; without an amplifier only the start-up's posted events are
    // drained, since there is no connection to wait for.
    for (bool plugged : {false, true}) {
        SCOPED_TRACE(plugged ? "connected" : "no amplifier");
        auto w = Make(plugged);
        if (plugged) {
            ASSERT_TRUE(Connect(*w));
        } else {
            test::DrainPostedEvents();  // whatever the start-up posted
        }
        ASSERT_EQ(w->Controller().Link().IsOpen(), plugged);
        for (const char *button : {"btn_option", "btn_scene"}) {
            QTest::mouseClick(Find<QAbstractButton>(*w, button), Qt::LeftButton);
            CMenuWnd *menu = w->OpenMenu();
            ASSERT_NE(menu, nullptr);
            for (const char *item : deviceItems) {
                // FindItem gives null for an item the menu lacks, so each menu checks only its own
                // items.
                if (QAction *a = menu->FindItem(item)) {
                    EXPECT_EQ(a->isEnabled(), plugged) << item;
                }
            }
            for (const char *item : otherItems) {
                if (QAction *a = menu->FindItem(item)) {
                    EXPECT_TRUE(a->isEnabled()) << item;
                }
            }
            menu->Close();
        }
        // Every device item exists in one of the two menus.
        int found = 0;
        QTest::mouseClick(Find<QAbstractButton>(*w, "btn_option"), Qt::LeftButton);
        found += w->OpenMenu()->FindItem("option_item_reset_default") != nullptr;
        QTest::mouseClick(Find<QAbstractButton>(*w, "btn_scene"), Qt::LeftButton);
        for (const char *item : deviceItems)
            found += w->OpenMenu()->FindItem(item) != nullptr;
        EXPECT_EQ(found, 4);
        w->OpenMenu()->Close();
    }
}

TEST_F(MainWindow, MenusOpenUnderTheirButtonOneAtATime)
{
    auto w = Make();
    // Keep the button's corner on the (small) offscreen screen, or the menu
    // is pushed back onto it.
    w->move(w->x() - 150, 0);
    auto *option = Find<QAbstractButton>(*w, "btn_option");
    QTest::mouseClick(option, Qt::LeftButton);
    // QPointer goes null when the menu is destroyed, which the check after the second click relies
    // on.
    QPointer<QMenu> first = w->OpenMenu()->GetMenu();
    ASSERT_TRUE(test::WaitFor([&] { return first && first->isVisible(); }, "the option menu to show"));
    // Right corner of the menu at the button's lower right corner.
    const QPoint corner = option->mapToGlobal(QPoint(option->width(), option->height()));
    // QRect::right() is left + width − 1, hence + 1 to get the edge itself; 2 pixels of slack are
    // allowed.
    EXPECT_NEAR(first->geometry().right() + 1, corner.x(), 2);
    EXPECT_NEAR(first->geometry().top(), corner.y(), 2);

    auto *output = Find<QAbstractButton>(*w, "ch_output_btn_2");
    QTest::mouseClick(output, Qt::LeftButton);
    // Opening the output menu must have destroyed the option menu.
    EXPECT_TRUE(first.isNull());  // the previous menu is gone
    QMenu *menu = w->OpenMenu()->GetMenu();
    ASSERT_TRUE(test::WaitFor([&] { return menu->isVisible(); }, "the output menu to show"));
    // The output menu opens with its left edge at the button's lower-left corner instead.
    const QPoint left = output->mapToGlobal(QPoint(0, output->height()));
    EXPECT_NEAR(menu->geometry().left(), left.x(), 2);
    EXPECT_NEAR(menu->geometry().top(), left.y(), 2);
    // The channel the output menu was opened for, taken from the button's name.
    EXPECT_EQ(w->Router().speakerRoleChannel(), 2);

    // A role picked in the menu goes to that channel.
    w->calls.clear();
    QAction *role = nullptr;
    // The first action named output_… is a speaker role; triggering it must call SetOutputValue
    // with channel 2 and that name.
    for (QAction *a : menu->actions())
        if (a->objectName().startsWith("output_")) {
            role = a;
            break;
        }
    ASSERT_NE(role, nullptr);
    role->trigger();
    test::WaitFor([&] { return !w->calls.empty(); }, "the role's operation");
    EXPECT_EQ(w->calls, std::vector<std::string>{"SetOutputValue 2 " + role->objectName().toStdString()});
}

TEST_F(MainWindow, LanguageMenuSwitchesStoresAndRelabels)
{
    {
        QFile f(dir.filePath("varnel.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Settings start at lan=0 with a comment line, so any rewrite of the file shows up in the
        // byte comparison below.
        f.write("[config]\nlan=0\n; kept unless something is written\n");
    }
    auto w = Make();
    ASSERT_EQ(LanguageManager::Instance().CurrentLanguage(), "en");
    QWidget *soft = Find(*w, "soft_version");
    EXPECT_EQ(soft->property("text").toString(), "Software v6.7.94");

    const QByteArray before = SettingsText();
    ASSERT_TRUE(PostMenuClick(*w, "option_item_language_en"));
    test::DrainPostedEvents();
    // Picking the language already in use must leave the file as it was.
    EXPECT_EQ(SettingsText(), before);

    ASSERT_TRUE(PostMenuClick(*w, "option_item_language_ru"));
    EXPECT_TRUE(test::WaitFor([] { return LanguageManager::Instance().CurrentLanguage() == "ru"; }, "Russian"))
        << LanguageManager::Instance().CurrentLanguage().toStdString();
    // Russian is stored as lan=2 and English as 0, read back through QSettings.
    EXPECT_EQ(QSettings(dir.filePath("varnel.ini"), QSettings::IniFormat).value("config/lan").toString(), "2");
    // Labels are rebuilt in the new language with their versions appended; the inner firmware
    // label must also be visible.
    EXPECT_EQ(soft->property("text").toString(), Tr("${soft_version}") + " v6.7.94");
    EXPECT_NE(Tr("${soft_version}"), "Software");
    QWidget *inner = Find(*w, "inner_fw_version");
    EXPECT_EQ(inner->property("text").toString(), Tr("${inner_fw_version}") + " v1.41");
    EXPECT_TRUE(inner->isVisibleTo(w.get()));

    // The toggle item goes to Chinese from anything but Chinese, then back to English.
    ASSERT_TRUE(PostMenuClick(*w, "option_item_language"));
    EXPECT_TRUE(test::WaitFor([] { return LanguageManager::Instance().CurrentLanguage() == "cn_zh"; }, "Chinese"))
        << LanguageManager::Instance().CurrentLanguage().toStdString();
    ASSERT_TRUE(PostMenuClick(*w, "option_item_language"));
    EXPECT_TRUE(test::WaitFor([] { return LanguageManager::Instance().CurrentLanguage() == "en"; }, "English"))
        << LanguageManager::Instance().CurrentLanguage().toStdString();
    EXPECT_EQ(QSettings(dir.filePath("varnel.ini"), QSettings::IniFormat).value("config/lan").toString(), "0");
}

// Both messages are queued before any loop runs; the busy window's modal loop then handles the
// progress.
TEST_F(MainWindow, BusyWindowShowsReadProgressUntilHidden)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    QString text;
    int value = -1, maximum = -1;
    bool shownModal = false;
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_SHOW_LOADING, 0, 0));
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_LOADING_PROGRESS, 12, 96));
    // Runs inside the busy window's own loop.
    QTimer::singleShot(50, [&] {
        CLoadingWnd *loading = w->LoadingWindow();
        if (loading) {
            shownModal = loading->isVisible() && loading->isModal();
            text = loading->GetPaintManager().FindControl("loading_text")->property("text").toString();
            auto *ring = loading->GetPaintManager().FindControl<QProgressBar>("loading_progress");
            value = ring->value();
            maximum = ring->maximum();
        }
        PostMessage(w->GetHWND(), WM_HIDE_LOADING, 0, 0);
    });
    // value leaves −1 only once the timer has looked; the busy window must then be gone as well.
    ASSERT_TRUE(test::WaitFor([&] { return value != -1 && !w->LoadingWindow(); },
                              "the busy window to be looked at and hidden"));
    EXPECT_TRUE(shownModal);
    // The progress 12 of 96 appears as "12 / 96" at the end of the text and in the ring's value
    // and maximum.
    EXPECT_TRUE(text.endsWith("12 / 96")) << text.toStdString();
    EXPECT_EQ(value, 12);
    EXPECT_EQ(maximum, 96);
}

TEST_F(MainWindow, TheFirstFrameComesBeforeTheStartUpReadsBusyWindow)
{
    // The first connection asks for the busy window while the window is
    // still being made; the window is painted first all the same.
    struct Order : QObject {
        QWidget *main = nullptr;
        // Note keeps only the first time each kind is seen, so the list holds the order of the
        // first paint and the first busy-window show.
        std::vector<std::string> seen;  // each kind once, in order
        void Note(const char *what)
        {
            if (std::find(seen.begin(), seen.end(), what) == seen.end())
                seen.push_back(what);
        }
        bool eventFilter(QObject *o, QEvent *e) override
        {
            const auto *widget = qobject_cast<QWidget *>(o);
            // A paint of any widget inside the main window counts as its first frame.
            if (e->type() == QEvent::Paint && widget && main && widget->window() == main)
                Note("main window painted");
            if (e->type() == QEvent::Show && qobject_cast<CLoadingWnd *>(o))
                Note("busy window shown");
            // Returning false lets every event go on to its widget.
            return false;
        }
    } order;
    qApp->installEventFilter(&order);
    auto w = std::make_unique<RecordingMainWnd>(Options());
    order.main = w.get();
    // 300 ms keeps the busy window up long enough for its show event to happen.
    w->Controller().SetReadSettleMs(300);  // the busy window stays long enough to be shown
    ASSERT_TRUE(w->CreateMainWindow());
    w->show();
    // Both events have happened once the connection's read is done and the busy window has gone.
    ASSERT_TRUE(Connected(*w));
    qApp->removeEventFilter(&order);
    EXPECT_EQ(order.seen, (std::vector<std::string>{"main window painted", "busy window shown"}));
}

TEST_F(MainWindow, DebugButtonOnlyWithItsMarkerFile)
{
    // The dir is shared by both rounds, so the marker file exists only in the second; each window
    // checks for it when it is built.
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        if (marker) {
            QFile f(dir.filePath("debug.ini"));
            // Opening for writing creates the file empty; its presence alone is the marker.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        auto w = Make();
        EXPECT_EQ(Find(*w, "btn_debug")->isVisibleTo(w.get()), marker);
    }
}

TEST_F(MainWindow, DeviceMessagesShowTheirTips)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    tips.clear();
    // The four messages give four tips in posting order; tips hold the untranslated keys.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_CONNECT_FAIL, 0, 0));
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DEVICE_REBOOT, 0, 0));
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DSP_FW_NEWER, 0, 0));
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_HANDSHAKE_REFUSED, 0, 0));
    // An amplifier in its update mode gets the update window, closed here.
    bool updateWindowShown = false;
    // One of the messages opens the manual update window with its own loop; this timer closes it
    // every 5 ms so draining can finish.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (CUpdateFwWnd *u = w->ManualUpdateWindow(); u && u->isVisible()) {
            updateWindowShown = true;
            u->Close(0);
        }
    });
    closer.start(5);
    test::DrainPostedEvents();
    EXPECT_TRUE(updateWindowShown);
    ASSERT_EQ(tips.size(), 4u);
    EXPECT_EQ(tips[3], "${device_status_unnormal}");
    EXPECT_EQ(tips[0], "${device_connect_fail}");
    EXPECT_EQ(tips[1], "${device_reboot}");
    // The amplifier's version (from its handshake) and the carried 1.41.
    const ParameterSet &live = w->Controller().Live();
    // The newer-firmware tip must carry the amplifier's live version, v1.41, and no unfilled %d.
    EXPECT_TRUE(tips[2].contains(QString("v%1.%2").arg(live.mainVersion).arg(live.slaveVersion)));
    EXPECT_TRUE(tips[2].contains("v1.41"));
    EXPECT_FALSE(tips[2].contains("%d"));
}

TEST_F(MainWindow, EqualiserQuestionsAskTheUserAndOnlyYesChangesTheMode)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    auto *modeButton = Find<QAbstractButton>(*w, "btn_arg_eq");
    ASSERT_NE(modeButton, nullptr);
    const bool peqBefore = w->Controller().PeqMode();

    // No: asked once, mode unchanged. Yes: asked again and the mode flips.
    answer = 0;
    QTest::mouseClick(modeButton, Qt::LeftButton);
    ASSERT_EQ(questions.size(), size_t(1));
    EXPECT_EQ(w->Controller().PeqMode(), peqBefore);

    answer = 1;
    QTest::mouseClick(modeButton, Qt::LeftButton);
    ASSERT_EQ(questions.size(), size_t(2));
    EXPECT_NE(w->Controller().PeqMode(), peqBefore);
}

TEST_F(MainWindow, ReadMessagesOfAnEarlierConnectionLeaveTheCurrentOneAlone)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    DeviceLink &link = w->Controller().Link();
    ASSERT_TRUE(link.IsOpen());

    // Reconnect: the first connection's read messages may still be queued.
    w->Controller().DisconnectDevice();
    w->Controller().ConnectDevice(false);
    ASSERT_TRUE(Connected(*w));
    uintptr_t current = 0;
    // Read ids are probed upward from 0 until the controller names the current one.
    while (!w->Controller().IsCurrentRead(current))
        ++current;

    // Messages carrying the previous read's id must be ignored: the link stays open with its queue
    // on. If current were 0, current − 1 wraps to the largest uintptr_t, which is still not
    // current.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DISCONNECT, current - 1, 0));
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_READ_DONE, current - 1, 0));
    test::DrainPostedEvents();
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(link.QueueEnabled());

    // The same disconnect with the current id does close the link.
    ASSERT_TRUE(PostMessage(w->GetHWND(), WM_DISCONNECT, current, 0));
    EXPECT_TRUE(test::WaitFor([&] { return !link.IsOpen(); }, "the current connection to close"));
}

TEST_F(MainWindow, DisplayChangeRestartsOnceTheLockIsFree)
{
    auto w = Make();
    ASSERT_TRUE(Connect(*w));
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    // Two geometry changes in a row must restart the program once only.
    emit screen->geometryChanged(QRect(0, 0, 1024, 768));
    emit screen->geometryChanged(QRect(0, 0, 1280, 800));  // one restart only
    ASSERT_TRUE(test::WaitFor([&] { return !w->isVisible(); }, "the window to close for the restart"));
    ASSERT_EQ(restarts.size(), 1u);
    // The restart passes --demo on, as this window was made with the demo options.
    EXPECT_EQ(restarts[0], QStringList{"--demo"});
    // The new copy must not find this one still holding the single-instance lock.
    ASSERT_EQ(lockFreeAtRestart.size(), 1u);
    EXPECT_TRUE(lockFreeAtRestart[0]);
    // The window closed the link to the amplifier before it restarted.
    EXPECT_FALSE(w->Controller().Link().IsOpen());  // the amplifier was said goodbye to
}

} // namespace
} // namespace kx
