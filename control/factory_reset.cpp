// The factory reset of the amplifier: asked, then sent on a worker thread of
// its own while the busy window shows, since the amplifier takes its time to
// answer. The worker holds only the link and the window to post to.
#include "control/equalizer_manager.h"

#include "link/window_messages.h"
#include "platform/log/diag_log.h"

namespace kx {

void EqualizerManager::ResetMcuFactoryDefault()
{
    KX_LOG("%s\n", "EqualizerManager::ResetMcuFactoryDefault");
    if (Ask("${factory_default_tips}") != 1)
        return;
    if (factoryThread_.running.load()) {
        KX_LOG("factory reset already on its way\n");
        return;
    }
    factoryThread_.Join();  // an earlier one has ended; let it go
    PostMessage(mainWnd_, WM_SHOW_LOADING, 0, 0);
    DeviceLink *link = link_.get();
    const WindowHandle window = mainWnd_;
    std::atomic<bool> *running = &factoryThread_.running;
    factoryThread_.link = link;
    running->store(true);
    factoryThread_.thread = std::thread([link, window, running] {
        KX_LOG("Factory default thread start!\n");
        if (!link->Factory_Reset())
            KX_LOG("Factory default: the amplifier did not answer\n");
        PostMessage(window, WM_DEVICE_REBOOT, 0, 0);
        KX_LOG("Factory default thread end!\n");
        running->store(false);
    });
}

} // namespace kx
