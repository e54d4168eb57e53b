// The scene dialog against the simulated amplifier: storing, recalling and
// deleting stored scenes, the current-row marking, names in the amplifier's
// code page, and an unplug in the middle of a store.
#include "tests/connection/panel_fixture.h"

#include "dialogs/loading_wnd.h"
#include "dialogs/scene_wnd.h"
#include "link/window_messages.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

// The panel connected, with a scene dialog whose questions and name entry
// are answered from a script.
class SceneDialog : public ::testing::Test {
protected:
    // Every test starts with the panel connected to the simulated amplifier; the ASSERT ends the
    // test at once if connecting fails.
    void SetUp() override
    {
        panel = std::make_unique<Panel>();
        ASSERT_TRUE(panel->Connect());
    }
    // The dialog goes first, since it was created over the panel's window and holds operations
    // taken from the panel's manager.
    void TearDown() override
    {
        dialog.reset();
        panel.reset();
    }

    // Takes the manager's scene operations and replaces the three user prompts. ask records its
    // text and returns answer, tell records its text, and enterName fails while typed is empty and
    // otherwise supplies it. Prepare must succeed before the dialog is shown, and the fixed pump
    // then lets the current-scene report arrive.
    void Open(SceneMode mode)
    {
        SceneDialogOps ops = panel->eq->SceneOps();
        ops.ask = [this](QWidget *, const QString &text) {
            asked.push_back(text);
            return answer;
        };
        ops.tell = [this](QWidget *, const QString &text) { told.push_back(text); };
        ops.enterName = [this](QWidget *, QString &name) {
            if (!typed)
                return false;
            name = *typed;
            return true;
        };
        dialog = std::make_unique<CSceneWnd>(panel->wnd.get(), mode, std::move(ops));
        ASSERT_TRUE(dialog->Prepare());
        dialog->show();
        Panel::Pump([] { return false; }, std::chrono::milliseconds(20));  // the current-scene report
    }
    // Selects row `row` and presses the confirm button; waits for the work.
    void Confirm(int row)
    {
        // The list's selection is set before the click notification is sent straight to the
        // dialog, so the confirm acts on that row.
        SetCurSel(dialog->GetPaintManager().FindControl("listview"), row);
        TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_CLICK;
        msg.pSender = dialog->GetPaintManager().FindControl("confirm_btn");
        dialog->SendNotify(msg);
        Settle();
    }
    // Waits until neither the scene work nor the dialog's busy state is running, then pumps 30 ms
    // more with a never-true condition so that late acknowledgements are handled.
    void Settle()
    {
        EXPECT_TRUE(Panel::Pump([&] { return !panel->eq->SceneWorkRunning() && !dialog->Loading(); }));
        Panel::Pump([] { return false; }, std::chrono::milliseconds(30));  // acknowledgements
    }
    // The text of the row's value sub-control, which shows the scene name.
    QString RowText(int row) const { return Text(FindSubControl(dialog->Row(row), "value")); }
    bool SentAny(uint8_t type, uint8_t subcmd) const
    {
        const std::string head = ReportHex(CommandData{"", type, subcmd, OP_SET}).substr(0, 17);
        for (const std::string &s : panel->Sent())
            if (s.compare(0, head.size(), head) == 0)
                return true;
        return false;
    }

    std::unique_ptr<Panel> panel;
    std::unique_ptr<CSceneWnd> dialog;
    std::vector<QString> asked, told;
    // What ask returns: the tests use 1 to accept and 0 to decline.
    int answer = 1;
    // An empty optional makes enterName report a cancelled entry.
    std::optional<QString> typed;
};

// Rows count from 0 and scenes from 1, so row 1 is scene 2; its name lands in names[1] followed by
// a zero byte, and bit 0b10 is set in validScenes.
TEST_F(SceneDialog, StoringIntoAnEmptySlotAsksNothingAndTheAmplifierKeepsTheName)
{
    Open(SceneMode::SaveAs);
    typed = "Club";
    Confirm(1);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(RowText(1), "Club");
    EXPECT_EQ(dialog->MarkedRow(), 1);
    EXPECT_EQ(panel->eq->SceneId(), 2);
    const sim::AmplifierState st = panel->responder->Snapshot();
    EXPECT_EQ(std::string(st.names[1].begin(), st.names[1].begin() + 4), "Club");
    EXPECT_EQ(st.names[1][4], 0);
    EXPECT_NE(st.device.validScenes & 0b10, 0);
    EXPECT_EQ(told, std::vector<QString>{"${save_scene_ok}"});

    // The slot holds a name now: storing again asks first, and a no sends nothing.
    answer = 0;
    // Clearing first makes Sent() show only the declined second store, which must send nothing.
    panel->ClearSent();
    Confirm(1);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(panel->Sent().empty());
}

