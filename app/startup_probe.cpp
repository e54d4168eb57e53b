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

// A frame is painted widget by widget (the window itself may get no paint
// when its children cover it) and flushed before the event loop runs again:
// a call posted at the first paint of any of the window's widgets runs once
// the whole first frame is out.
class FirstPaintWatch final : public QObject {
public:
    explicit FirstPaintWatch(QWidget *window) : QObject(window), window_(window)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Paint || seen_)
            return false;
        const auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == window_) {
            seen_ = true;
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
    static void Report()
    {
        const auto now = std::chrono::steady_clock::now();
        timespec mono{};
        clock_gettime(CLOCK_MONOTONIC, &mono);
        const long long sinceMain =
            std::chrono::duration_cast<std::chrono::microseconds>(now - g_mainEntered).count();
        // CPU time too: on a busy machine it tells what an idle one would take.
        timespec cpu{}, gui{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &gui);
        auto us = [](const timespec &t) { return static_cast<long long>(t.tv_sec) * 1000000LL + t.tv_nsec / 1000; };
        std::fprintf(stderr, "kx-first-paint main_us=%lld mono_ns=%lld cpu_us=%lld gui_cpu_us=%lld\n", sinceMain,
                     static_cast<long long>(mono.tv_sec) * 1000000000LL + mono.tv_nsec, us(cpu), us(gui));
        std::fflush(stderr);
    }

    QWidget *window_;
    bool seen_ = false;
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
