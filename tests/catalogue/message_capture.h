#pragma once
// A window stand-in for tests: registers with the message bus and keeps
// every message posted to it.
#include <mutex>
#include <vector>

#include "platform/core/message_bus.h"

namespace kx::test {

class CapturedWindow : public MessageSink {
public:
    CapturedWindow() : handle_(RegisterWindow(this)) {}
    ~CapturedWindow() override { UnregisterWindow(handle_); }

    void Deliver(PostedMessage message) override
    {
        std::lock_guard lock(mutex_);
        messages_.push_back(std::move(message));
    }

    WindowHandle handle() const { return handle_; }

    std::vector<PostedMessage> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(messages_, {});
    }
    size_t Count() const
    {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

private:
    WindowHandle handle_;
    mutable std::mutex mutex_;
    std::vector<PostedMessage> messages_;
};

// The record of a message as its concrete type (null when it is another).
template <typename T>
const T *RecordOf(const PostedMessage &m)
{
    return dynamic_cast<const T *>(m.record.get());
}

} // namespace kx::test
