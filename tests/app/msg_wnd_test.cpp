/*
 * Builds CMsgWnd boxes from the fixture skin with English loaded, fills them through Prepare, and
 * reads back either their controls or the result of ShowModal. RunAndClick queues a zero-delay
 * timer on the box before ShowModal. The click therefore runs inside the modal loop once the box
 * is up, and ShowModal returns the code for the button pressed.
 */
#include "app/msg_wnd.h"
#include "tests/ui/skin_fixture.h"
#include "ui/language_manager.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx {
namespace {

class MsgBox : public ::testing::Test {
protected:
    // The English language file is needed so that tokens such as "${confirm}" and "${tips}"
    // resolve to "OK" and "Tips".
    void SetUp() override
    {
        test::LoadFixtureSkin();
        ASSERT_TRUE(LanguageManager::Instance().AddLanguage("lan/lan_en.xml", "en"));
    }
};

// Runs the box modal and clicks `button` once it is up.
int RunAndClick(CMsgWnd &box, const char *button)
{
    // A zero-delay timer fires only after ShowModal has started its event loop, so the button
    // exists and is visible when it is clicked.
    QTimer::singleShot(0, &box, [&box, button] {
        auto *b = box.GetPaintManager().FindControl<QPushButton>(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isVisible()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    });
    return box.ShowModal();
}

TEST_F(MsgBox, ResultsByButton)
{
    // Two tokens and one literal label: with count 3, the third button shows "Later".
    const QString buttons[3] = {"${confirm}", "${cancel}", "Later"};
    const struct {
        const char *button;
        int count;
        int result;
    } cases[] = {
        {"confirm_btn", 1, 1}, {"closebtn", 1, 0}, {"confirm_btn", 2, 1},
        {"cancel_btn", 2, 0},  {"third_btn", 3, 2}, {"closebtn", 3, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " of " + std::to_string(c.count));
        CMsgWnd box(nullptr);
        box.Prepare("${tips}", "text", buttons, c.count);
        EXPECT_EQ(RunAndClick(box, c.button), c.result);
    }
}

TEST_F(MsgBox, ButtonsTitleAndText)
{
    // The two empty labels lie beyond count 1, which is why cancel and third are hidden below.
    const QString buttons[3] = {"${confirm}", "", ""};
    CMsgWnd one(nullptr);
    one.Prepare("${tips}", "${two_lines}", buttons, 1);
    CPaintManagerUI &pm = one.GetPaintManager();
    EXPECT_TRUE(pm.FindControl("cancel_btn")->isHidden());
    EXPECT_TRUE(pm.FindControl("third_btn")->isHidden());
    EXPECT_FALSE(one.ThirdButtonInUse());
    EXPECT_EQ(pm.FindControl<QPushButton>("confirm_btn")->text(), "OK");
    EXPECT_EQ(pm.FindControl<QLabel>("MessageTitle")->text(), "Tips");
    // "${two_lines}" resolves to text with an embedded newline, which the label keeps.
    EXPECT_EQ(pm.FindControl<QLabel>("MessageText")->text(), "first\nsecond");

    const QString three[3] = {"Yes", "No", "Later"};
    CMsgWnd box(nullptr);
    box.Prepare("", "", three, 3);  // empty title and text keep the layout's
    CPaintManagerUI &pm3 = box.GetPaintManager();
    EXPECT_EQ(pm3.FindControl<QLabel>("MessageTitle")->text(), "layout title");
    EXPECT_EQ(pm3.FindControl<QLabel>("MessageText")->text(), "layout text");
    EXPECT_EQ(pm3.FindControl<QPushButton>("cancel_btn")->text(), "No");
    EXPECT_EQ(pm3.FindControl<QPushButton>("third_btn")->text(), "Later");
    EXPECT_FALSE(pm3.FindControl("third_btn")->isHidden());
    EXPECT_TRUE(box.ThirdButtonInUse());

    // The first form leaves the layout's buttons.
    CMsgWnd plain(nullptr);
    // The two-argument form changes only the title and text, so the layout's cancel button stays
    // visible and still returns 0.
    plain.Prepare("${tips}", "text");
    EXPECT_FALSE(plain.GetPaintManager().FindControl("cancel_btn")->isHidden());
    EXPECT_EQ(RunAndClick(plain, "cancel_btn"), 0);
}

// Escape and then Return are sent while the box is modal. The box must still be visible after
// both, and only the confirm click closes it, with result 1.
TEST_F(MsgBox, EscapeDoesNotCloseTheBox)
{
    CMsgWnd box(nullptr);
    box.Prepare("${tips}", "text");
    bool openAfterEscape = false;
    QTimer::singleShot(0, &box, [&] {
        box.activateWindow();
        QTest::keyClick(&box, Qt::Key_Escape);
        QTest::keyClick(&box, Qt::Key_Return);
        openAfterEscape = box.isVisible();
        QTest::mouseClick(box.GetPaintManager().FindControl<QPushButton>("confirm_btn"), Qt::LeftButton);
    });
    EXPECT_EQ(box.ShowModal(), 1);
    EXPECT_TRUE(openAfterEscape);
}

} // namespace
} // namespace kx
