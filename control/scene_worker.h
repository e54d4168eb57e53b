#pragma once
// The thread of one scene operation or transfer at a time. Like the
// connection's read thread it is joined, never detached: the controller
// that owns it closes the link first, so an exchange in progress ends at
// once and the thread finishes quickly.
#include <atomic>
#include <functional>
#include <thread>

#include <QObject>

#include "platform/core/message_bus.h"

namespace kx {

class DeviceLink;

// Runs functions on the GUI thread for worker threads, in the order they
// were posted among the windows' own messages. Calls posted after it is
// gone are dropped, so a worker may outlive it safely.
class GuiCalls : public QObject, public MessageSink {
public:
    GuiCalls();
    ~GuiCalls() override;
    // Any thread.
    void Post(std::function<void()> call) const;
    void Deliver(PostedMessage message) override;

private:
    WindowHandle handle_ = kNoWindow;
};

class SceneWorker {
public:
    explicit SceneWorker(DeviceLink &link) : link_(link) {}
    ~SceneWorker();
    SceneWorker(const SceneWorker &) = delete;
    SceneWorker &operator=(const SceneWorker &) = delete;

    // Runs `job` on a new thread once the last one is over; false (and
    // nothing started) while one is still running.
    [[nodiscard]] bool Start(std::function<void()> job);
    bool Running() const { return running_.load(); }
    void Join();

private:
    DeviceLink &link_;
    std::thread thread_;
    std::atomic<bool> running_{false};
};

} // namespace kx
