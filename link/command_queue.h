#pragma once
// Edits waiting for the link's worker. Several threads queue (the GUI thread
// and background workers), one worker takes them in order.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/core/message_bus.h"

namespace kx {

struct CommandRecord {
    uint8_t type = 0;
    uint8_t subcmd = 0;
    uint8_t optype = 0;
    std::vector<uint8_t> payload;  // owned by the record; length is payload.size()
};

// A queued edit that did not reach the amplifier, on its way to the window
// that tells the user.
struct UnsentEdit : MessageRecord {
    explicit UnsentEdit(CommandRecord edit) : command(std::move(edit)) {}
    CommandRecord command;
};

class CommandQueue {
public:
    void Push(CommandRecord record);
    // Waits up to `wait` for a record; empty when none arrived.
    std::optional<CommandRecord> PopFor(std::chrono::milliseconds wait);
    // Takes everything still queued, oldest first.
    std::vector<CommandRecord> TakeAll();
    size_t Size() const;
    // Wakes a worker waiting in PopFor (used when it should stop).
    void WakeAll();

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<CommandRecord> records_;
};

} // namespace kx
