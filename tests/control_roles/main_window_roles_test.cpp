// The panel's own main window in demo mode. The output menu: which roles it
// offers an output while others play theirs, the mark on roles in use, the
// side its sub-menus open to, and a pick reaching the amplifier. The factory
// reset from the option menu: busy window, reboot, reconnection.
#include "app/main_wnd.h"
#include "dialogs/loading_wnd.h"
#include "control/edits/role_rules.h"
#include "model/speaker_roles.h"
#include "sim/full_responder.h"
#include "sim/sim_amplifier.h"
#include "tests/connection/panel_fixture.h"
#include "tests/support/demo_window_options.h"
#include "ui/control_ops.h"
#include "ui/menu_wnd.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace kx {
namespace {

using test::Panel;

// Notes whether a window of type W was shown while it lives.
template <typename W>
class ShowWatch : public QObject {
public:
    ShowWatch() { qApp->installEventFilter(this); }
    ~ShowWatch() override { qApp->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && qobject_cast<W *>(watched))
            seen = true;
        return false;
    }
};

class MainWindowRoles : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::LoadPanelSkin();
        ASSERT_TRUE(dir.isValid());
        MainWndOptions o = test::DemoWindowOptions(dir);
        o.showTips = [this](QWidget *, const QString &text) { tips.push_back(text); };
        o.askQuestion = [this](QWidget *, const QString &text) {
            asked.push_back(text);
            return 1;
        };
        w = std::make_unique<CMainWnd>(o);
        sim::AmplifierState st = w->Device().responder->Snapshot();
        const std::array<uint8_t, 8> roles = {0, 6, 0, 0, 0, 0, 0, 0};
        for (int c = 0; c < kOutputCount; ++c)
            st.scenes[0].outputs[size_t(c)].role = roles[size_t(c)];
        w->Device().responder->Replace(st);
        w->Controller().SetReadSettleMs(0);
        ASSERT_TRUE(w->CreateMainWindow());
        QWidget *button = Ctl("btnConnect");
        ASSERT_TRUE(Panel::Pump(
            [&] { return Text(button) == "${btn_connected}" && !w->Controller().ReadThreadRunning(); }));
    }
    void TearDown() override
    {
        if (w && w->OpenMenu())
            w->OpenMenu()->Close();
        w.reset();
    }

    QWidget *Ctl(const QString &name) { return w->GetPaintManager().FindControl(name); }
    CMenuWnd *Open(int output)
    {
        if (w->OpenMenu())
            w->OpenMenu()->Close();
        QTest::mouseClick(Ctl(QString("ch_output_btn_%1").arg(output)), Qt::LeftButton);
        EXPECT_NE(w->OpenMenu(), nullptr);
        return w->OpenMenu();
    }
    QAction *Item(CMenuWnd *menu, int32_t role)
    {
        QAction *a = menu->FindItem(QString::fromLatin1(RoleMenuItem(role).data()));
        EXPECT_NE(a, nullptr) << role;
        return a;
    }
    std::set<int32_t> Disabled(CMenuWnd *menu)
    {
        std::set<int32_t> off;
        for (int32_t role = 1; role <= 24; ++role)
            if (role != 21 && !Item(menu, role)->isEnabled())
                off.insert(role);
        return off;
    }
    void Pick(int output, int32_t role)
    {
        QAction *a = Item(Open(output), role);
        ASSERT_TRUE(a->isEnabled()) << role;
        a->trigger();
        ASSERT_TRUE(Panel::Pump([&] { return w->Controller().Live().outputs[size_t(output)] == role; }));
    }

    QTemporaryDir dir;
    std::unique_ptr<CMainWnd> w;
    std::vector<QString> tips, asked;
};

