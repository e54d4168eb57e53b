/*
 * Drives the popup menu built from the fixture skin against a test owner window. Each test loads
 * the skin and English, builds the menu from a layout file, then clicks or triggers an item. The
 * owner then receives a posted WM_MENU_CLICK. Its record carries the item's name, user data, text
 * and check state, and lParam carries the QAction.
 */
#include "tests/support/wait.h"
#include "tests/ui/skin_fixture.h"
#include "tests/ui/test_window.h"
#include "ui/language_manager.h"
#include "ui/menu_wnd.h"
#include "ui/messages.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace kx {
namespace {

class Menu : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadFixtureSkin();
        // Must follow LoadFixtureSkin, which points the file reader at the archive so
        // "lan/lan_en.xml" is read from it.
        ASSERT_TRUE(LanguageManager::Instance().AddLanguage("lan/lan_en.xml", "en"));
        ASSERT_TRUE(owner.Create(nullptr, "owner"));
    }
    test::TestWnd owner;
};

TEST_F(Menu, ClickPostsTheItemRecordToTheOwner)
{
    CMenuWnd menu;
    ASSERT_TRUE(menu.Init(owner.GetHWND(), "xml/test_menu.xml"));
    QAction *about = menu.FindItem("item_about");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->text(), "About");
    ASSERT_NE(menu.FindItem("item_lan_ru"), nullptr);  // inside the sub-menu

    menu.Popup(QPoint(100, 100));
    ASSERT_TRUE(menu.GetMenu()->isVisible());
    QTest::mouseClick(menu.GetMenu(), Qt::LeftButton, {}, menu.GetMenu()->actionGeometry(about).center());
    EXPECT_FALSE(menu.GetMenu()->isVisible());

    // WaitFor returns at the first message. DrainPostedEvents then delivers anything posted after
    // it, so the size check would catch a duplicate.
    ASSERT_TRUE(test::WaitFor([&] { return !owner.messages.empty(); }, "the owner's menu message"));
    test::DrainPostedEvents();
    ASSERT_EQ(owner.messages.size(), 1u);
    const auto &m = owner.messages.front();
    EXPECT_EQ(m.id, WM_MENU_CLICK);
    // lParam carries the address of the clicked QAction.
    EXPECT_EQ(m.lParam, reinterpret_cast<intptr_t>(about));
    auto *rec = dynamic_cast<MenuClickRecord *>(m.record.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->szName, "item_about");
    EXPECT_EQ(rec->szUserData, "7");
    EXPECT_EQ(rec->szText, "About");
    EXPECT_EQ(rec->bChecked, 0);
}

TEST_F(Menu, ItemsCanBeHiddenAndDisabledByName)
{
    CMenuWnd menu;
    ASSERT_TRUE(menu.Init(owner.GetHWND(), "xml/test_menu.xml"));
    menu.SetItemVisible("item_hidden", false);
    menu.SetItemEnabled("item_about", false);
    // Unchecked first, so triggering the checkable item sets it and the record reports 1.
    menu.SetItemChecked("item_lan_ru", false);  // checkable: the click toggles it on
    EXPECT_FALSE(menu.FindItem("item_hidden")->isVisible());
    EXPECT_FALSE(menu.FindItem("item_about")->isEnabled());
    menu.FindItem("item_lan_ru")->trigger();
    ASSERT_TRUE(test::WaitFor([&] { return !owner.messages.empty(); }, "the owner's menu message"));
    test::DrainPostedEvents();
    ASSERT_EQ(owner.messages.size(), 1u);
    auto *rec = dynamic_cast<MenuClickRecord *>(owner.messages.front().record.get());
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->szUserData, "2");
    EXPECT_EQ(rec->bChecked, 1);
}

TEST_F(Menu, LayoutWithoutAMenuFailsCleanly)
{
    CMenuWnd menu;
    // Two failures: a layout that exists but holds no menu, and a file that does not exist. Both
    // make Init return false, after which FindItem finds nothing and Popup does nothing.
    EXPECT_FALSE(menu.Init(owner.GetHWND(), "xml/channel_settings_mixer.xml"));
    EXPECT_FALSE(menu.Init(owner.GetHWND(), "xml/no_such_menu.xml"));
    EXPECT_EQ(menu.FindItem("item_about"), nullptr);
    menu.Popup(QPoint(0, 0));  // nothing to show, nothing happens
}

} // namespace
} // namespace kx
