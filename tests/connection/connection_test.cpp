// Connecting to the simulated amplifier through the connect button: the
// initial read on the wire, what the window then shows, and how failures,
// foreign models, firmware versions and unplugging end.
#include "tests/connection/panel_fixture.h"

#include "control/text_color.h"
#include "link/window_messages.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QAbstractButton>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

// The initial read as the amplifier must see it, built request by request.
std::vector<std::string> ExpectedInitialRead(const std::array<int, kOutputCount> &bands)
{
    // Lists every request in the order the amplifier must receive it and turns each into its
    // report hex, so it can be compared with Panel::Sent.
    std::vector<CommandData> c = {
        cmd::PC_Connect(1), cmd::Hand_Connect(), cmd::Get_Source(), cmd::Get_Volume(), cmd::Get_Acc(),
        cmd::Get_SubVolume(), cmd::Get_Mute(), cmd::Get_Amp_Mute(), cmd::Get_Rem_Out(), cmd::Get_Spk_Ohm(),
        cmd::Get_Spk_Config(), cmd::Get_Valid_Scenes(), cmd::Get_Delay(0, 0, 0, 7), cmd::Get_CH_Type(0, 0, 0, 7),
        cmd::Get_Ch_Solo(0, 0, 0, 7), cmd::Get_CH_Link(0), cmd::Get_CH_Lock(0), cmd::Get_Filter(0, 0, 0, 3),
        cmd::Get_Filter(0, 0, 4, 7), cmd::Get_PEQ_Bypass(0, 0, 0, 7)};
    for (uint8_t ch = 0; ch < 8; ++ch)
        for (int first = 0; first < bands[ch]; first += 8)
            c.push_back(cmd::Get_EQ(0, 0, ch, uint8_t(first), uint8_t(std::min(first + 7, bands[ch] - 1))));
    c.push_back(cmd::Get_Trim(0, 0, 0, 7));
    c.push_back(cmd::Get_Mute_Ch(0, 0, 0, 7));
    c.push_back(cmd::Get_Phase(0, 0, 0, 7));
    const int rows[9] = {2, 0, 2, 2, 0, 4, 0, 2, 2};  // input channels of sources 0..8
    for (uint8_t s = 0; s < 9; ++s)
        c.push_back(cmd::Get_Mix_Ch(0, s, 0, 7));
    for (uint8_t s = 0; s < 9; ++s)
        for (uint8_t r = 0; r < rows[s]; ++r)
            c.push_back(cmd::Get_Input_Mix_CH_Trim(0, s, r, 0, 7));
    for (uint8_t s = 0; s < 9; ++s)
        for (uint8_t r = 0; r < rows[s]; ++r)
            c.push_back(cmd::Get_Cross_Source_Mix(0, s, r));
    for (uint8_t n = 1; n <= 10; ++n)
        c.push_back(cmd::Get_Scene_Name(n));
    c.push_back(cmd::Get_Output_Bridge(0, 0, 4));
    std::vector<std::string> hex;
    for (const CommandData &d : c)
        hex.push_back(ReportHex(d));
    return hex;
}

