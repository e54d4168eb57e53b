// Profile transfers: a scene profile or a whole configuration just loaded
// into the model goes on to the amplifier (SetCurSceneThread,
// SetWholeProfileThread).
//
// The command list is built here, on the GUI thread, from the sets as they
// are now; the thread only sends it, one exchange at a time, and reports
// progress to the main window's busy window.
#include "control/equalizer_manager.h"

#include "control/edits/transfer_commands.h"
#include "link/send_command.h"
#include "link/window_messages.h"
#include "model/input_sources.h"
#include "platform/log/diag_log.h"
#include "profiles/profile_files.h"

#include <QFile>
#include <algorithm>
#include <chrono>

namespace kx {
using profiles::ProfileKind;

namespace {

// Sends every command at once, in order, each waiting for its reply;
// progress after each. A command that gets no reply after its attempts is
// logged (and counted in `unanswered`) and the transfer goes on; a closed
// link ends it. True when all went out.
bool SendAll(DeviceLink &link, const edits::TransferList &list, WindowHandle progressTo, int totalSteps,
             int &unanswered)
{
    int done = 0;
    for (const edits::TransferCommand &t : list) {
        if (!link.IsOpen()) {
            KX_LOG("transfer ended after %d of %zu commands: the amplifier is gone\n", done, list.size());
            return false;
        }
        // A write sent twice sets the same value: one whose reply was lost goes again.
        if (!Request(link, t.command)) {
            KX_LOG("%s got no reply\n", t.command.name);
            ++unanswered;
        }
        ++done;
        PostMessage(progressTo, WM_LOADING_PROGRESS, uintptr_t(done), totalSteps);
    }
    return true;
}

constexpr int kEqBlock = 8;  // bands per EQ read request

// Sleeps `ms`, cut short when the link closes; the last slice ends at the
// deadline, not past it.
void Settle(const DeviceLink &link, int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (auto now = std::chrono::steady_clock::now(); now < until && link.IsOpen();
         now = std::chrono::steady_clock::now())
        std::this_thread::sleep_until(std::min(until, now + std::chrono::milliseconds(5)));
}

// One request of a scene read; false when the link closed.
using ReadStep = std::function<bool(const char *request, bool answered)>;

// Every field of stored scene n, each read once, addressed to scene n (the
// replies land in the cached set n). The names are device-wide and read
// apart, once for all scenes.
bool ReadStoredScene(DeviceLink &link, int n, const std::array<int, kOutputCount> &bands, const ReadStep &step)
{
    KX_LOG("read scene sceneId(%d)\n", n);
    auto ask = [&](const char *request, const CommandData &command) {
        return step(request, Request(link, command));
    };
    const uint8_t s = uint8_t(n);
    bool more = ask("Get_CH_Type", cmd::Get_CH_Type(s, 0, 0, 7)) && ask("Get_CH_Link", cmd::Get_CH_Link(s)) &&
                ask("Get_CH_Lock", cmd::Get_CH_Lock(s)) && ask("Get_Ch_Solo", cmd::Get_Ch_Solo(s, 0, 0, 7)) &&
                ask("Get_Filter", cmd::Get_Filter(s, 0, 0, 3)) && ask("Get_Filter", cmd::Get_Filter(s, 0, 4, 7)) &&
                ask("Get_PEQ_Bypass", cmd::Get_PEQ_Bypass(s, 0, 0, 7));
    for (int c = 0; more && c < kOutputCount; ++c) {
        const int count = std::clamp(bands[size_t(c)], 0, kMaxBands);
        for (int first = 0; more && first < count; first += kEqBlock)
            more = ask("Get_EQ", cmd::Get_EQ(s, 0, uint8_t(c), uint8_t(first),
                                             uint8_t(std::min(first + kEqBlock, count) - 1)));
    }
    more = more && ask("Get_Delay", cmd::Get_Delay(s, 0, 0, 7)) && ask("Get_Trim", cmd::Get_Trim(s, 0, 0, 7)) &&
           ask("Get_Mute_Ch", cmd::Get_Mute_Ch(s, 0, 0, 7)) && ask("Get_Phase", cmd::Get_Phase(s, 0, 0, 7));
    for (int src = 0; more && src < kSourceCount; ++src)
        more = ask("Get_Mix_Ch", cmd::Get_Mix_Ch(s, uint8_t(src), 0, 7));
    for (int src = 0; more && src < kSourceCount; ++src)
        for (int row = 0; more && row < InputChannelsOfSource(src); ++row)
            more = ask("Get_Input_Mix_CH_Trim", cmd::Get_Input_Mix_CH_Trim(s, uint8_t(src), uint8_t(row), 0, 7));
    for (int src = 0; more && src < kSourceCount; ++src)
        for (int row = 0; more && row < InputChannelsOfSource(src); ++row)
            more = ask("Get_Cross_Source_Mix", cmd::Get_Cross_Source_Mix(s, uint8_t(src), uint8_t(row)));
    return more;
}

int StoredSceneReadRequests(const std::array<int, kOutputCount> &bands)
{
    int n = 7 + 4 + kSourceCount;
    for (int b : bands)
        n += (std::clamp(b, 0, kMaxBands) + kEqBlock - 1) / kEqBlock;
    for (int src = 0; src < kSourceCount; ++src)
        n += 2 * InputChannelsOfSource(src);
    return n;
}

} // namespace

void EqualizerManager::SaveWholeConfigToFile()
{
    KX_LOG("EqualizerManager::SaveWholeConfigToFile\n");
    const QString chosen = profileDialogs_.Save(pm_ ? pm_->GetRoot() : nullptr, ProfileKind::Whole);
    if (chosen.isEmpty())
        return;
    const std::string path = QFile::encodeName(chosen).toStdString();
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("SaveWholeSceneThread not started: the amplifier is busy with another transfer\n");
        return;
    }
    // The measurement session goes beside the file only once the file is
    // written: a failed save leaves no session that belongs to no file, or
    // to an older file of that name.
    auto write = [this, path] {
        const bool written = profiles::SaveWholeConfig(path, live_, scenes_, sceneNames_);
        ShowTips(QString::fromLatin1(written ? profiles::kSaveOk : profiles::kCreateError));
        if (written)
            SaveMeasureSidecar(path);
    };
    if (!link_->IsOpen() || !connected_) {
        // Nothing to gather: the scene sets are written as the panel holds them.
        write();
        return;
    }
    (void)ReadWholeConfigFromDevice([this, write](bool complete) {
        if (!complete) {
            KX_LOG("SaveWholeSceneThread: the amplifier went away; nothing written\n");
            ShowTips(QString::fromLatin1(profiles::kCreateError));
            return;
        }
        write();
    });
}

