#include "app/startup_probe.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace kx {
namespace {

std::chrono::steady_clock::time_point g_mainEntered;

// A frame is painted widget by widget in one sweep (the window itself may
// get no paint when its children cover it) and flushed right after. The
// first frame is over when, after the first paint of one of the window's
// widgets, anything else than painting is delivered; it is reported with
// the time its last paint ended (the flush follows at once), from the
// event loop's next turn.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget *window) : QObject(window), window_(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (done_ || inPaint_)
            return false;
        const QEvent::Type type = event->type();
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (type == QEvent::Paint && widget && widget->window() == window_) {
            // Painted here, so that its end is known.
            inPaint_ = true;
            watched->event(event);
            inPaint_ = false;
            Stamp();
            painted_ = true;
            return true;
        }
        if (painted_ && type != QEvent::Paint && type != QEvent::Polish && type != QEvent::PolishRequest &&
            type != QEvent::UpdateRequest && type != QEvent::UpdateLater) {
            done_ = true;
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                Report();
                if (qstrcmp(std::getenv(kStartupProbeEnv), "quit") == 0)
                    QCoreApplication::quit();
                deleteLater();
            });
        }
        return false;
    }

private:
    void Stamp()
    {
        end_ = std::chrono::steady_clock::now();
        clock_gettime(CLOCK_MONOTONIC, &mono_);
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu_);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &gui_);
    }

    void Report() const
    {
        const long long sinceMain =
            std::chrono::duration_cast<std::chrono::microseconds>(end_ - g_mainEntered).count();
        // CPU time too: on a busy machine it tells what an idle one would take.
        auto us = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000; };
        std::fprintf(stderr, "kx-first-paint main_us=%lld mono_ns=%lld cpu_us=%lld gui_cpu_us=%lld\n", sinceMain,
                     static_cast<long long>(mono_.tv_sec) * 1000000000LL + mono_.tv_nsec, us(cpu_), us(gui_));
        std::fflush(stderr);
    }

    QWidget *window_;
    bool painted_ = false, inPaint_ = false, done_ = false;
    std::chrono::steady_clock::time_point end_{};
    timespec mono_{}, cpu_{}, gui_{};
};

} // namespace

void NoteMainEntered()
{
    g_mainEntered = std::chrono::steady_clock::now();
}

void ReportFirstPaint(QWidget *window)
{
    if (!window || !std::getenv(kStartupProbeEnv))
        return;
    new FirstPaintWatch(window);
}

} // namespace kx
