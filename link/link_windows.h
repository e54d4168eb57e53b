#pragma once
// The windows that decoded replies are posted to. Set on the GUI thread,
// read by whichever thread decodes a reply, hence atomic.
#include "platform/core/message_bus.h"

#include <atomic>

namespace kx {

struct LinkWindows {
    std::atomic<WindowHandle> main{kNoWindow};   // device values, handshake refusal
    std::atomic<WindowHandle> scene{kNoWindow};  // scene acknowledgements (set by the scene dialog)
    std::atomic<WindowHandle> memory{kNoWindow}; // DSP memory words
};

} // namespace kx