bool EqualizerManager::ReadWholeConfigFromDevice(std::function<void(bool complete)> done)
{
    if (readThread_.running.load() || sceneWorker_.Running()) {
        KX_LOG("SaveWholeSceneThread not started: the amplifier is busy with another transfer\n");
        return false;
    }
    std::array<int, kOutputCount> bands{};
    for (int c = 0; c < kOutputCount; ++c)
        bands[size_t(c)] = readBandCounts_[size_t(c)] = live_.BandCount(c);
    const int perScene = 1 + StoredSceneReadRequests(bands);
    const int total = kSceneCount * perScene + kSceneCount + 1 + 1 + InitialReadRequests(bands);
    const WindowHandle main = mainWnd_;
    const int settleMs = readSettleMs_;
    PostMessage(main, WM_SHOW_LOADING, 0, 0);
    const bool started = StartSceneWork("SaveWholeSceneThread", [this, done, bands, total, main, settleMs] {
        DeviceLink &link = *link_;
        int progress = 0;
        int unanswered = 0;
        const ReadStep step = [&](const char *request, bool answered) {
            if (!answered) {
                KX_LOG("SaveWholeSceneThread: %s got no reply\n", request);
                ++unanswered;
            }
            PostMessage(main, WM_LOADING_PROGRESS, uintptr_t(++progress), total);
            return link.IsOpen();
        };
        auto ask = [&](const char *request, const CommandData &command) {
            return step(request, Request(link, command));
        };
        link.DisableQueue();
        bool more = true;
        for (int n = 1; more && n <= kSceneCount; ++n) {
            more = ask("ReadScene", cmd::ReadScene(uint8_t(n), 255));
            Settle(link, settleMs);
            more = more && ReadStoredScene(link, n, bands, step);
        }
        for (int n = 1; more && n <= kSceneCount; ++n)
            more = ask("Get_Scene_Name", cmd::Get_Scene_Name(uint8_t(n)));
        more = more && ask("ReadScene", cmd::ReadScene(0, 0));
        if (more) {
            // The live state, as after connecting; its progress goes on from here.
            more = PC_UI_Status_Init(progress, total) == 0 && link.IsOpen();
            unanswered += readUnanswered_.load();
        }
        lastTransfer_ = {unanswered, more};
        // Handed over on the GUI thread once every reply posted before is in the sets.
        guiCalls_.Post([this, done, more] {
            if (link_->IsOpen() && connected_)
                link_->EnableQueue();
            TellUnreadValues();
            done(more);
        });
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
    });
    if (!started)
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
    return started;
}