// SceneNames is indexed from 0, so slots 2 and 6 are scenes 3 and 7. A store into row 4 (scene 5)
// under their name is refused with a tip naming scene 3; it sends nothing and leaves row 4 and
// scene 5 without a name.
TEST_F(SceneDialog, TheNameOfAnotherSlotIsRefusedAndClearsTheTarget)
{
    panel->eq->SceneNames()[2] = profiles::SceneNameSlotFromUtf16(u"Club");
    panel->eq->SceneNames()[6] = profiles::SceneNameSlotFromUtf16(u"Club");
    Open(SceneMode::SaveAs);
    typed = "Club";
    panel->ClearSent();
    Confirm(4);
    ASSERT_EQ(told.size(), 1u);
    // Several holders: the lowest scene is named.
    EXPECT_EQ(told[0], QString(Tr("${same_name_tips}")).replace("%s", "Club").replace("%d", "3"));
    EXPECT_TRUE(panel->Sent().empty());
    EXPECT_EQ(RowText(4), "");
    EXPECT_EQ(panel->eq->SceneNameText(5), "");
    EXPECT_EQ(dialog->MarkedRow(), -1);  // not accepted, not marked
}

TEST_F(SceneDialog, AnEmptyNameStoresTheSceneWithAnAllZeroName)
{
    panel->eq->SceneNames()[0] = profiles::SceneNameSlotFromUtf16(u"");
    Open(SceneMode::SaveAs);
    typed = "";
    Confirm(0);
    const sim::AmplifierState st = panel->responder->Snapshot();
    EXPECT_EQ(st.names[0], (std::array<uint8_t, 16>{}));
    EXPECT_NE(st.device.validScenes & 1, 0);
}

// Row 3 is name slot 3, and the first and fourth encoded bytes are checked. Clearing SceneNames
// before reconnecting makes the read at connect the only source, after which SceneNameText(4)
// returns the name for scene 4.
TEST_F(SceneDialog, ANonAsciiNameSurvivesStoreAndReadBack)
{
    Open(SceneMode::SaveAs);
    typed = QString::fromUtf8("低音");
    Confirm(3);
    const sim::AmplifierState st = panel->responder->Snapshot();
    EXPECT_EQ(st.names[3][0], 0xB5);  // GBK
    EXPECT_EQ(st.names[3][3], 0xF4);
    dialog.reset();

    // A new connection reads the names back.
    panel->eq->SceneNames() = {};
    // Clicking btnConnect on a connected panel disconnects it.
    panel->Click("btnConnect");  // disconnect
    ASSERT_TRUE(panel->Connect());
    EXPECT_EQ(panel->eq->SceneNameText(4), QString::fromUtf8("低音"));
}

// Delete mode asks nothing. The row is cleared as soon as the click is handled, before any answer
// arrives; afterwards the amplifier shows the slot's first name byte as 0xFF and scene 3's bit
// 0b100 cleared.
TEST_F(SceneDialog, DeletingClearsTheRowAtOnceAndAsksNothing)
{
    Open(SceneMode::SaveAs);
    typed = "Gone";
    Confirm(2);
    dialog.reset();

    Open(SceneMode::Delete);
    asked.clear();
    SetCurSel(dialog->GetPaintManager().FindControl("listview"), 2);
    TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = dialog->GetPaintManager().FindControl("confirm_btn");
    dialog->SendNotify(msg);
    EXPECT_EQ(RowText(2), "");  // before the amplifier answers
    Settle();
    EXPECT_TRUE(asked.empty());
    const sim::AmplifierState st = panel->responder->Snapshot();
    EXPECT_EQ(st.names[2][0], 0xFF);
    EXPECT_EQ(st.device.validScenes & 0b100, 0);
}

// The amplifier's current scene 4 is reported on open and marks row 3 with kCurrentRowColour,
// while unmarked rows don't fill their background.
TEST_F(SceneDialog, TheRowOfTheAmplifiersCurrentSceneIsMarked)
{
    sim::AmplifierState st = panel->responder->Snapshot();
    st.device.currentScene = 4;
    panel->responder->Replace(st);
    Open(SceneMode::Load);
    ASSERT_TRUE(Panel::Pump([&] { return dialog->MarkedRow() == 3; }));
    const QWidget *row = dialog->Row(3);
    EXPECT_EQ(row->palette().color(row->backgroundRole()).rgba(), CSceneWnd::kCurrentRowColour);
    EXPECT_FALSE(dialog->Row(0)->autoFillBackground());
    EXPECT_EQ(panel->eq->SceneId(), 4);
}

