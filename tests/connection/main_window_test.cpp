// The panel's own main window in demo mode: the start-up connection reads the
// simulated amplifier, the window shows it, the connect button disconnects.
#include "app/main_wnd.h"
#include "dialogs/mixer_wnd.h"
#include "sim/sim_amplifier.h"
#include "tests/connection/panel_fixture.h"
#include "tests/support/demo_window_options.h"
#include "ui/control_ops.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

// The tip callback records texts instead of showing boxes. The amplifier's state is edited before
// CreateMainWindow, so the start-up read picks up the changed trim and volume. A settle time of 0
// keeps the read short.
TEST(MainWindowConnection, StartUpReadsTheAmplifierAndTheButtonDisconnects)
{
    test::LoadPanelSkin();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWndOptions o = test::DemoWindowOptions(dir);
    std::vector<QString> tips;
    o.showTips = [&tips](QWidget *, const QString &text) { tips.push_back(text); };

    CMainWnd w(o);
    ASSERT_TRUE(w.Device().IsDemo());
    sim::AmplifierState st = w.Device().responder->Snapshot();
    // The test expects edit_ch_volume_4 to show this stored value as -6.5dB.
    st.scenes[0].outputs[4].trim100 = 650;  // -6.5 dB
    st.device.volume = 3;
    w.Device().responder->Replace(st);
    // Capture is enabled before the window connects, so the reports the button writes later are
    // recorded.
    w.Device().demo->Capture().Enable(true);
    w.Controller().SetReadSettleMs(0);

    ASSERT_TRUE(w.CreateMainWindow());
    QWidget *button = w.GetPaintManager().FindControl("btnConnect");
    ASSERT_NE(button, nullptr);
    // Waiting on the button text alone could check the edits while the read thread is still
    // running, so both conditions must hold.
    ASSERT_TRUE(Panel::Pump([&] { return Text(button) == "${btn_connected}" && !w.Controller().ReadThreadRunning(); }));
    EXPECT_EQ(Text(w.GetPaintManager().FindControl("edit_ch_volume_4")), "-6.5dB");
    EXPECT_EQ(Text(w.GetPaintManager().FindControl("edit_main_volume")), "3dB");
    EXPECT_EQ(w.Controller().Live().model, 92);
    EXPECT_TRUE(tips.empty());

    // Clearing first makes the first captured line the one the disconnect click writes.
    w.Device().demo->Capture().Clear();
    QTest::mouseClick(button, Qt::LeftButton);
    const auto lines = w.Device().demo->Capture().Lines();
    ASSERT_FALSE(lines.empty());
    // PC_Connect(0) is encoded and printed the same way the capture prints writes, so it can be
    // searched for in the first line.
    const std::string goodbye = ReportHex(cmd::PC_Connect(0));
    EXPECT_NE(lines.front().find("OUT " + goodbye), std::string::npos) << lines.front();
    EXPECT_EQ(Text(button), "${btn_disconnected}");
    EXPECT_FALSE(w.Controller().Link().IsOpen());

    // Connected again, then the cable is pulled: the plug notice reaches
    // the controller through the window and the user is told.
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(Panel::Pump([&] { return Text(button) == "${btn_connected}" && !w.Controller().ReadThreadRunning(); }));
    // The device is connected at this point, so the toggle acts as an unplug.
    w.Device().TogglePlugged();
    ASSERT_TRUE(Panel::Pump([&] { return !tips.empty(); }));
    EXPECT_EQ(tips, std::vector<QString>{"${device_plugout}"});
    EXPECT_EQ(Text(button), "${btn_disconnected}");
    EXPECT_FALSE(w.Controller().Link().IsOpen());
}

// The click on the mixer item blocks in the dialog's modal loop. The zero-delay timer body
// therefore runs inside that loop, while the mixer is open, and checks it before unplugging.
TEST(MainWindowConnection, TheMixerOpensForTheSourceInUseAndTheUnplugClosesItWithOne)
{
    test::LoadPanelSkin();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    MainWndOptions o = test::DemoWindowOptions(dir);
    o.showTips = [](QWidget *, const QString &) {};
    CMainWnd w(o);
    w.Controller().SetReadSettleMs(0);
    ASSERT_TRUE(w.CreateMainWindow());
    w.show();
    QWidget *connect = w.GetPaintManager().FindControl("btnConnect");
    ASSERT_TRUE(Panel::Pump([&] { return Text(connect) == "${btn_connected}" && !w.Controller().ReadThreadRunning(); }));
    w.Controller().Live().source = 5;

    int rows = -1, result = -1;
    QTimer::singleShot(0, [&] {
        CMixerWnd *mixer = w.MixerWindow();
        ASSERT_NE(mixer, nullptr);
        EXPECT_EQ(QApplication::activeModalWidget(), mixer);
        rows = mixer->Rows();
        // Stores the code the dialog finishes with; the unplug is expected to finish it with 1.
        QObject::connect(mixer, &QDialog::finished, [&](int r) { result = r; });
        w.Device().TogglePlugged();
    });
    // A mixer that stays open would hang the test in its modal loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (CMixerWnd *mixer = w.MixerWindow()) {
            ADD_FAILURE() << "the unplug left the mixer open";
            // Close(0) ends the modal loop so the click below returns; result then stays 0 and its
            // check fails as well.
            mixer->Close(0);
        }
    });
    guard.start(5000);
    // Returns only after the mixer has closed.
    QTest::mouseClick(w.GetPaintManager().FindControl("advance_item_mixer"), Qt::LeftButton);
    EXPECT_EQ(rows, 4);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(w.MixerWindow(), nullptr);
    EXPECT_EQ(Text(connect), "${btn_disconnected}");
}

} // namespace
} // namespace kx