TEST(Connection, ReadsEverythingInOrderAndShowsTheAmplifiersValues)
{
    Panel p;
    sim::AmplifierState st = p.responder->Snapshot();
    st.device.volume = -12;
    st.device.ampMute = 1;
    st.device.remOut2 = 0;
    st.device.spkOhm = 0;
    st.device.acc = 7;
    st.scenes[0].outputs[2].trim100 = 1000;   // -10 dB
    st.scenes[0].outputs[5].mute = 1;
    st.scenes[0].outputs[3].phase = 1;
    st.scenes[0].outputs[1].delayUs = 2500;
    p.responder->Replace(st);
    p.eq->Live().channels[3].eqSize = 11;      // read as bands 0..7 and 8..10

    ASSERT_TRUE(p.Connect());
    std::array<int, kOutputCount> bands;
    bands.fill(31);
    bands[3] = 11;
    // 20 fixed requests + 30 EQ blocks (7 × 4 + 2) + 3 channel reads + 9 mix + 14 trim + 14
    // cross-source + 10 names + 1 bridge = 101.
    const std::vector<std::string> expected = ExpectedInitialRead(bands);
    EXPECT_EQ(expected.size(), 101u);  // PC_Connect, the handshake, 99 reads (output 3 needs 2 EQ blocks, not 4)
    EXPECT_EQ(p.Sent(), expected);

    // Progress reached the window after every request; the busy window came and went.
    ASSERT_FALSE(p.wnd->messages.empty());
    int lastDone = 0, total = 0;
    // wParam counts the requests done so far and lParam the total. Each message must advance the
    // count by exactly one.
    for (const auto &m : p.wnd->messages)
        if (m.id == WM_LOADING_PROGRESS) {
            EXPECT_EQ(int(m.wParam), lastDone + 1);
            lastDone = int(m.wParam);
            total = int(m.lParam);
        }
    EXPECT_EQ(lastDone, int(expected.size()) - 1);  // PC_Connect is not waited for
    EXPECT_EQ(total, lastDone);
    EXPECT_EQ(p.wnd->Count(WM_SHOW_LOADING), 1);
    EXPECT_EQ(p.wnd->Count(WM_HIDE_LOADING), 1);
    EXPECT_EQ(p.wnd->Count(WM_FORCE_UPDATE) + p.wnd->Count(WM_DSP_FW_NEWER), 0);  // 1.41 is the carried one

    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_connected}");
    EXPECT_TRUE(IsSelected(p.W("btnConnect")));
    EXPECT_EQ(TextColor(p.W("btnConnect")), 0xFFFFFFFFu);
    EXPECT_TRUE(p.eq->Link().QueueEnabled());
    EXPECT_EQ(p.eq->Live().model, 92);

    // The volume -12 shows as "-12dB", trim 1000 as "-10.0dB", and 2500 µs of delay as "2.500 ms".
    EXPECT_EQ(p.TextOf("edit_main_volume"), "-12dB");
    EXPECT_EQ(Value(p.W("slider_main_volume")), -12);
    EXPECT_EQ(p.TextOf("edit_ch_volume_2"), "-10.0dB");
    EXPECT_FLOAT_EQ(p.eq->Live().channels[2].gain, -10.0f);
    EXPECT_TRUE(IsSelected(p.W("ch_mute_5")));
    EXPECT_FALSE(IsSelected(p.W("ch_mute_4")));  // its bridged neighbour keeps its own
    EXPECT_TRUE(IsSelected(p.W("ch_phase_3")));
    EXPECT_EQ(p.TextOf("ch_phase_3"), "${reverse phase}");
    EXPECT_EQ(p.TextOf("edit_ch_delay_1"), "2.500 ms");
    EXPECT_FALSE(IsSelected(p.W("btn_amp_onoff")));
    EXPECT_EQ(p.TextOf("btn_amp_onoff"), "${amp_off}");
    EXPECT_TRUE(IsSelected(p.W("btn_rem_out1_onoff")));
    EXPECT_EQ(p.TextOf("btn_rem_out2_onoff"), "${rem_out2_off}");
    EXPECT_EQ(p.TextOf("btn_2ohm_spk"), "${btn_4ohm_spk}");
    EXPECT_EQ(p.TextOf("edit_acc"), "7");
    EXPECT_EQ(p.eq->Live().acc, 7);
}

// Pressing the button while connected sends PC_Connect(0) before anything else. It then closes the
// link and resets the model to -1.
TEST(Connection, ButtonWhileConnectedSaysGoodbyeFirst)
{
    Panel p;
    ASSERT_TRUE(p.Connect());
    p.ClearSent();
    p.Click("btnConnect");
    const auto sent = p.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), ReportHex(cmd::PC_Connect(0)));
    EXPECT_FALSE(p.eq->Link().IsOpen());
    EXPECT_FALSE(p.responder->PanelConnected());
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
    EXPECT_FALSE(IsSelected(p.W("btnConnect")));
    EXPECT_EQ(TextColor(p.W("btnConnect")), 0xFFFF0000u);
    EXPECT_EQ(p.eq->Live().model, -1);
}

