// Link, lock, the output reset, roles and the factory reset through the main
// window's real controls against the simulated amplifier, with the frames it
// received and what it holds afterwards.
#include "tests/connection/panel_fixture.h"

#include "link/reply_records.h"
#include "link/window_messages.h"
#include "model/speaker_roles.h"
#include "ui/control_ops.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

// Roles for outputs 0 to 7 used by most tests. The factory reset test expects output 2 to come
// back to 15, the value given here.
constexpr std::array<uint8_t, 8> kDefaults = {6, 12, 15, 18, 19, 20, 22, 23};

// A trim carries the attenuation as a positive number. A gain of -6.5 dB, or trim100 650 on the
// amplifier, is Trim(c, 6.5f).
std::string Trim(uint8_t c, float attenuation)
{
    return ReportHex(cmd::DSP_TRIM_CH(0, 0, c, c, std::span<const float>(&attenuation, 1), true));
}
// Expected reports as hex strings, the form Received returns them in, so lists compare directly.
std::string MuteCh(uint8_t c, uint8_t on) { return ReportHex(cmd::DSP_MUTE_CH(0, 0, c, c, {&on, 1})); }
std::string Delay(uint8_t c, float ms) { return ReportHex(cmd::DSP_DELAY_CH(0, 0, c, c, {&ms, 1})); }
std::string Lock(uint8_t on) { return ReportHex(cmd::DSP_CH_LOCK(0, on)); }
// The pairs default to none, the form link off is sent in.
std::string Link(uint8_t on, std::vector<ChannelPair> pairs = {}) { return ReportHex(cmd::DSP_CH_LINK(0, on, pairs)); }
std::string RoleOf(uint8_t c, uint8_t role) { return ReportHex(cmd::DSP_CH_TYPE(0, 0, c, c, {&role, 1})); }

class Roles : public ::testing::Test {
protected:
    // The simulated amplifier starts with these roles, link and lock.
    void Start(const std::array<uint8_t, 8> &roles, uint8_t link = 0, uint8_t lock = 0)
    {
        sim::AmplifierState st = p.responder->Snapshot();
        for (int c = 0; c < kOutputCount; ++c)
            st.scenes[0].outputs[size_t(c)].role = roles[size_t(c)];
        st.scenes[0].link = link;
        st.scenes[0].lock = lock;
        // Prepare runs before Replace, so its changes are in place when the connection reads the
        // amplifier.
        Prepare(st);
        p.responder->Replace(st);
        ASSERT_TRUE(p.Connect());
        p.ClearSent();
        EqualizerManager::Questions q;
        q.ask = [this](const QString &text) {
            asked.push_back(text);
            return answer;
        };
        q.choose = [this](const QString &text, const QString &first, const QString &second) {
            asked.push_back(text + " " + first + " " + second);
            return answer;
        };
        q.askThree = [this](const QString &text, const std::array<QString, 3> &buttons) {
            asked.push_back(text + " " + buttons[0] + " " + buttons[1] + " " + buttons[2]);
            return answer;
        };
        p.eq->SetQuestions(q);
    }
    // Lets a test change the amplifier's state further before connecting.
    std::function<void(sim::AmplifierState &)> Prepare = [](sim::AmplifierState &) {};

    std::vector<std::string> Received(size_t n) { return p.TakeSent(n, std::chrono::milliseconds(3000)); }

    const ParameterSet &Live() { return p.eq->Live(); }
    bool Enabled(const QString &name) { return p.W(name)->isEnabled(); }
    // The three states: which controls the link and lock leave usable.
    void ExpectState(bool linked, bool locked)
    {
        // Link and lock show as selected buttons. Linking disables every output's synchronize
        // control, and locking disables every output's role button.
        EXPECT_EQ(IsSelected(p.W("btn_link_output")), linked);
        EXPECT_EQ(IsSelected(p.W("btn_lock_output")), locked);
        for (int c = 0; c < kOutputCount; ++c) {
            EXPECT_EQ(Enabled(QString("ch_synchronize_%1").arg(c)), !linked) << c;
            EXPECT_EQ(Enabled(QString("ch_output_btn_%1").arg(c)), !locked) << c;
        }
    }

    Panel p;
    std::vector<QString> asked;
    int answer = 1;
};

