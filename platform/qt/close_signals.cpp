/*
 * Turns SIGINT and SIGTERM into a call of `onSignal` from the Qt event loop by having the signal
 * handler write one byte to a pipe. A socket notifier watches the pipe's read end and runs the
 * callback. Only the first successful call installs anything; the pipe and handlers then stay for
 * the life of the process.
 */
#include "platform/qt/close_signals.h"

#include "platform/log/diag_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx {

namespace {
// Read end [0] is watched by the notifier and write end [1] is written by the handler; -1 in [0]
// means nothing is installed yet.
int g_pipe[2] = {-1, -1};

void OnSignal(int)
{
    // write() can change errno, and the interrupted code may be in the middle of reading it.
    const int saved = errno;
    const char byte = 1;
    // The write end is non-blocking, so a full pipe makes this fail rather than hang inside the
    // handler; a full pipe already holds a pending wakeup.
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}
} // namespace

bool InstallCloseSignals(std::function<void()> onSignal)
{
    // A later call returns true without using its new callback.
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        KX_LOG("close signals: pipe failed: %s\n", std::strerror(errno));
        return false;
    }
    auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [onSignal = std::move(onSignal)] {
        char buf[16];
        // Drains every byte before calling back, so signals that arrive together give one
        // `onSignal` call; the non-blocking read ends the loop once the pipe is empty.
        while (::read(g_pipe[0], buf, sizeof buf) > 0) {
        }
        onSignal();
    });
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    // Calls interrupted by the signal are restarted instead of failing with EINTR.
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
    return true;
}

} // namespace kx
