#pragma once
// A receiver of posted window messages without a window: what the main
// window and the scene dialog are to the controller and the device link
// when the program runs without them. Messages are handled on the thread
// that owns the object, in the order they were posted.
#include "platform/core/message_bus.h"

#include <QObject>
#include <functional>

namespace kx::cli {

class HeadlessWindow : public QObject, public MessageSink {
public:
    using Handler = std::function<void(PostedMessage &message)>;
    explicit HeadlessWindow(Handler handler);
    ~HeadlessWindow() override;
    HeadlessWindow(const HeadlessWindow &) = delete;
    HeadlessWindow &operator=(const HeadlessWindow &) = delete;

    WindowHandle Handle() const { return handle_; }
    void Deliver(PostedMessage message) override;

private:
    Handler handler_;
    WindowHandle handle_ = kNoWindow;
};

} // namespace kx::cli