TEST_F(Roles, LinkLeftToRightCopiesOutput0OntoOutput1AndSendsOnePair)
{
    Prepare = [](sim::AmplifierState &st) {
        sim::SimOutput &o = st.scenes[0].outputs[0];
        o.bands[4] = {500, 250, 180 + 45};  // +4.5 dB at 500 Hz, Q 2.5
        o.hp = {2, 120, 4};
        o.eqBypass = 0;
        o.trim100 = 650;
        st.scenes[0].outputs[1].trim100 = 1000;
    };
    Start({6, 12, 19, 20, 24, 0, 0, 0});
    answer = 1;
    p.Click("btn_link_output");

    EXPECT_EQ(asked, std::vector<QString>{"${link_tips} ${copy_left_to_right} ${copy_right_to_left}"});
    EXPECT_EQ(Received(5), (std::vector<std::string>{Lock(1), Trim(0, 6.5f), Trim(1, 10.0f), Delay(0, 0.0f),
                                                     Link(1, {{0, 1}})}));
    EXPECT_EQ(Live().bands[1], Live().bands[0]);
    EXPECT_FLOAT_EQ(Live().bands[1][4].eqGain, 4.5f);
    EXPECT_EQ(Live().channels[1].crossover.hp, Live().channels[0].crossover.hp);
    EXPECT_EQ(Live().channels[1].bypass, 0);
    EXPECT_FLOAT_EQ(Live().channels[1].gain, -10.0f);
    ExpectState(true, true);
    EXPECT_TRUE(IsSelected(p.W("ch_enable_1")));  // the partner shows with the current output

    // The amplifier made the copy itself: its output 1 reads back as output 0.
    const sim::SceneSettings amp = p.responder->Snapshot().scenes[0];
    EXPECT_EQ(amp.outputs[1].bands[4].gain10, 180 + 45);
    EXPECT_EQ(amp.outputs[1].hp.freq, 120);
    EXPECT_EQ(amp.link, 1);
    EXPECT_EQ(amp.lock, 1);

    // Link off also unlocks.
    p.Click("btn_link_output");
    // Link off sends lock off first, then link off.
    EXPECT_EQ(Received(2), (std::vector<std::string>{Lock(0), Link(0)}));
    ExpectState(false, false);
    EXPECT_FALSE(IsSelected(p.W("ch_enable_1")));
}

TEST_F(Roles, LinkCancelledOrNotLinkable)
{
    // Output 0 and output 7 make no linkable pair. The click sends link off once and shows the tip
    // without asking.
    Start({6, 0, 0, 0, 0, 0, 0, 12});  // mirrors in different halves
    p.Click("btn_link_output");
    EXPECT_EQ(Received(1), std::vector<std::string>{Link(0)});
    EXPECT_EQ(p.wnd->tips, std::vector<QString>{"${not_linkable_tips}"});
    EXPECT_TRUE(asked.empty());
    ExpectState(false, false);

    p.eq->SetOutputValue(7, "output_item_empty");
    p.eq->SetOutputValue(1, "output_menu_front_right_all_freq");
    // Drains the commands of the two role changes. These make the outputs linkable, so the next
    // click asks, and answer 0 cancels it with nothing sent.
    Received(6);
    answer = 0;
    p.Click("btn_link_output");
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(Received(0).empty());
    ExpectState(false, false);
}

TEST_F(Roles, AmplifierRolesAndLinkAreShownAndAGainReachesTheLinkedPartner)
{
    // Tweeters on 2 and 3, no subwoofer pair on 6 and 7.
    Start({6, 12, 1, 7, 19, 20, 14, 24}, 1, 1);
    EXPECT_EQ(p.TextOf("ch_output_btn_2"), "${front_left_tweeter}");
    EXPECT_EQ(p.TextOf("ch_output_btn_3"), "${front_right_tweeter}");
    EXPECT_EQ(p.TextOf("ch_output_btn_7"), "${subwoofer_freq}");
    EXPECT_TRUE(p.W("speaker_1")->isVisibleTo(p.wnd.get()));
    EXPECT_FALSE(p.W("speaker_22")->isVisibleTo(p.wnd.get()));
    ExpectState(true, true);
    // Partners are listed per output: 0 and 1 link to each other, as do 2 and 3, and outputs 4 to
    // 7 have none (-1).
    EXPECT_EQ(Live().linkOutputs, (PerOutput{1, 0, 3, 2, -1, -1, -1, -1}));

    p.Type("edit_ch_volume_2", "-5");
    // The partner gets only the trim: output 2 is trimmed and unmuted, then output 3 is trimmed to
    // the same 5 dB.
    EXPECT_EQ(Received(3), (std::vector<std::string>{Trim(2, 5.0f), MuteCh(2, 0), Trim(3, 5.0f)}));
    EXPECT_FLOAT_EQ(Live().channels[3].gain, -5.0f);

    // Output 6 is no subwoofer here: output 7 keeps its own level.
    p.Type("edit_ch_volume_6", "-10");
    EXPECT_EQ(Received(2), (std::vector<std::string>{Trim(6, 10.0f), MuteCh(6, 0)}));
    EXPECT_FLOAT_EQ(Live().channels[7].gain, 0.0f);
}

