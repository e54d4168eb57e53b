/*
 * Drives the skin-built window toolkit through real Qt events. SetUp loads the fixture skin, with
 * two sizes of one image, and the English texts. Each test builds a TestWnd from that skin, and
 * its checks read controls back by name along with the notifications and messages the window
 * recorded. Open shows and activates a window so input reaches it, then clears what opening
 * raised; the modal test instead sends its keys from inside ShowModal. Focus and size
 * notifications are filtered out wherever their order cannot be relied on.
 */
#include "controls/circle_progress.h"
#include "controls/sbutton.h"
#include "tests/support/wait.h"
#include "tests/ui/skin_fixture.h"
#include "tests/ui/test_window.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "ui/messages.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <thread>

namespace kx {
namespace {

using test::Seen;
using test::TestWnd;

class Toolkit : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The plain image is 4x4 and its @150 variant 6x6, so a test can tell from the pixmap's
        // size which one the layout chose.
        test::LoadFixtureSkin({{"images/dot.png", test::SolidPng(4, 4, Qt::red)},
                               {"images/dot@150.png", test::SolidPng(6, 6, Qt::blue)}});
        ASSERT_TRUE(LanguageManager::Instance().AddLanguage("lan/lan_en.xml", "en"));
    }

    // Creates, shows and activates the window so keys and focus reach it;
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void Open(TestWnd &w)
    {
        ASSERT_TRUE(w.Create(nullptr, "test"));
        w.show();
        w.activateWindow();
        // Keys and focus may not reach the window until it is really active, so this waits for the
        // window manager.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        // Drops the focus and size notifications raised while opening, so each test starts from an
        // empty record.
        w.seen.clear();
    }

    template <typename T>
    T *Find(TestWnd &w, const char *name)
    {
        // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that
        // returns a value; a missing name fails the test and yields null.
        auto *c = w.GetPaintManager().FindControl<T>(name);
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
};

TEST_F(Toolkit, LayoutBuildsOurCustomControlsAndDropsUnknownOnes)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    CPaintManagerUI &pm = w.GetPaintManager();

    auto *progress = pm.FindControl<CCircleProgressUI>("progress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->value(), 25);
    EXPECT_EQ(progress->GetForeColor(), 0xFF00FF00u);

    auto *sbutton = pm.FindControl<CSButtonUI>("ch_enable_3");
    ASSERT_NE(sbutton, nullptr);
    EXPECT_TRUE(sbutton->IsSelected());
    EXPECT_EQ(sbutton->SelectedBkColor(), 0xFF2080C0u);
    EXPECT_EQ(UserDataIndex(sbutton), 3);

    QWidget *curve = pm.FindControl("equalizer");
    ASSERT_NE(curve, nullptr);
    EXPECT_EQ(curve->property("kxControlKind").toString(), "Curve");

    // An element of an unknown class is dropped with everything inside it, so neither it nor a
    // control named within it is found.
    EXPECT_EQ(pm.FindControl("mystery"), nullptr);
    EXPECT_EQ(pm.FindControl("inside_mystery"), nullptr);

    // Tokens translated (a missing one shows as itself), images applied.
    EXPECT_EQ(Find<QPushButton>(w, "btn")->text(), "${press}");
    EXPECT_EQ(Find<QComboBox>(w, "combo")->itemText(0), "One");
    EXPECT_FALSE(Find<QLabel>(w, "picture")->pixmap().isNull());
}

TEST_F(Toolkit, ControlsFoundByNameFollowDeletionRenamingAndMoves)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    CPaintManagerUI &pm = w.GetPaintManager();
    // Two controls of one name: the one Qt's own search finds, however the
    // names were learnt.
    auto *deep = new QWidget(new QWidget(&w));
    deep->setObjectName("twin");
    auto *shallow = new QWidget(&w);
    shallow->setObjectName("twin");
    // These widgets were added behind the paint manager's back; after TreeChanged its lookup must
    // agree with findChild, which picks the shallower twin.
    pm.TreeChanged();
    EXPECT_EQ(pm.FindControl("twin"), w.findChild<QWidget *>("twin"));
    EXPECT_EQ(pm.FindControl("twin"), shallow);

    QWidget *btn = pm.FindControl("btn");
    ASSERT_NE(btn, nullptr);
    QWidget *parent = btn->parentWidget();

