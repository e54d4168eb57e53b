#include "platform/core/message_bus.h"

#include <mutex>
#include <unordered_map>

namespace kx {
namespace {

struct Registry {
    std::mutex lock;
    std::unordered_map<WindowHandle, MessageSink *> sinks;
    WindowHandle next = 1;
};

Registry &registry()
{
    static Registry r;
    return r;
}

} // namespace

WindowHandle RegisterWindow(MessageSink *sink)
{
    auto &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    const WindowHandle handle = r.next++;
    r.sinks.emplace(handle, sink);
    return handle;
}

void UnregisterWindow(WindowHandle window)
{
    auto &r = registry();
    std::lock_guard<std::mutex> guard(r.lock);
    r.sinks.erase(window);
}

bool PostMessage(WindowHandle window, uint32_t id, uintptr_t wParam, intptr_t lParam,
                 std::unique_ptr<MessageRecord> record)
{
    auto &r = registry();
    // Delivery happens under the lock so a window cannot unregister (and be
    // destroyed) while a post to it is half way.
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.sinks.find(window);
    if (it == r.sinks.end())
        return false;
    it->second->Deliver(PostedMessage{id, wParam, lParam, std::move(record)});
    return true;
}

} // namespace kx
