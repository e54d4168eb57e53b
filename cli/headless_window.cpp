#include "cli/headless_window.h"

#include <memory>

namespace kx::cli {

HeadlessWindow::HeadlessWindow(Handler handler) : handler_(std::move(handler)), handle_(RegisterWindow(this)) {}

HeadlessWindow::~HeadlessWindow() { UnregisterWindow(handle_); }

void HeadlessWindow::Deliver(PostedMessage message)
{
    // A queued call must be copyable; the message (and its record) is not.
    auto shared = std::make_shared<PostedMessage>(std::move(message));
    QMetaObject::invokeMethod(this, [this, shared] { handler_(*shared); }, Qt::QueuedConnection);
}

} // namespace kx::cli