    // Renamed: found by its new name only.
    btn->setObjectName("btn_renamed");
    EXPECT_EQ(pm.FindControl("btn"), nullptr);
    EXPECT_EQ(pm.FindControl("btn_renamed"), btn);

    // Moved out of the window: no longer its control.
    QWidget outside;
    // The button keeps its name but is reparented outside the window, so the lookup refuses it.
    btn->setParent(&outside);
    EXPECT_EQ(pm.FindControl("btn_renamed"), nullptr);

    // Gone, and another control takes the name: the new one is found.
    delete btn;
    // The old parent, saved before the deletion, takes the successor, so it sits inside the
    // window.
    auto *successor = new QPushButton(parent);
    successor->setObjectName("btn_renamed");
    EXPECT_EQ(pm.FindControl("btn_renamed"), successor);
}

TEST_F(Toolkit, BuildingALayoutLeavesThePluginFoldersAsTheyWere)
{
    // The loader hides them from Qt while it is made; platform and image
    // plug-ins are found through them afterwards.
    const QStringList before = QCoreApplication::libraryPaths();
    ASSERT_FALSE(before.isEmpty());
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    // The list must be identical afterwards, not merely non-empty again.
    EXPECT_EQ(QCoreApplication::libraryPaths(), before);
}

TEST_F(Toolkit, UserActionsRaiseTheirNotifications)
{
    TestWnd w;
    ASSERT_NO_FATAL_FAILURE(Open(w));
    auto *slider = Find<QSlider>(w, "slider");
    auto *edit = Find<QLineEdit>(w, "edit");
    auto *combo = Find<QComboBox>(w, "combo");
    // Starts the slider at 50 so the drags and the key and wheel steps below have room to change
    // its value.
    SetValue(slider, 50);

    struct Case {
        const char *what;
        std::function<void()> act;
        std::vector<Seen> expected;
    };
    // Each case acts on the shared window with a cleared record. Clicking opt_b deselects opt_a
    // first, hence two selectchanged before its click.
    const std::vector<Case> cases = {
        {"button click", [&] { QTest::mouseClick(Find<QPushButton>(w, "btn"), Qt::LeftButton); },
         {{"click", "btn"}}},
        {"option click", [&] { QTest::mouseClick(Find<QRadioButton>(w, "opt_b"), Qt::LeftButton, {}, QPoint(7, 12)); },
         {{"selectchanged", "opt_a"}, {"selectchanged", "opt_b"}, {"click", "opt_b"}}},
        {"slider drag and release",
         [&] {
             // Two moves with the button held raise one movevaluechanged each; only the release
             // raises valuechanged.
             const QPoint c = slider->rect().center();
             QTest::mousePress(slider, Qt::LeftButton, {}, c);
             for (int dx : {10, 20}) {
                 // Built by hand so that the move carries the left button as held, which a drag
                 // needs.
                 QMouseEvent move(QEvent::MouseMove, QPointF(c + QPoint(dx, 0)),
                                  QPointF(slider->mapToGlobal(c + QPoint(dx, 0))), Qt::NoButton, Qt::LeftButton,
                                  Qt::NoModifier);
                 QApplication::sendEvent(slider, &move);
             }
             QTest::mouseRelease(slider, Qt::LeftButton, {}, c + QPoint(20, 0));
         },
         {{"movevaluechanged", "slider"}, {"movevaluechanged", "slider"}, {"valuechanged", "slider"}}},
        {"slider key", [&] { slider->setFocus(); QTest::keyClick(slider, Qt::Key_Right); },
         {{"valuechanged", "slider"}}},
        {"enter in an edit", [&] { edit->setFocus(); QTest::keyClick(edit, Qt::Key_Return); },
         {{"return", "edit"}}},
        {"arrows in an edit",
         [&] {
             edit->setFocus();
             // All four arrows raise direction notifications, in the order pressed.
             for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
                 QTest::keyClick(edit, k);
         },
         {{"valuechangedup", "edit"}, {"valuechangeddown", "edit"}, {"valuechangedleft", "edit"},
          {"valuechangedright", "edit"}}},
        {"wheel over an edit",
         [&] {
             // An angle delta of 120 is one wheel notch up and -120 one notch down; each notch
             // gives one notification.
             for (int dy : {120, -120}) {
                 QWheelEvent wheel(QPointF(5, 5), QPointF(edit->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, dy),
                                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(edit, &wheel);
             }
         },
         {{"valuechangedup", "edit"}, {"valuechangeddown", "edit"}}},
        {"wheel over a slider",
         [&] {
             QWheelEvent wheel(QPointF(5, 5), QPointF(slider->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(slider, &wheel);
         },
         {{"valuechanged", "slider"}}},
        {"combo pick", [&] { combo->setFocus(); QTest::keyClick(combo, Qt::Key_Down); },
         {{"itemselect", "combo"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        w.seen.clear();
        c.act();
        EXPECT_EQ(w.SeenNoFocus(), c.expected);
    }
    // None of the actions, Return in the edit included, may have closed the window.
    EXPECT_TRUE(w.isVisible());
}

TEST_F(Toolkit, ArrowsInAnEditLeaveTheCaretAndTheTextAlone)
{
    TestWnd w;
    ASSERT_NO_FATAL_FAILURE(Open(w));
    auto *edit = Find<QLineEdit>(w, "edit");
    edit->setFocus();
    // Puts the caret at 1 within the two-character text, so a Left that moved it would leave 0.
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Up);
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_EQ(edit->text(), "12");
}

TEST_F(Toolkit, FocusMovesRaiseKillAndSetFocus)
{
    TestWnd w;
    ASSERT_NO_FATAL_FAILURE(Open(w));
    Find<QLineEdit>(w, "edit")->setFocus();
    // Cleared after the first focus move so that only the move from edit to edit2 is recorded:
    // kill on the old control before set on the new.
    w.seen.clear();
    Find<QLineEdit>(w, "edit2")->setFocus();
    EXPECT_EQ(w.seen, (std::vector<Seen>{{"killfocus", "edit"}, {"setfocus", "edit2"}}));
}

TEST_F(Toolkit, ValuesSetFromCodeRaiseNothing)
{
    TestWnd w;
    ASSERT_NO_FATAL_FAILURE(Open(w));
    SetSelected(Find<QWidget>(w, "opt_b"), true);
    SetSelected(Find<QWidget>(w, "ch_enable_3"), false);
    SetValue(Find<QWidget>(w, "slider"), 30);
    // The new range lies below the value of 30 set just before, so the value is clamped to the new
    // maximum, 10.
    SetRange(Find<QWidget>(w, "slider"), 0, 10);
    SetCurSel(Find<QWidget>(w, "combo"), 1);
    SetText(Find<QWidget>(w, "edit"), "5");
    // The token is stored and read back by Text, while the button shows its English translation.
    SetText(Find<QWidget>(w, "btn"), "${hello}");
    // The streamed message is built only when the check fails, so front is read only from a
    // non-empty record.
    EXPECT_TRUE(w.seen.empty()) << w.seen.size() << " notifications, first " << w.seen.front();
    EXPECT_TRUE(IsSelected(Find<QWidget>(w, "opt_b")));
    EXPECT_FALSE(IsSelected(Find<QWidget>(w, "opt_a")));
    EXPECT_EQ(Value(Find<QWidget>(w, "slider")), 10);
    EXPECT_EQ(Text(Find<QWidget>(w, "btn")), "${hello}");
    EXPECT_EQ(Find<QPushButton>(w, "btn")->text(), "Hello");

    // A click on an SButton notifies but leaves its selected state to the owner.
    QTest::mouseClick(Find<QWidget>(w, "ch_enable_3"), Qt::LeftButton);
    EXPECT_EQ(w.SeenNoFocus(), (std::vector<Seen>{{"click", "ch_enable_3"}}));
    EXPECT_FALSE(IsSelected(Find<QWidget>(w, "ch_enable_3")));
}

TEST_F(Toolkit, EscapeAndEnterNeverCloseAWindow)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    auto *edit = Find<QLineEdit>(w, "edit");
    bool stillOpen = false;
    // A zero timer runs the keys inside ShowModal's event loop; Close(5) ends that loop, and
    // ShowModal returns the same code.
    QTimer::singleShot(0, &w, [&] {
        w.activateWindow();
        edit->setFocus();
        QTest::keyClick(&w, Qt::Key_Escape);
        QTest::keyClick(edit, Qt::Key_Escape);
        QTest::keyClick(Find<QPushButton>(w, "btn"), Qt::Key_Return);
        QTest::keyClick(edit, Qt::Key_Enter);
        // Sampled before Close, which hides the window.
        stillOpen = w.isVisible();
        w.Close(5);
    });
    EXPECT_EQ(w.ShowModal(), 5);
    EXPECT_TRUE(stillOpen);
}

TEST_F(Toolkit, PostedMessageFromAnotherThreadArrivesWithItsRecord)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    // The worker captures only the handle; each record is handed to PostMessage as a unique_ptr.
    std::thread worker([h = w.GetHWND()] {
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(PostMessage(h, 1234, uintptr_t(i), -7, std::make_unique<ValueRecord<int>>(40 + i)));
    });
    worker.join();
    test::DrainPostedEvents();  // all three were posted before the join
    ASSERT_EQ(w.messages.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const auto &m = w.messages[size_t(i)];
        EXPECT_EQ(m.id, 1234u);
        EXPECT_EQ(m.wParam, uintptr_t(i));
        EXPECT_EQ(m.lParam, -7);
        // The hook runs on the window's own thread even though every post came from the worker.
        EXPECT_TRUE(m.onGuiThread);
        auto *rec = dynamic_cast<ValueRecord<int> *>(m.record.get());
        ASSERT_NE(rec, nullptr);
        EXPECT_EQ(rec->value, 40 + i);
    }
}

TEST_F(Toolkit, MessagesToAClosedWindowAreDropped)
{
    WindowHandle h;
    {
        TestWnd w;
        h = w.GetHWND();
        EXPECT_TRUE(PostMessage(h, 1, 0, 0, std::make_unique<ValueRecord<int>>(1)));
    }  // the queued message and its record go with the window
    // Posting to the handle of a destroyed window is refused.
    EXPECT_FALSE(PostMessage(h, 1, 0, 0, std::make_unique<ValueRecord<int>>(2)));
    // Runs whatever is still queued after the destruction; the test passes only if none of it
    // touches the destroyed window.
    QCoreApplication::processEvents();
}

TEST_F(Toolkit, ListRowsMadeInCodeReportOnceAttached)
{
    TestWnd w;
    ASSERT_NO_FATAL_FAILURE(Open(w));
    auto *list = new QListWidget(&w);
    list->setObjectName("scene_list");
    list->resize(200, 100);
    for (int i = 0; i < 2; ++i) {
        auto *row = new QWidget;
        auto *name = new QLabel("${hello}", row);
        name->setObjectName("scene_name");
        list->setItemWidget(new QListWidgetItem(list), row);
    }
    list->show();
    // Rows made in code after the layout was built are translated and wired for notifications only
    // once they are attached.
    w.AttachControls(list);
    // Row 1 is the second row, and its label shows the translated token. Index 2 is past the last
    // row and gives null.
    EXPECT_EQ(qobject_cast<QLabel *>(FindSubControl(ListItemAt(list, 1), "scene_name"))->text(), "Hello");
    EXPECT_EQ(ListItemAt(list, 2), nullptr);

    w.seen.clear();
    const QRect row1 = list->visualItemRect(list->item(1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    // A double click follows the click. Only the first two notifications and the last are pinned;
    // what the double click raises in between is not checked.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row1.center());
    const auto seen = w.SeenNoFocus();
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0], (Seen{"itemselect", "scene_list"}));
    EXPECT_EQ(seen[1], (Seen{"itemclick", "scene_list"}));
    EXPECT_EQ(seen.back(), (Seen{"itemactivate", "scene_list"}));
    SetCurSel(list, 0);
    EXPECT_EQ(CurSel(list), 0);
    // SetCurSel from code changes the selection without adding a notification.
    EXPECT_EQ(w.SeenNoFocus().size(), seen.size());
}

TEST_F(Toolkit, TimerReachesTheMessageHook)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    // Timer 4114 fires every 5 ms; its tick reaches the custom message hook as WM_TIMER, with the
    // id in wParam.
    ASSERT_TRUE(w.SetTimer(4114, 5));
    ASSERT_TRUE(test::WaitFor([&] { return !w.messages.empty(); }, "a timer message"));
    // Stopped once one tick has arrived; only the first recorded message is checked.
    w.KillTimer(4114);
    EXPECT_EQ(w.messages.front().id, WM_TIMER);
    EXPECT_EQ(w.messages.front().wParam, 4114u);
}

TEST_F(Toolkit, VirtualWindowReceivesItsContainersNotifications)
{
    struct Page : INotifyUI {
        std::vector<QString> clicks;
        void Notify(TNotifyUI &msg) override
        {
            // Only clicks are kept, as the type and the sender's name joined by a colon.
            if (msg.sType == "click")
                clicks.push_back(msg.sType + ":" + msg.pSender->objectName());
        }
    } page;
    TestWnd w("XML_MAIN");
    ASSERT_NO_FATAL_FAILURE(Open(w));
    // The mixer page is loaded into the main skin's channel_settings container before the page
    // object is registered under mainpage.
    ASSERT_NE(w.LoadInto(w.GetPaintManager().FindControl("channel_settings"), "xml/channel_settings_mixer.xml"),
              nullptr);
    w.AddVirtualWnd("mainpage", &page);
    auto *mixer = Find<QPushButton>(w, "advance_item_mixer");
    EXPECT_EQ(mixer->text(), "Mixer");
    QTest::mouseClick(mixer, Qt::LeftButton);
    EXPECT_EQ(page.clicks, std::vector<QString>{"click:advance_item_mixer"});
    // The click went to the page instead of the window's own Notify, so the window recorded
    // nothing.
    EXPECT_TRUE(w.SeenNoFocus().empty());
}

TEST_F(Toolkit, LanguageSwitchRetranslatesEveryText)
{
    TestWnd w("XML_MAIN");
    ASSERT_TRUE(w.Create(nullptr, "test"));
    auto *greeting = Find<QLabel>(w, "greeting");
    EXPECT_EQ(greeting->text(), "Hello");
    // Adding Russian also makes it the current language, as the greeting check below shows.
    ASSERT_TRUE(LanguageManager::Instance().AddLanguage("lan/lan_ru.xml", "ru"));
    // Set while Russian is current; two_lines has no Russian text, so the button keeps the token.
    SetText(Find<QWidget>(w, "closebtn"), "${two_lines}");
    // Texts are retranslated when NeedUpdate runs, so each language switch below is followed by it
    // before the checks.
    w.GetPaintManager().NeedUpdate();
    EXPECT_EQ(greeting->text(), QString::fromUtf8("Привет"));
    EXPECT_EQ(Find<QPushButton>(w, "closebtn")->text(), "${two_lines}");  // not in Russian
    LanguageManager::Instance().SetLanguage("en");
    w.GetPaintManager().NeedUpdate();
    EXPECT_EQ(greeting->text(), "Hello");

    // An edit follows the language only while it still shows its token.
    auto *edit = new QLineEdit(&w);
    SetText(edit, "${hello}");
    auto *typed = new QLineEdit(&w);
    SetText(typed, "${hello}");
    // Typing over the text ends its tie to the token, so this edit keeps 42 in any language.
    typed->setText("42");
    LanguageManager::Instance().SetLanguage("ru");
    w.GetPaintManager().NeedUpdate();
    EXPECT_EQ(edit->text(), QString::fromUtf8("Привет"));
    EXPECT_EQ(typed->text(), "42");
    LanguageManager::Instance().SetLanguage("en");
    w.GetPaintManager().NeedUpdate();
    // In English, two_lines has a text with a line break, which the button now shows.
    EXPECT_EQ(Find<QPushButton>(w, "closebtn")->text(), "first\nsecond");
}

TEST_F(Toolkit, DisplayScaleResizesTheLayoutAndPicksImageVariants)
{
    TestWnd w;
    ASSERT_TRUE(w.Create(nullptr, "test"));
    auto *picture = Find<QLabel>(w, "picture");
    EXPECT_EQ(picture->pixmap().size(), QSize(4, 4));
    // At 144 DPI the layout grows, and the 6x6 @150 image replaces the 4x4 one.
    w.GetPaintManager().SetDPI(144);
    EXPECT_EQ(picture->geometry(), QRect(450, 300, 60, 60));
    EXPECT_EQ(w.size(), QSize(900, 600));
    EXPECT_EQ(picture->pixmap().size(), QSize(6, 6));
}

} // namespace
} // namespace kx