TEST_F(Roles, UnlockWhileLinkedSendsLinkOffOnce)
{
    Start(kDefaults, 1, 1);
    answer = 1;
    p.Click("btn_lock_output");
    EXPECT_EQ(asked, std::vector<QString>{"${unlock_output_tips}"});
    // Unlocking while linked ends the link first (link off, then lock off) and clears every
    // partner.
    EXPECT_EQ(Received(2), (std::vector<std::string>{Link(0), Lock(0)}));
    ExpectState(false, false);
    EXPECT_EQ(Live().linkOutputs, (PerOutput{-1, -1, -1, -1, -1, -1, -1, -1}));

    // Lock declined: stays unlocked (and says so); agreed: role buttons go.
    answer = 0;
    p.Click("btn_lock_output");
    // Declining the lock still sends lock off, the state the panel stays in.
    EXPECT_EQ(Received(1), std::vector<std::string>{Lock(0)});
    ExpectState(false, false);
    answer = 1;
    p.Click("btn_lock_output");
    EXPECT_EQ(Received(1), std::vector<std::string>{Lock(1)});
    ExpectState(false, true);
    // Unlock declined: the lock stays.
    answer = 0;
    p.Click("btn_lock_output");
    EXPECT_EQ(Received(1), std::vector<std::string>{Lock(1)});
    ExpectState(false, true);
}

TEST_F(Roles, ALockOffReportWhileLinkedEndsTheLink)
{
    Start(kDefaults, 1, 1);
    auto lock = std::make_unique<LockReply>();
    lock->lock = 0;
    // The reply is moved into the message, as the reading thread would post it.
    PostedMessage msg{WM_READ_DSP_VALUE, dsp::CH_LOCK, 0, std::move(lock)};
    p.eq->ReadDspValueCallback(msg);
    EXPECT_EQ(Received(1), std::vector<std::string>{Link(0)});
    ExpectState(false, false);
}

TEST_F(Roles, ResetEmptiedShowsEmptyEverywhereAndSendsRoleZero)
{
    Start(kDefaults, 1, 1);
    // Answer 0 picks the first choice after the text, so this is the cancel that sends nothing.
    answer = 0;  // cancel
    p.Click("btn_reset_output");
    EXPECT_EQ(asked, std::vector<QString>{"${empty_output_tips} ${default} ${cancel} ${emptied}"});
    EXPECT_TRUE(Received(0).empty());

    // Answer 2 picks "emptied". The reset sends three reports per output plus four more, 28 in
    // all. Each output's group starts with role 0, and reports 24 and 25 are lock off and link
    // off.
    answer = 2;
    p.Click("btn_reset_output");
    const std::vector<std::string> sent = Received(8 * 3 + 4);
    ASSERT_EQ(sent.size(), size_t(8 * 3 + 4));
    for (uint8_t c = 0; c < kOutputCount; ++c) {
        EXPECT_EQ(sent[size_t(c) * 3], RoleOf(c, 0)) << int(c);
        EXPECT_EQ(p.TextOf(QString("ch_output_btn_%1").arg(c)), "${empty}") << int(c);
        EXPECT_EQ(p.responder->Snapshot().scenes[0].outputs[c].role, 0) << int(c);
    }
    EXPECT_EQ(sent[24], Lock(0));
    EXPECT_EQ(sent[25], Link(0));
    ExpectState(false, false);
    for (int position = 1; position <= 24; ++position)
        EXPECT_FALSE(p.W(QString("speaker_%1").arg(position))->isVisibleTo(p.wnd.get())) << position;
    EXPECT_EQ(Live().currOutChannel, 0);
}

TEST_F(Roles, ResetToDefaultAppliesTheAmplifiersBridgeAgain)
{
    Prepare = [](sim::AmplifierState &st) {
        // Bridge slot 1 joins outputs 2 and 3. Output 2 gets trim100 300 (-3 dB) and band 8 at
        // gain10 160 (-2 dB).
        st.scenes[0].bridges[1] = 1;  // outputs 2 and 3
        st.scenes[0].outputs[2].trim100 = 300;
        st.scenes[0].outputs[2].bands[8].gain10 = 180 - 20;
    };
    Start({1, 7, 2, 8, 0, 0, 0, 0});
    EXPECT_TRUE(IsSelected(p.W("ch_bridge_1")));
    answer = 1;
    p.Click("btn_reset_output");
    const std::vector<std::string> sent = Received(8 * 3 + 4);
    const uint8_t flags[4] = {0, 1, 0, 0};
    ASSERT_FALSE(sent.empty());
    // The reset ends with the amplifier's bridge flags sent again, slot 1 still set.
    EXPECT_EQ(sent.back(), ReportHex(cmd::DSP_OUPUT_BRIDGE(0, 0, flags)));
    // Output 3 became output 2's twin, on the amplifier as in the panel.
    EXPECT_EQ(Live().outputs[3], 15);
    EXPECT_EQ(p.TextOf("ch_output_btn_3"), "${rear_left_full}");
    // Output 3 takes output 2's trim and band, both in the panel and on the amplifier.
    EXPECT_FLOAT_EQ(Live().channels[3].gain, -3.0f);
    const sim::SceneSettings amp = p.responder->Snapshot().scenes[0];
    EXPECT_EQ(amp.outputs[3].role, 15);
    EXPECT_EQ(amp.outputs[3].bands[8].gain10, 180 - 20);
    EXPECT_EQ(amp.outputs[3].trim100, 300);
    EXPECT_EQ(amp.outputs[6].role, 22);
}