TEST_F(MainWindowRoles, OutputMenuOffersWhatNoOtherOutputPlaysAndMarksRolesInUse)
{
    // Output 1 plays front left full range: every front-left role is taken.
    CMenuWnd *menu = Open(0);
    EXPECT_EQ(Disabled(menu), (std::set<int32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(Item(menu, 6)->icon().isNull());
    EXPECT_TRUE(Item(menu, 7)->icon().isNull());
    EXPECT_EQ(menu->FindItem("output_menu_center_all_freq"), nullptr);
    // Its own menu offers it everything.
    EXPECT_TRUE(Disabled(Open(1)).empty());

    // Output 1 turns into the front left tweeter, picked from its menu; the
    // amplifier hears of it.
    Pick(1, 1);
    EXPECT_TRUE(Panel::Pump([&] { return w->Device().responder->Snapshot().scenes[0].outputs[1].role == 1; }));
    EXPECT_EQ(Text(Ctl("ch_output_btn_1")), "${front_left_tweeter}");
    EXPECT_EQ(Disabled(Open(0)), (std::set<int32_t>{1, 4, 6}));

    // Left and right subwoofer can both be given; the low woofer cannot then.
    Pick(6, 22);
    EXPECT_EQ(Disabled(Open(7)), (std::set<int32_t>{1, 4, 6, 22, 24}));
    Pick(7, 23);
    EXPECT_EQ(Disabled(Open(0)), (std::set<int32_t>{1, 4, 6, 22, 23, 24}));
    EXPECT_FALSE(Item(Open(0), 23)->icon().isNull());

    // Empty is always offered.
    EXPECT_TRUE(Open(0)->FindItem("output_item_empty")->isEnabled());
}

TEST_F(MainWindowRoles, OutputMenusOfOutputsFourToSevenOpenTowardsTheLeft)
{
    for (int output : {3, 4}) {
        CMenuWnd *menu = Open(output);
        const int expected = output >= 4 ? kMenuPlacementOtherSide : 0;
        EXPECT_EQ(menu->ItemPlacement("output_menu_front"), expected) << output;
        EXPECT_EQ(menu->ItemPlacement("output_menu_subwoof"), expected) << output;
        EXPECT_EQ(menu->ItemPlacement("output_menu_front_left_high_freq"), expected) << output;
    }

    CMenuWnd *menu = Open(5);
    QMenu *root = menu->GetMenu();
    ASSERT_TRUE(Panel::Pump([&] { return root->isVisible(); }));
    root->move(400, 100);
    QMenu *front = menu->FindSubMenu("output_menu_front");
    ASSERT_NE(front, nullptr);
    front->popup(QPoint(root->geometry().right() + 1, 120));
    ASSERT_TRUE(Panel::Pump([&] { return front->isVisible(); }));
    EXPECT_LT(front->geometry().right(), root->geometry().left());
    front->close();
}

TEST_F(MainWindowRoles, FactoryResetShowsTheBusyWindowTheRebootAndReconnects)
{
    const int connections = int(std::count(tips.begin(), tips.end(), QString("${device_plugout}")));
    // Seen when it shows, however short its life: the simulated amplifier
    // answers the reset at once.
    ShowWatch<CLoadingWnd> busy;

    QTest::mouseClick(Ctl("btn_option"), Qt::LeftButton);
    ASSERT_NE(w->OpenMenu(), nullptr);
    QAction *reset = w->OpenMenu()->FindItem("option_item_reset_default");
    ASSERT_NE(reset, nullptr);
    ASSERT_TRUE(reset->isEnabled());
    reset->trigger();

    ASSERT_TRUE(Panel::Pump([&] { return std::count(tips.begin(), tips.end(), QString("${device_reboot}")) == 1; }));
    EXPECT_EQ(asked, std::vector<QString>{"${factory_default_tips}"});
    EXPECT_TRUE(busy.seen);
    EXPECT_EQ(w->LoadingWindow(), nullptr);
    // The amplifier reboots: it goes, comes back and is read again with its
    // factory values.
    ASSERT_TRUE(Panel::Pump([&] {
        return std::count(tips.begin(), tips.end(), QString("${device_plugout}")) > connections &&
               Text(Ctl("btnConnect")) == "${btn_connected}" && !w->Controller().ReadThreadRunning();
    }));
    EXPECT_EQ(w->Controller().Live().outputs[1], 12);
    EXPECT_EQ(Text(Ctl("ch_output_btn_1")), "${front_right_full}");
    EXPECT_EQ(Text(Ctl("ch_output_btn_0")), "${front_left_full}");
}

} // namespace
} // namespace kx
