/*
 * Runs the Qt event loop from inside a test until a condition holds or a time limit passes.
 * WaitFor polls the condition and pumps events and deferred deletions between polls.
 * DrainPostedEvents posts its own marker event and waits through WaitFor until the marker is
 * delivered, so any event queued ahead of it has already run.
 */
#include "tests/support/wait.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace kx::test {
namespace {

// Notes the arrival of its own marker event.
class Marker final : public QObject {
public:
    static QEvent::Type Type()
    {
        // Registered once, on the first call, so every Marker shares one event type that Qt hands
        // to no other registration.
        static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
        return type;
    }
    bool arrived = false;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() != Type())
            return QObject::event(e);
        arrived = true;
        return true;
    }
};

} // namespace

bool WaitFor(const std::function<bool()> &done, std::string_view what, std::chrono::milliseconds limit,
             std::source_location where)
{
    // The deadline is checked only between rounds, so a slow done() or event handler can run past
    // the limit.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line()))
                << "timed out after " << limit.count() << " ms waiting for " << what;
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects closed with deleteLater go now, as they would in the loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool DrainPostedEvents(std::source_location where)
{
    Marker marker;
    // The marker joins the back of the queue, so its arrival means the events posted before it
    // have been handled.
    QCoreApplication::postEvent(&marker, new QEvent(Marker::Type()));
    return WaitFor([&] { return marker.arrived; }, "the events posted before it", kWaitLimit, where);
}

} // namespace kx::test
