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
#include "platform/log/diag_log.h"

#include <chrono>

namespace kx {
using profiles::ProfileKind;

namespace {

// Sends every command at once, in order, each waiting for its reply;
// progress after each. A command that gets no reply is logged and the
// transfer goes on; a closed link ends it. True when all went out.
bool SendAll(DeviceLink &link, const edits::TransferList &list, WindowHandle progressTo, int totalSteps)
{
    int done = 0;
    for (const edits::TransferCommand &t : list) {
        if (!link.IsOpen()) {
            KX_LOG("transfer ended after %d of %zu commands: the amplifier is gone\n", done, list.size());
            return false;
        }
        if (!SendCommand(link, t.command, true))
            KX_LOG("%s got no reply\n", t.command.name);
        ++done;
        PostMessage(progressTo, WM_LOADING_PROGRESS, uintptr_t(done), totalSteps);
    }
    return true;
}

} // namespace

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
    const int settleSteps = settleMs / 1000;  // the wait counts in seconds
    const int total = int(list.size()) + settleSteps;
    const WindowHandle main = mainWnd_;
    PostMessage(main, WM_SHOW_LOADING, 0, 0);
    const char *name = whole ? "SetWholeProfileThread" : "SetCurSceneThread";
    const bool started = StartSceneWork(name, [this, list = std::move(list), whole, settleMs, settleSteps, total, main] {
        KX_LOG(whole ? "EqualizerManager::SetReadWholeProfileToMCU\n" : "EqualizerManager::SetReadCurProfileToMCU\n");
        bool complete = SendAll(*link_, list, main, total);
        // The controls already show the loaded sets; shown once more after
        // the last command, as the amplifier now holds them.
        guiCalls_.Post([this] { RefreshWindowFromModel(); });
        if (complete && settleMs > 0) {
            // The amplifier stores ten scenes in its flash meanwhile; the
            // busy window counts the wait down second by second.
            const auto start = std::chrono::steady_clock::now();
            int shown = 0;
            while (link_->IsOpen()) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                if (elapsed.count() >= settleMs)
                    break;
                const int seconds = int(elapsed.count() / 1000);
                if (seconds > shown) {
                    shown = seconds;
                    PostMessage(main, WM_LOADING_PROGRESS, uintptr_t(total - settleSteps + seconds), total);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            complete = link_->IsOpen();
        }
        if (!complete)
            KX_LOG("the transfer did not complete; the amplifier may hold part of it\n");
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
    });
    if (!started)
        PostMessage(main, WM_HIDE_LOADING, 0, 0);
}

} // namespace kx