TEST(Connection, SilentDeviceReportsFailureAndEndsDisconnected)
{
    Panel p({}, 100);
    sim::SimFaults f = p.amp->Faults();
    // With every reply dropped, the handshake is tried twice and then given up.
    f.dropReplies = 1 << 30;
    p.amp->SetFaults(f);
    ASSERT_TRUE(p.Connect());
    EXPECT_EQ(p.wnd->tips, std::vector<QString>{"${device_connect_fail}"});
    EXPECT_EQ(p.wnd->Count(WM_HIDE_LOADING), 1);
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
    EXPECT_FALSE(p.eq->Link().IsOpen());
    EXPECT_EQ(p.Sent().size(), 4u);  // PC_Connect 1, the handshake twice, PC_Connect 0
}

// A click reports a missing amplifier, while ConnectDevice(false) stays silent about it. A
// permission refusal is reported once while unasked and again on each click.
TEST(Connection, NoDeviceOrNoPermission)
{
    {
        Panel p;
        p.amp->Unplug();
        p.Click("btnConnect");  // the user asked: told
        p.eq->ConnectDevice(false);  // start-up and plug-in: silent
        EXPECT_EQ(p.wnd->tips, std::vector<QString>{"${device_connect_fail}"});
        EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
    }
    {
        Panel p;
        sim::SimFaults f = p.amp->Faults();
        f.denyPermission = true;
        p.amp->SetFaults(f);
        p.eq->ConnectDevice(false);  // unasked: told once
        p.eq->ConnectDevice(false);
        ASSERT_EQ(p.wnd->tips.size(), 1u);
        EXPECT_EQ(p.wnd->tips[0], "${device_no_permission}");
        EXPECT_NE(Tr("${device_no_permission}"), "${device_no_permission}");  // a real text
        p.Click("btnConnect");  // asked: told again
        EXPECT_EQ(p.wnd->tips.size(), 2u);
        EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
    }
}

TEST(Connection, ForeignModelIsNamedAndDisconnected)
{
    sim::FullResponderConfig config;
    config.model = 91;
    Panel p(config);
    ASSERT_TRUE(p.Connect());
    // The link closes only after Connect returns, so the test pumps until it does.
    ASSERT_TRUE(Panel::Pump([&] { return !p.eq->Link().IsOpen(); }));
    ASSERT_EQ(p.wnd->tips.size(), 1u);
    // The tip is the translated mismatch text followed by the model number.
    EXPECT_EQ(p.wnd->tips[0], Tr("${device_not_match}") + " 91");
    const auto sent = p.Sent();
    ASSERT_EQ(sent.size(), 3u);  // nothing is read from it
    EXPECT_EQ(sent[1], ReportHex(cmd::Hand_Connect()));
    EXPECT_EQ(sent[2], ReportHex(cmd::PC_Connect(0)));
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
    EXPECT_FALSE(p.eq->Link().QueueEnabled());
    EXPECT_EQ(p.eq->Live().model, -1);
}

TEST(Connection, FirmwareVersionAgainstTheCarriedOne)
{
    // Each row is {main, slave, force, newer} against the carried 1.41. 1.40 and 0.99 are older
    // and force an update. 1.41 raises neither notice. 1.42 and 2.0 are newer. The connection
    // stays up in every case.
    const struct { uint8_t main, slave; int force, newer; } cases[] = {
        {1, 40, 1, 0}, {1, 41, 0, 0}, {1, 42, 0, 1}, {2, 0, 0, 1}, {0, 99, 1, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.main) + "." + std::to_string(c.slave));
        sim::FullResponderConfig config;
        config.mainVersion = c.main;
        config.slaveVersion = c.slave;
        Panel p(config);
        ASSERT_TRUE(p.Connect());
        // Pumping for 20 ms lets posted notices arrive before they are counted.
        Panel::Pump([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(p.wnd->Count(WM_FORCE_UPDATE), c.force);
        EXPECT_EQ(p.wnd->Count(WM_DSP_FW_NEWER), c.newer);
        EXPECT_EQ(p.TextOf("btnConnect"), "${btn_connected}");
    }
}

TEST(Connection, RefusedHandshakeReadsNothing)
{
    sim::FullResponderConfig config;
    config.refuseHandshake = true;
    Panel p(config);
    ASSERT_TRUE(p.Connect());
    // Only PC_Connect and the handshake go out.
    EXPECT_EQ(p.Sent().size(), 2u);
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_connecting}");  // the update window takes over
    EXPECT_EQ(p.wnd->tips, std::vector<QString>{"${device_status_unnormal}"});
}