void EqualizerManager::SendLoadedProfileToDevice(ProfileKind kind)
{
    const bool whole = kind == ProfileKind::Whole;
    if (!link_->IsOpen() || !connected_) {
        KX_LOG("EqualizerManager::SendLoadedProfileToDevice: no amplifier connected, the %s stays in the panel\n",
               whole ? "whole configuration" : "scene profile");
        return;
    }
    edits::TransferList list;
    if (whole) {
        edits::SceneNames names{};
        const std::string page = SceneCodePage();
        for (size_t n = 0; n < size_t(kSceneCount); ++n)
            names[n] = profiles::DeviceNameFromSlot(sceneNames_[n], page);
        list = edits::WholeProfileCommands(live_, scenes_, names, Wire());
    } else {
        list = edits::CurrentProfileCommands(live_, Wire());
    }

    const int settleMs = whole ? wholeSettleMs_ : 0;
    const int total = int(list.size());
    const WindowHandle main = mainWnd_;
    PostMessage(main, WM_SHOW_LOADING, 0, 0);
    const char *name = whole ? "SetWholeProfileThread" : "SetCurSceneThread";
    const bool started = StartSceneWork(name, [this, list = std::move(list), whole, settleMs, total, main] {
        KX_LOG(whole ? "EqualizerManager::SetReadWholeProfileToMCU\n" : "EqualizerManager::SetReadCurProfileToMCU\n");
        int unanswered = 0;
        bool complete = SendAll(*link_, list, main, total, unanswered);
        // The controls already show the loaded sets; shown once more after
        // the last command, as the amplifier now holds them.
        guiCalls_.Post([this] { RefreshWindowFromModel(); });
        if (complete && settleMs > 0) {
            // The amplifier stores ten scenes in its flash meanwhile; the
            // busy window counts the wait down second by second.
            const int allSeconds = (settleMs + 999) / 1000;
            const auto start = std::chrono::steady_clock::now();
            int shown = -1;
            while (link_->IsOpen()) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                if (elapsed.count() >= settleMs)
                    break;
                const int left = int((settleMs - elapsed.count() + 999) / 1000);
                if (left != shown) {
                    shown = left;
                    PostMessage(main, WM_LOADING_COUNTDOWN, uintptr_t(left), allSeconds);
                }
                std::this_thread::sleep_until(std::min(start + std::chrono::milliseconds(settleMs),
                                                       std::chrono::steady_clock::now() + std::chrono::milliseconds(5)));
            }
            complete = link_->IsOpen();
        }
        if (!complete)
            KX_LOG("the transfer did not complete; the amplifier may hold part of it\n");
        lastTransfer_ = {unanswered, complete};
        if (!complete || unanswered > 0)
            guiCalls_.Post([this] { ShowTips(QStringLiteral("${transfer_incomplete}")); });
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
    });
    if (!started)
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
}

} // namespace kx
