#pragma once
// Window messages posted between threads.
//
// A window registers a sink and gets a handle; any thread may post to that
// handle. The sink queues the message for the window's own (GUI) thread.
// A message carries a scalar (wParam, lParam) and optionally a record that
// it owns: whoever finally receives the message owns the record, and a
// message posted to a window that is gone is dropped together with its record.
#include <cstdint>
#include <memory>

namespace kx {

// Base of every record that travels with a message.
struct MessageRecord {
    virtual ~MessageRecord() = default;
};

// A record holding one plain value (a heap scalar, mask, byte pair ...).
template <typename T>
struct ValueRecord : MessageRecord {
    explicit ValueRecord(T v = T{}) : value(v) {}
    T value;
};

struct PostedMessage {
    uint32_t id = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::unique_ptr<MessageRecord> record;
};

using WindowHandle = uint64_t;  // 0 is no window
inline constexpr WindowHandle kNoWindow = 0;

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Called on the posting thread; must only queue the message.
    virtual void Deliver(PostedMessage message) = 0;
};

// Registers a sink; the handle stays valid until UnregisterWindow.
WindowHandle RegisterWindow(MessageSink *sink);
// After this returns no Deliver call on the sink is running or will start.
void UnregisterWindow(WindowHandle window);

// Returns false (dropping the record) when the window is not registered.
bool PostMessage(WindowHandle window, uint32_t id, uintptr_t wParam, intptr_t lParam,
                 std::unique_ptr<MessageRecord> record = nullptr);

} // namespace kx
