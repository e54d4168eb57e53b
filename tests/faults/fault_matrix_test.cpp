// The panel against a simulated amplifier that misbehaves: lost, garbled,
// split and noisy replies, unplugs in the middle of the long exchanges, a
// refused handshake, a foreign model, a silent and a slow amplifier, edits
// the amplifier never got. Every case ends the same way: nothing crashed,
// the user read a clear message (none where the panel coped on its own),
// the panel connects again and takes edits, and its live set agrees with
// the amplifier field by field.
#include "tests/connection/panel_fixture.h"
#include "tests/faults/varied_amplifier.h"
#include "tests/support/live_set_agreement.h"
#include "tests/support/wait.h"

#include "dialogs/scene_wnd.h"
#include "control/edits/transfer_commands.h"
#include "link/window_messages.h"
#include "profiles/profile_files.h"
#include "ui/language_manager.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// Messages print as text in a failure.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }

namespace kx {
namespace {

using namespace std::chrono_literals;
using test::Panel;

constexpr int kReplyMs = 150;   // the panel's reply time-out here
constexpr int kAlways = 1 << 30;

// What a scene dialog would answer: yes, and the name "Stage".
struct SceneView final : SceneDialogView {
    WindowHandle Handle() const override { return kNoWindow; }
    int Ask(const QString &) override { return 1; }
    void Tell(const QString &text) override { told.push_back(text); }
    bool EnterName(QString &name) override
    {
        name = QStringLiteral("Stage");
        return true;
    }
    void ShowNames() override {}
    std::vector<QString> told;
};

// The panel as the program wires it, against the varied amplifier.
class Rig {
public:
    explicit Rig(sim::FullResponderConfig config = {}) : panel(config, kReplyMs)
    {
        panel.responder->Replace(test::VariedAmplifier());
        panel.eq->SetWholeSettleMs(0);
        panel.eq->SetProfileDialogs(profiles::ProfileFileDialogs(
            [] { return 0; }, [this](const profiles::FileDialogRequest &) { return profile; }));
        panel.FollowPlugNotices();
    }

    void Faults(void (*set)(sim::SimFaults &))
    {
        sim::SimFaults f = panel.amp->Faults();
        set(f);
        panel.amp->SetFaults(f);
    }
    bool Idle() const { return !panel.eq->ReadThreadRunning() && !panel.eq->SceneWorkRunning(); }
    bool Connected() const { return Idle() && panel.eq->Connected() && panel.eq->Link().QueueEnabled(); }
    bool Gone() const { return Idle() && !panel.eq->Link().IsOpen(); }

    // The boxes shown so far, as the user reads them, sorted: boxes raised
    // by different threads at one moment may come in either order.
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        for (const QString &tip : panel.wnd->tips)
            out.push_back(Tr(tip));
        std::sort(out.begin(), out.end());
        return out;
    }

    // An edit of every family the main window offers, through its widgets.
    void Edit(int k)
    {
        panel.Type("edit_main_volume", QString::number(-10 - k));
        panel.Type("edit_ch_volume_2", QString::number(-3 - k));
        panel.Click("ch_mute_4");
        panel.Click("ch_phase_1");
        panel.Type("edit_ch_delay_3", QString::number(1.25 + k, 'f', 2));
        panel.Type("hp_freq", QString::number(100 + 10 * k));
        panel.Type("eq_gain_5", QString::number(2.5 + k, 'f', 1));
        panel.Click("btn_amp_onoff");
    }

    // Waits until the panel and the amplifier agree; the differences if they never do.
    std::vector<std::string> Disagreement()
    {
        test::AgreementOptions options;
        options.names = &panel.eq->SceneNames();
        std::vector<std::string> diff;
        Panel::Pump(
            [&] {
                diff = test::LiveSetDifferences(panel.eq->Live(), panel.responder->Snapshot(), options);
                return diff.empty() && panel.eq->Link().QueuedCount() == 0;
            },
            5s);
        return diff;
    }