TEST_F(Roles, RoleFromTheMenuSendsRoleAndFiltersAndShowsThem)
{
    Start(kDefaults);
    // Picking this role sets role 3 and its default crossover. It sends the role, then a high-pass
    // at 70 Hz and a low-pass at 320 Hz.
    p.eq->SetOutputValue(2, "output_menu_front_left_low_freq");
    const Crossover &x = Live().channels[2].crossover;
    EXPECT_EQ(x, DefaultCrossover(3));
    EXPECT_EQ(Received(3), (std::vector<std::string>{
                               RoleOf(2, 3),
                               ReportHex(cmd::DSP_FILTER(0, 0, 2, kHighPassFilter, 3, 70, 3)),
                               ReportHex(cmd::DSP_FILTER(0, 0, 2, kLowPassFilter, 3, 320, 2))}));
    EXPECT_EQ(p.TextOf("ch_output_btn_2"), "${front_left_woofer}");
    EXPECT_EQ(Live().currOutChannel, 2);
    EXPECT_EQ(p.TextOf("hp_freq"), "70Hz");
    EXPECT_TRUE(p.W("speaker_3")->isVisibleTo(p.wnd.get()));
    EXPECT_FALSE(p.W("speaker_15")->isVisibleTo(p.wnd.get()));

    // This item names no role, so nothing is sent.
    p.eq->SetOutputValue(2, "output_menu_nothing");
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(Roles, StoredSceneReportsFillOnlyTheirSet)
{
    // Role and link replies for scene 3 fill only scene 3's stored set. The live set, the buttons
    // and the link state stay as connected, and nothing is sent.
    Start(kDefaults);
    const QString before = p.TextOf("ch_output_btn_2");
    auto role = std::make_unique<ChannelValueReply>();
    role->scene = 3;
    role->channel = 2;
    role->value = 9;
    PostedMessage roleMsg{WM_READ_DSP_VALUE, dsp::CH_TYPE, 0, std::move(role)};
    p.eq->ReadDspValueCallback(roleMsg);
    auto link = std::make_unique<LinkReply>();
    link->scene = 3;
    link->link = 1;
    PostedMessage linkMsg{WM_READ_DSP_VALUE, dsp::CH_LINK, 0, std::move(link)};
    p.eq->ReadDspValueCallback(linkMsg);

    EXPECT_EQ(p.eq->SceneSet(3)->outputs[2], 9);
    EXPECT_EQ(p.eq->SceneSet(3)->linkMode, 1);
    EXPECT_EQ(Live().outputs[2], 15);
    EXPECT_EQ(Live().linkMode, 0);
    EXPECT_EQ(p.TextOf("ch_output_btn_2"), before);
    ExpectState(false, false);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(Roles, FactoryResetRunsBehindTheBusyWindowAndReportsTheReboot)
{
    Start(kDefaults);
    // Declining the question sends nothing.
    answer = 0;
    p.eq->ResetMcuFactoryDefault();
    EXPECT_EQ(asked, std::vector<QString>{"${factory_default_tips}"});
    EXPECT_TRUE(Received(0).empty());

    sim::AmplifierState st = p.responder->Snapshot();
    // Output 2's role is changed on the amplifier, so the reset's effect shows: it comes back as
    // 15.
    st.scenes[0].outputs[2].role = 1;
    p.responder->Replace(st);
    answer = 1;
    p.eq->ResetMcuFactoryDefault();
    ASSERT_TRUE(Panel::Pump([&] { return p.wnd->Count(WM_DEVICE_REBOOT) == 1; }));
    // Loading is shown once for the connection and once for the reset.
    EXPECT_EQ(p.wnd->Count(WM_SHOW_LOADING), 1 + 1);  // the connection's, then the reset's
    EXPECT_EQ(Received(1), std::vector<std::string>{ReportHex(cmd::Factory_Reset())});
    EXPECT_EQ(p.responder->Snapshot().scenes[0].outputs[2].role, 15);
    ASSERT_TRUE(Panel::Pump([&] { return !p.eq->FactoryResetRunning(); }));
}

} // namespace
} // namespace kx
