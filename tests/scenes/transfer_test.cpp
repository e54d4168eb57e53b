// Profiles loaded from files go on to the amplifier: what it receives, in
// which order, and an unplug in the middle of a whole configuration.
#include "tests/connection/panel_fixture.h"

#include "control/edits/transfer_commands.h"
#include "link/window_messages.h"
#include "profiles/profile_files.h"
#include "profiles/scene_name_codec.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kx {
namespace {

using test::Panel;
using test::ReportHex;

class Transfer : public ::testing::Test {
protected:
    // Each test starts connected, with no settle wait after whole configurations and with a file
    // dialog that returns whatever path the test stored in chosen, which must be set before a load
    // or save starts.
    void SetUp() override
    {
        panel = std::make_unique<Panel>();
        ASSERT_TRUE(panel->Connect());
        panel->eq->SetWholeSettleMs(0);
        panel->eq->SetProfileDialogs(profiles::ProfileFileDialogs(
            [] { return 0; }, [this](const profiles::FileDialogRequest &) { return chosen; }));
    }

    // A set unlike the defaults in every part a transfer sends.
    static ParameterSet Varied(int k)
    {
        ParameterSet s;
        // Values depend on k, so each scene differs from the live set and from the others. For k =
        // 1, channel 3 gets gain -(3+1)/2 = -2.0 (trim100 200) and channel 4 a low-pass of 2000 +
        // 400 + 1 = 2401, the values the first test checks; mute falls where c + k is a multiple
        // of 3.
        s.mainVolume = -10 - k;
        s.source = 5;
        for (size_t c = 0; c < kOutputCount; ++c) {
            s.channels[c].gain = -float(c + k) / 2;
            s.channels[c].delay = float(c) + 0.25f * float(k);
            s.channels[c].mute = (c + size_t(k)) % 3 == 0;
            s.channels[c].crossover.lp.SetFrequency(int(2000 + 100 * c + size_t(k)));
        }
        s.inputs[5] = {1, 2, 4, 8, 3, 5, 6, 15};
        return s;
    }

    // The hex of each command in list order, so comparing with Sent() checks order and count as
    // well as content.
    std::vector<std::string> Expected(const edits::TransferList &list) const
    {
        std::vector<std::string> out;
        for (const edits::TransferCommand &t : list)
            out.push_back(ReportHex(t.command));
        return out;
    }
    // Waits up to 30 s for the scene work to end, then pumps 20 ms more.
    void WaitTransfer()
    {
        EXPECT_TRUE(Panel::Pump([&] { return !panel->eq->SceneWorkRunning(); }, std::chrono::seconds(30)));
        Panel::Pump([] { return false; }, std::chrono::milliseconds(20));
    }