    Panel panel;
    SceneView sceneView;
    QString profile;
    QTemporaryDir dir;
};

struct Case {
    const char *name;
    std::function<void(Rig &)> fault;   // makes it happen, and waits for its end
    std::vector<QString> messages;      // the boxes it shows, in any order
    bool agreesUnderFault = false;      // no reconnection needed: the panel agrees as the fault ends
    uint8_t model = 92;                 // the amplifier's, from the start
    bool refuseHandshake = false;
};

// The panel read the amplifier and took edits while the replies were bad.
std::function<void(Rig &)> EditingThrough(void (*set)(sim::SimFaults &))
{
    return [set](Rig &r) {
        r.Faults(set);
        ASSERT_TRUE(r.panel.Connect());
        ASSERT_TRUE(test::WaitFor([&] { return r.Connected(); }, "the connection", 30s));
        r.Edit(1);
    };
}

// Connected first; then the amplifier goes away `afterWrites` reports into `start`.
std::function<void(Rig &)> UnplugDuring(int afterWrites, std::function<void(Rig &)> start)
{
    return [afterWrites, start](Rig &r) {
        ASSERT_TRUE(r.panel.Connect());
        ASSERT_TRUE(r.Connected());
        sim::SimFaults f = r.panel.amp->Faults();
        f.unplugAfterWrites = afterWrites;
        r.panel.amp->SetFaults(f);
        start(r);
        ASSERT_TRUE(test::WaitFor([&] { return r.Gone() && !r.panel.wnd->tips.empty(); }, "the unplug", 30s));
        Panel::Pump([] { return false; }, 150ms);   // the boxes raised by the ending work
    };
}

std::function<void(Rig &)> ConnectingFails()
{
    return [](Rig &r) {
        r.panel.Click("btnConnect");
        ASSERT_TRUE(test::WaitFor([&] { return r.Idle() && !r.panel.wnd->tips.empty(); }, "the failure", 30s));
        test::Panel::Pump([] { return false; }, 50ms);
    };
}

// The same sets a saved whole configuration would hold, unlike the defaults.
void WriteWholeConfiguration(Rig &r)
{
    ParameterSet live;
    edits::SceneSets scenes;
    for (int n = 1; n <= kSceneCount; ++n) {
        scenes[size_t(n - 1)].scene = uint8_t(n);
        scenes[size_t(n - 1)].channels[2].gain = -float(n);
    }
    live.mainVolume = -20;
    live.channels[5].delay = 3.5f;
    r.profile = r.dir.filePath("all.wpf");
    ASSERT_TRUE(profiles::SaveWholeConfig(r.profile.toStdString(), live, scenes, profiles::SceneNameSlots{}));
}

const QString kPlugOut = QStringLiteral("The amplifier was disconnected.");
const QString kConnectFail =
    QStringLiteral("Could not connect to the amplifier.\nCheck the USB cable and that the amplifier is powered.");
const QString kIncomplete = QStringLiteral(
    "The settings were only partly written to the amplifier.\nConnect it again and repeat the transfer.");
const QString kUnread = QStringLiteral(
    "Some settings could not be read from the amplifier;\nthe panel may show them otherwise than the amplifier "
    "holds them. Connect again to read them.");
const QString kNotSent =
    QStringLiteral("These changes did not reach the amplifier.\nCheck the connection and set them again:\n");

std::vector<Case> Cases()
{
    return {
        {"dropped_replies", EditingThrough([](sim::SimFaults &f) {
             f.faultEvery = 7;
             f.dropReplies = kAlways;
         }), {}, true},
        {"corrupted_replies", EditingThrough([](sim::SimFaults &f) {
             f.faultEvery = 7;
             f.corruptChecksums = kAlways;
         }), {}, true},
        {"split_replies", EditingThrough([](sim::SimFaults &f) { f.splitReplies = kAlways; }), {}, true},
        {"noisy_replies", EditingThrough([](sim::SimFaults &f) {
             f.faultEvery = 2;
             f.noiseBytes = 60;   // the frame spills over into a second report
         }), {}, true},
        {"unplug_in_the_initial_read", [](Rig &r) {
             r.Faults([](sim::SimFaults &f) { f.unplugAfterWrites = 40; });
             r.panel.Click("btnConnect");
             ASSERT_TRUE(test::WaitFor([&] { return r.Gone() && !r.panel.wnd->tips.empty(); }, "the unplug", 30s));
         },
         {kPlugOut}},
        {"unplug_cutting_a_reply_in_the_initial_read", [](Rig &r) {
             r.Faults([](sim::SimFaults &f) {
                 f.splitReplies = kAlways;
                 f.unplugAfterReads = 61;   // the first half of a reply
             });
             r.panel.Click("btnConnect");
             ASSERT_TRUE(test::WaitFor([&] { return r.Gone() && !r.panel.wnd->tips.empty(); }, "the unplug", 30s));
         },
         {kPlugOut}},
        {"request_never_answered_in_the_initial_read", [](Rig &r) {
             r.Faults([](sim::SimFaults &f) { f.readLatencyMs = 3; });   // a read long enough to act in
             r.panel.Click("btnConnect");
             ASSERT_TRUE(test::WaitFor([&] { return r.panel.wnd->Count(WM_LOADING_PROGRESS) >= 30; }, "the read"));
             // The next three replies are lost: every attempt of one request.
             r.Faults([](sim::SimFaults &f) { f.dropReplies = 3; });
             ASSERT_TRUE(test::WaitFor([&] { return r.Connected() && !r.panel.wnd->tips.empty(); }, "the read", 30s));
         }, {kUnread}},
        {"unplug_in_a_scene_store", UnplugDuring(1, [](Rig &r) {
             EXPECT_TRUE(r.panel.eq->StoreScene(4, r.sceneView));
         }), {kPlugOut, kIncomplete}},
        {"unplug_in_a_whole_configuration", UnplugDuring(300, [](Rig &r) {
             WriteWholeConfiguration(r);
             r.panel.eq->LoadWholeConfigFromFile();
         }), {kPlugOut, kIncomplete}},
        {"unplug_with_edits_queued", [](Rig &r) {
             ASSERT_TRUE(r.panel.Connect());
             r.Faults([](sim::SimFaults &f) { f.readLatencyMs = 300; });   // the edits wait in the queue
             r.panel.Type("edit_main_volume", "-30");
             r.panel.Type("edit_ch_volume_2", "-6");
             r.panel.Click("ch_mute_4");
             r.panel.amp->Unplug();
             ASSERT_TRUE(test::WaitFor([&] { return r.panel.wnd->tips.size() == 2; }, "both messages"));
         },
         // A typed volume also ends the main mute, a typed gain the output's mute.
         {kPlugOut, kNotSent + "Main volume\nMain mute\nGain of output 3\nMute of output 3\nMute of output 5"}},
        {"edit_never_answered", [](Rig &r) {
             ASSERT_TRUE(r.panel.Connect());
             r.Faults([](sim::SimFaults &f) { f.dropReplies = kAlways; });
             r.panel.Type("edit_main_volume", "-30");
             ASSERT_TRUE(test::WaitFor([&] { return !r.panel.wnd->tips.empty(); }, "the message"));
         },
         {kNotSent + "Main volume\nMain mute"}, true},
        {"refused_handshake", ConnectingFails(),
         {QStringLiteral("The amplifier is in firmware update mode.\nPlease update its firmware.")}, false, 92, true},
        {"wrong_model", ConnectingFails(), {QStringLiteral("This amplifier model is not supported. Model: 91")}, false, 91},
        {"silent_device", [](Rig &r) {
             r.Faults([](sim::SimFaults &f) { f.dropReplies = kAlways; });
             ConnectingFails()(r);
         }, {kConnectFail}},
        {"slower_than_the_time_outs", [](Rig &r) {
             r.Faults([](sim::SimFaults &f) { f.readLatencyMs = 4 * kReplyMs; });
             ConnectingFails()(r);
         }, {kConnectFail}},
    };
}

void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

class FaultMatrix : public ::testing::TestWithParam<Case> {};

TEST_P(FaultMatrix, ClearMessageUsablePanelNothingLost)
{
    const Case &c = GetParam();
    sim::FullResponderConfig config;
    config.model = c.model;
    config.refuseHandshake = c.refuseHandshake;
    Rig rig(config);
    c.fault(rig);
    if (HasFatalFailure())
        return;
    std::vector<QString> expected = c.messages;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rig.Messages(), expected);
    if (c.agreesUnderFault) {
        const std::vector<std::string> diff = rig.Disagreement();
        EXPECT_TRUE(diff.empty()) << "under the fault: " << test::Listed(diff);
    }

    // The amplifier as it should be, and the panel connected to it anew.
    rig.panel.wnd->tips.clear();
    sim::SimFaults clean;
    clean.readLatencyMs = clean.writeLatencyMs = 0;
    rig.panel.amp->SetFaults(clean);
    rig.panel.responder->SetRefuseHandshake(false);
    rig.panel.responder->SetModel(92);
    if (!rig.panel.amp->Plugged()) {
        rig.panel.amp->Plug();   // it connects by itself
    } else {
        if (rig.panel.eq->Link().IsOpen())
            rig.panel.Click("btnConnect");   // the button toggles: closed first
        ASSERT_TRUE(rig.panel.Connect());
    }
    ASSERT_TRUE(test::WaitFor([&] { return rig.Connected(); }, "the reconnection", 30s));
    std::vector<std::string> diff = rig.Disagreement();
    EXPECT_TRUE(diff.empty()) << "after reconnecting: " << test::Listed(diff);

    rig.Edit(2);
    diff = rig.Disagreement();
    EXPECT_TRUE(diff.empty()) << "after editing again: " << test::Listed(diff);
    EXPECT_TRUE(rig.Messages().empty()) << rig.Messages().front().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
} // namespace kx
