/*
 * Worker threads hand functions to the GUI thread through GuiCalls, which posts each one to its
 * own registered window and, on delivery, queues it on the Qt event loop. SceneWorker runs one job
 * at a time on a joined thread, and the thread clears running_ itself when the job returns.
 */
#include "control/scene_worker.h"

#include "link/device_link.h"

namespace kx {
namespace {
struct CallRecord : MessageRecord {
    std::function<void()> call;
};
} // namespace

GuiCalls::GuiCalls() : handle_(RegisterWindow(this)) {}

GuiCalls::~GuiCalls() { UnregisterWindow(handle_); }

void GuiCalls::Post(std::function<void()> call) const
{
    auto record = std::make_unique<CallRecord>();
    record->call = std::move(call);
    (void)PostMessage(handle_, 0, 0, 0, std::move(record));
}

void GuiCalls::Deliver(PostedMessage message)
{
    auto *record = dynamic_cast<CallRecord *>(message.record.get());
    if (!record)
        return;
    QMetaObject::invokeMethod(this, [call = std::move(record->call)] { call(); }, Qt::QueuedConnection);
}

SceneWorker::~SceneWorker()
{
    if (thread_.joinable() && running_.load())
        link_.CloseHIDDevice(false);
    Join();
}

void SceneWorker::Join()
{
    if (thread_.joinable())
        thread_.join();
}

bool SceneWorker::Start(std::function<void()> job)
{
    if (running_.load())
        return false;
    // A finished thread must be joined before thread_ is assigned again, because assigning over a
    // joinable std::thread calls std::terminate.
    Join();
    running_.store(true);
    thread_ = std::thread([this, job = std::move(job)] {
        job();
        running_.store(false);
    });
    return true;
}

} // namespace kx