    QTemporaryDir dir;
    QString chosen;
    std::unique_ptr<Panel> panel;
};

TEST_F(Transfer, ASceneProfileGoesToTheLiveSettingsInOrder)
{
    const ParameterSet saved = Varied(1);
    chosen = dir.filePath("live.spf");
    (void)profiles::SaveSceneProfile(chosen.toStdString(), saved, [](const char *) {});
    panel->ClearSent();
    panel->eq->LoadSenceConfigFromFile();
    WaitTransfer();
    // The expected list is rebuilt from the panel's live set after the load, so this checks that
    // everything sent follows from that set, in order.
    EXPECT_EQ(panel->Sent(), Expected(edits::CurrentProfileCommands(panel->eq->Live(), panel->eq->Wire())));
    // The amplifier holds what was sent.
    const sim::AmplifierState st = panel->responder->Snapshot();
    EXPECT_EQ(st.device.volume, saved.mainVolume);
    EXPECT_EQ(st.scenes[0].outputs[3].trim100, 200);  // -2.0 dB
    EXPECT_EQ(st.scenes[0].outputs[4].lp.freq, 2401);
    // Every show of the busy window is matched by a hide.
    EXPECT_EQ(panel->wnd->Count(WM_HIDE_LOADING), panel->wnd->Count(WM_SHOW_LOADING));
    // The busy window counted every command.
    const auto &seen = panel->wnd->messages;
    const auto last = std::find_if(seen.rbegin(), seen.rend(), [](const auto &m) { return m.id == WM_LOADING_PROGRESS; });
    ASSERT_NE(last, seen.rend());
    // The last progress message has equal done and total counts, and the total equals the number
    // of commands sent.
    EXPECT_EQ(intptr_t(last->wParam), last->lParam);
    EXPECT_EQ(size_t(last->lParam), panel->Sent().size());
}

TEST_F(Transfer, TheWaitAfterAWholeConfigurationCountsDownInTheBusyWindow)
{
    // A 2000 ms settle shows as a countdown of 2 then 1, with lParam carrying the starting 2.
    // hiddenAfter is reset on each countdown, so only a hide after the last one counts.
    panel->eq->SetWholeSettleMs(2000);
    chosen = dir.filePath("all.wpf");
    ASSERT_TRUE(profiles::SaveWholeConfig(chosen.toStdString(), ParameterSet{}, edits::SceneSets{},
                                          profiles::SceneNameSlots{}));
    panel->eq->LoadWholeConfigFromFile();
    WaitTransfer();
    std::vector<uintptr_t> left;
    bool hiddenAfter = false;
    for (const auto &m : panel->wnd->messages) {
        if (m.id == WM_LOADING_COUNTDOWN) {
            EXPECT_EQ(m.lParam, 2);
            left.push_back(m.wParam);
            hiddenAfter = false;
        } else if (m.id == WM_HIDE_LOADING && !left.empty()) {
            hiddenAfter = true;
        }
    }
    EXPECT_EQ(left, (std::vector<uintptr_t>{2, 1}));
    EXPECT_TRUE(hiddenAfter);
}

TEST_F(Transfer, AWholeConfigurationStoresTenNamedScenesThenTheLiveSet)
{
    // Scenes 1 to 10 each carry their own scene byte and Varied(n); only name slot 4, scene 5, is
    // named.
    ParameterSet live = Varied(0);
    edits::SceneSets scenes;
    profiles::SceneNameSlots names{};
    for (int n = 1; n <= kSceneCount; ++n) {
        scenes[size_t(n - 1)] = Varied(n);
        scenes[size_t(n - 1)].scene = uint8_t(n);
    }
    names[4] = profiles::SceneNameSlotFromUtf16(u"低音");
    chosen = dir.filePath("all.wpf");
    ASSERT_TRUE(profiles::SaveWholeConfig(chosen.toStdString(), live, scenes, names));
    panel->ClearSent();
    panel->eq->LoadWholeConfigFromFile();
    WaitTransfer();

    // The expectation is built from what the panel holds after the load: name slots converted to
    // GBK device bytes, and each stored scene read back with SceneSet.
    edits::SceneNames device{};
    for (size_t n = 0; n < size_t(kSceneCount); ++n)
        device[n] = profiles::DeviceNameFromSlot(panel->eq->SceneNames()[n], "GBK");
    std::array<ParameterSet, kSceneCount> held;
    for (int n = 1; n <= kSceneCount; ++n)
        held[size_t(n - 1)] = *panel->eq->SceneSet(n);
    EXPECT_EQ(panel->Sent(), Expected(edits::WholeProfileCommands(panel->eq->Live(), held, device, panel->eq->Wire())));

    const sim::AmplifierState st = panel->responder->Snapshot();
    // 0x3FF sets one bit for each of the ten scenes.
    EXPECT_EQ(st.device.validScenes, 0x3FF);
    EXPECT_EQ(st.names[4][0], 0xB5);
    // Varied(0) gives channel 0 a low-pass of 2000, while Varied(n) for a scene gives 2000 + n.
    EXPECT_EQ(st.scenes[0].outputs[0].lp.freq, 2000);  // the live set came last
}

TEST_F(Transfer, SavingAWholeConfigurationReadsEveryStoredSceneIntoTheFile)
{
    // In the amplifier state, index n is scene n, and each is seeded with values that identify it:
    // trim100 of 100n reads back as gain -n, delayUs of 1000n + 250 as delay n + 0.25, and output
    // 1 band 3 sits at 500 + n.
    sim::AmplifierState st = panel->responder->Snapshot();
    for (int n = 1; n <= kSceneCount; ++n) {
        st.scenes[size_t(n)].outputs[2].trim100 = uint16_t(100 * n);  // -n dB
        st.scenes[size_t(n)].outputs[5].delayUs = uint32_t(1000 * n + 250);
        st.scenes[size_t(n)].outputs[1].bands[3].freq = uint16_t(500 + n);
    }
    // Amplifier scenes[7] is scene 7, which the file's zero-based scenes[6] holds.
    st.scenes[7].outputs[6].mute = 1;
    const uint8_t gbk[] = {0xB5, 0xCD, 0xD2, 0xF4};
    // Name slot 6 is zeroed and given the four bytes, which read back from the file as the string
    // checked below.
    st.names[6].fill(0);
    std::copy(std::begin(gbk), std::end(gbk), st.names[6].begin());
    panel->responder->Replace(st);

    chosen = dir.filePath("read.wpf");
    panel->ClearSent();
    const size_t messagesBefore = panel->wnd->messages.size();
    panel->eq->SaveWholeConfigToFile();
    WaitTransfer();
    ASSERT_TRUE(Panel::Pump([&] { return !panel->wnd->tips.empty(); }));
    EXPECT_EQ(panel->wnd->tips.back(), profiles::kSaveOk);

    // The busy window's bar goes forward one request at a time to its end,
    // through the stored scenes and the live read after them.
    std::vector<std::pair<intptr_t, intptr_t>> progress;
    for (size_t i = messagesBefore; i < panel->wnd->messages.size(); ++i)
        if (const auto &m = panel->wnd->messages[i]; m.id == WM_LOADING_PROGRESS)
            progress.emplace_back(intptr_t(m.wParam), m.lParam);
    ASSERT_GT(progress.size(), 100u);
    // Every step advances the done count by one against an unchanging total, through all scenes
    // and the live read.
    for (size_t i = 1; i < progress.size(); ++i) {
        ASSERT_EQ(progress[i].first, progress[i - 1].first + 1) << "step " << i;
        ASSERT_EQ(progress[i].second, progress[0].second) << "step " << i;
    }
    EXPECT_EQ(progress.back().first, progress.back().second);

    ParameterSet live;
    edits::SceneSets scenes;
    profiles::SceneNameSlots names{};
    ASSERT_TRUE(profiles::LoadWholeConfig(chosen.toStdString(), live, scenes, names, [](const char *) {}));
    for (int n = 1; n <= kSceneCount; ++n) {
        SCOPED_TRACE(n);
        const ParameterSet &set = scenes[size_t(n - 1)];
        EXPECT_FLOAT_EQ(set.channels[2].gain, -float(n));
        EXPECT_FLOAT_EQ(set.channels[5].delay, float(n) + 0.25f);
        EXPECT_EQ(set.bands[1][3].freq, 500 + n);
    }
    EXPECT_TRUE(scenes[6].channels[6].mute);
    EXPECT_EQ(profiles::Utf16FromSceneNameSlot(names[6]), u"低音");

    // Each scene announced, then read at its own scene byte; the live state last.
    const std::vector<std::string> sent = panel->Sent();
    // Position of the first sent report equal to the command's report.
    auto at = [&](const CommandData &c) { return std::find(sent.begin(), sent.end(), ReportHex(c)) - sent.begin(); };
    // Each scene is announced with ReadScene(n, 255), and its reads carry n before the next
    // announcement; after scene 10, the live read starts with ReadScene(0, 0) and goes on to
    // Hand_Connect.
    EXPECT_LT(at(cmd::ReadScene(3, 255)), at(cmd::Get_Trim(3, 0, 0, 7)));
    EXPECT_LT(at(cmd::Get_Trim(3, 0, 0, 7)), at(cmd::ReadScene(4, 255)));
    EXPECT_LT(at(cmd::ReadScene(10, 255)), at(cmd::ReadScene(0, 0)));
    EXPECT_LT(at(cmd::ReadScene(0, 0)), at(cmd::Hand_Connect()));
    EXPECT_EQ(std::count(sent.begin(), sent.end(), ReportHex(cmd::Get_Scene_Name(4))), 2);  // once here, once in the live read
}

// A progress count above 200 puts the unplug inside the transfer. After it, the live set equals
// what was loaded apart from the model reset to kUnknownIdentity, and a reconnect succeeds.
TEST_F(Transfer, AnUnplugDuringAWholeConfigurationEndsItAndLeavesTheLiveSetAsLoaded)
{
    edits::SceneSets scenes;
    for (int n = 1; n <= kSceneCount; ++n)
        scenes[size_t(n - 1)].scene = uint8_t(n);
    const ParameterSet live = Varied(2);
    chosen = dir.filePath("all.wpf");
    ASSERT_TRUE(profiles::SaveWholeConfig(chosen.toStdString(), live, scenes, profiles::SceneNameSlots{}));
    sim::SimFaults slow;
    slow.readLatencyMs = 2;
    slow.writeLatencyMs = 2;
    panel->amp->SetFaults(slow);
    panel->eq->LoadWholeConfigFromFile();
    // Copied right after the load starts: the live set already holds the file's values, and the
    // test expects the aborted transfer to leave it unchanged.
    ParameterSet loaded = panel->eq->Live();
    ASSERT_TRUE(Panel::Pump([&] { return panel->wnd->Count(WM_LOADING_PROGRESS) > 200; }));
    panel->amp->Unplug();
    panel->eq->DevicePlugOut();
    WaitTransfer();
    loaded.model = kUnknownIdentity;  // the disconnect forgets the amplifier, nothing else
    EXPECT_EQ(panel->eq->Live(), loaded);
    EXPECT_EQ(panel->wnd->Count(WM_HIDE_LOADING) >= 1, true);
    EXPECT_FALSE(panel->eq->Link().IsOpen());

    panel->amp->SetFaults({});
    panel->amp->Plug();
    ASSERT_TRUE(panel->Connect());
    EXPECT_TRUE(panel->eq->Connected());
}

} // namespace
} // namespace kx