// Row 4 is scene 5, and its name is empty, so the question uses the tips2 text with the scene
// number. The recall sends ReadScene(5, 0) first, fills the live set from the stored scene, leaves
// the link queue enabled and clears the marking.
TEST_F(SceneDialog, RecallReadsTheStoredSceneIntoTheLiveSet)
{
    sim::AmplifierState st = panel->responder->Snapshot();
    st.scenes[5].outputs[2].trim100 = 650;  // -6.5 dB
    st.scenes[5].outputs[6].mute = 1;
    panel->responder->Replace(st);
    Open(SceneMode::Load);
    panel->ClearSent();
    Confirm(4);
    EXPECT_EQ(asked.size(), 1u);  // scene 5 has no name: tips2
    EXPECT_EQ(asked[0], QString(Tr("${load_scene_tips2}")).replace("%d", "5"));
    const std::vector<std::string> sent = panel->Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], ReportHex(cmd::ReadScene(5, 0)));
    EXPECT_FLOAT_EQ(panel->eq->Live().channels[2].gain, -6.5f);
    EXPECT_TRUE(panel->eq->Live().channels[6].mute);
    EXPECT_TRUE(panel->eq->Link().QueueEnabled());
    EXPECT_EQ(dialog->MarkedRow(), -1);  // a confirmed recall leaves the marking
}

// Activating a row asks once; the row stays marked although answer 0 declines the recall and
// nothing is sent.
TEST_F(SceneDialog, ADoubleClickedRowIsMarkedWhateverTheAnswer)
{
    Open(SceneMode::Load);
    answer = 0;  // the recall is declined
    QWidget *list = dialog->GetPaintManager().FindControl("listview");
    SetCurSel(list, 6);
    TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_ITEMACTIVATE;
    msg.pSender = list;
    panel->ClearSent();
    dialog->SendNotify(msg);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(dialog->MarkedRow(), 6);
    EXPECT_TRUE(panel->Sent().empty());
}

// Each item runs the dialog modally, so a timer set before the call inspects and closes the open
// dialog from within it. The scene window handle is registered while the dialog is open and reset
// to kNoWindow once it closes.
TEST_F(SceneDialog, TheMenuItemsOpenTheDialogInTheirMode)
{
    const struct {
        void (EqualizerManager::*item)();
        const char *title, *confirm;
    } cases[] = {{&EqualizerManager::LoadSenceConfigFromDSP, "${load_scene}", "${load}"},
                 {&EqualizerManager::SaveSenceConfigToDSP, "${save_as_scene}", "${save}"},
                 {&EqualizerManager::DeleteDSPSenceConfig, "${delete_scene}", "${delete}"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QString title, confirm;
        WindowHandle sceneWindow = kNoWindow;
        // The lambda writes locals that the lines after the item call check, so it has to run
        // while that call is still in its modal loop.
        QTimer::singleShot(50, [&] {
            auto *open = qobject_cast<CSceneWnd *>(QApplication::activeModalWidget());
            ASSERT_NE(open, nullptr);
            title = Text(open->GetPaintManager().FindControl("MessageTitle"));
            confirm = Text(open->GetPaintManager().FindControl("confirm_btn"));
            sceneWindow = panel->eq->Link().Windows().scene.load();
            EXPECT_EQ(sceneWindow, open->GetHWND());
            open->Close(0);
        });
        (panel->eq.get()->*c.item)();
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(confirm, c.confirm);
        EXPECT_NE(sceneWindow, kNoWindow);
        EXPECT_EQ(panel->eq->Link().Windows().scene.load(), kNoWindow);  // let go when closed
    }
}

// With 40 ms latency and no Settle after the click, the store is still running when the amplifier
// is unplugged and DevicePlugOut is called; the work must end and the link close. Afterwards the
// faults are cleared, the amplifier is plugged back in and the dialog is dropped, and a new
// connection and store must succeed.
TEST_F(SceneDialog, AnUnplugDuringAStoreLeavesThePanelUsable)
{
    sim::SimFaults slow;
    slow.readLatencyMs = 40;
    slow.writeLatencyMs = 40;
    panel->amp->SetFaults(slow);
    Open(SceneMode::SaveAs);
    typed = "Lost";
    SetCurSel(dialog->GetPaintManager().FindControl("listview"), 0);
    TNotifyUI msg;
    msg.sType = DUI_MSGTYPE_CLICK;
    msg.pSender = dialog->GetPaintManager().FindControl("confirm_btn");
    dialog->SendNotify(msg);
    ASSERT_TRUE(panel->eq->SceneWorkRunning());
    panel->amp->Unplug();
    panel->eq->DevicePlugOut();
    EXPECT_TRUE(Panel::Pump([&] { return !panel->eq->SceneWorkRunning() && !dialog->Loading(); }));
    EXPECT_FALSE(panel->eq->Link().IsOpen());

    // Back again: the panel connects and stores as before.
    panel->amp->SetFaults({});
    panel->amp->Plug();
    dialog.reset();
    ASSERT_TRUE(panel->Connect());
    Open(SceneMode::SaveAs);
    told.clear();
    typed = "Back";
    Confirm(0);
    EXPECT_EQ(told, std::vector<QString>{"${save_scene_ok}"});
}

} // namespace
} // namespace kx