TEST(Connection, UnplugTellsTheUserUnlessAnUpdateRuns)
{
    // The user is told about an unplug only when neither a forced update nor the update window is
    // running.
    const struct { bool forced, updateWindow; bool told; } cases[] = {
        {false, false, true}, {true, false, false}, {false, true, false}};
    for (const auto &c : cases) {
        Panel p;
        ASSERT_TRUE(p.Connect());
        p.eq->SetForceUpdateRunning(c.forced);
        p.eq->SetUpdateWindowOpen(c.updateWindow);
        p.amp->Unplug();
        p.eq->DevicePlugOut();
        EXPECT_TRUE(p.wnd->tips.empty());  // not from inside the plug notice
        // The tip is posted from outside the plug notice and arrives while the loop is pumped.
        Panel::Pump([] { return false; }, std::chrono::milliseconds(20));
        EXPECT_EQ(p.wnd->tips == std::vector<QString>{"${device_plugout}"}, c.told);
        EXPECT_EQ(p.TextOf("btnConnect"), "${btn_disconnected}");
        EXPECT_FALSE(p.eq->Link().IsOpen());
    }
}

TEST(Connection, PlugInConnectsAndReads)
{
    Panel p;
    p.amp->Unplug();
    // A plug-in notice with no amplifier present gives no tip. After Plug, the same notice
    // connects and reads, and the test waits for WM_READ_DONE and for the read thread to end.
    p.eq->DevicePlugin();
    EXPECT_TRUE(p.wnd->tips.empty());
    p.amp->Plug();
    p.eq->DevicePlugin();
    ASSERT_TRUE(Panel::Pump([&] { return p.wnd->Count(WM_READ_DONE) == 1 && !p.eq->ReadThreadRunning(); }));
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_connected}");
}

TEST(Connection, AnArrivalNoticeForTheAmplifierAlreadyConnectedChangesNothing)
{
    // The user pressed the button while the amplifier's arrival notice was
    // still on its way: the notice must not toggle the fresh connection off.
    Panel p;
    p.amp->Unplug();
    p.amp->Plug();
    ASSERT_TRUE(p.Connect());
    p.eq->DevicePlugin();
    Panel::Pump([] { return false; }, std::chrono::milliseconds(20));
    EXPECT_TRUE(p.eq->Link().IsOpen());
    EXPECT_EQ(p.TextOf("btnConnect"), "${btn_connected}");
    // A single loading window shows that the notice started no second read.
    EXPECT_EQ(p.wnd->Count(WM_SHOW_LOADING), 1);
}

TEST(Connection, EditsDuringTheReadAreDropped)
{
    Panel p;
    sim::SimFaults f = p.amp->Faults();
    f.readLatencyMs = 2;  // long enough a read to edit in
    p.amp->SetFaults(f);
    p.Click("btnConnect");
    ASSERT_TRUE(p.eq->ReadThreadRunning());
    // Both edits arrive while the read thread runs. The sent list must afterwards equal the
    // initial read exactly, so neither edit went out.
    p.Type("edit_main_volume", "-20");
    p.Click("btn_amp_onoff");
    ASSERT_TRUE(Panel::Pump([&] { return p.wnd->Count(WM_READ_DONE) == 1 && !p.eq->ReadThreadRunning(); }));
    std::array<int, kOutputCount> bands;
    bands.fill(31);
    EXPECT_EQ(p.Sent(), ExpectedInitialRead(bands));

    // Once connected, the same edit goes out.
    p.ClearSent();
    p.Type("edit_main_volume", "-20");
    ASSERT_TRUE(Panel::Pump([&] { return p.Sent().size() >= 2; }));
    EXPECT_EQ(p.Sent()[0], ReportHex(cmd::DSP_VOLUME(26)));
}

TEST(Connection, DestroyedWhileReadingEndsTheRead)
{
    Panel p;
    sim::SimFaults f = p.amp->Faults();
    f.readLatencyMs = 5;
    p.amp->SetFaults(f);
    p.Click("btnConnect");
    // The window and the controller are destroyed while the read is still running; the test passes
    // if that neither hangs nor crashes.
    ASSERT_TRUE(p.eq->ReadThreadRunning());
    p.wnd.reset();
    p.eq.reset();  // joins the read thread; nothing may outlive the controller
    SUCCEED();
}

} // namespace
} // namespace kx
