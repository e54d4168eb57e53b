/*
 * Times one cold start of the panel in its own process. A private config, data and runtime tree
 * under `home` is created and the XDG variables point at it; KX_STARTUP_PROBE is set to quit, and
 * the program is launched with --demo. The child is waited for until it exits, and the one
 * first-paint line it writes to standard error is parsed into a StartupSample. sinceExecMs
 * subtracts this process's CLOCK_MONOTONIC start stamp, taken by MonotonicNs, from the child's
 * mono_ns, so both stamps must come from that clock.
 */
#include "bench/latency/startup_run.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <ctime>

namespace kx::bench {
namespace {

int64_t MonotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Whole seconds are scaled to nanoseconds and added to the remainder; e.g. 3 s and 250 ns give
    // 3000000250.
    return int64_t(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

} // namespace

std::optional<StartupSample> StartPanelOnce(const QString &program, const QString &home, QString &error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Settings, the demo amplifier's state and the single-instance lock of
    // this run only: a panel the user has open is neither seen nor touched.
    for (const char *dir : {"config", "data", "runtime"})
        QDir().mkpath(QDir(home).filePath(QString::fromLatin1(dir)));
    // The runtime folder is made owner-only, the permissions XDG_RUNTIME_DIR is expected to have;
    // Qt warns about a runtime directory with other permissions.
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("runtime")));
    // With the probe set to quit, the run waits for the process to end and only then reads what it
    // reported.
    env.insert(QStringLiteral("KX_STARTUP_PROBE"), QStringLiteral("quit"));

    QProcess panel;
    panel.setProcessEnvironment(env);
    panel.setWorkingDirectory(home);
    panel.setProcessChannelMode(QProcess::SeparateChannels);
    // The stamp is taken just before start, so sinceExecMs also counts process creation and
    // loading.
    const int64_t started = MonotonicNs();
    panel.start(program, {QStringLiteral("--demo")});
    if (!panel.waitForStarted(5000)) {
        error = panel.errorString();
        return std::nullopt;
    }
    // The 20 s limit covers the whole run; on timeout the child is killed and reaped, so no panel
    // stays behind holding the lock under `home`.
    if (!panel.waitForFinished(20000)) {
        panel.kill();
        panel.waitForFinished(2000);
        error = QStringLiteral("no first paint within 20 s");
        return std::nullopt;
    }
    // Only standard error is searched; with separate channels, standard output cannot interleave
    // with the probe line.
    const QString out = QString::fromLocal8Bit(panel.readAllStandardError());
    static const QRegularExpression line(QStringLiteral("kx-first-paint main_us=(\\d+) mono_ns=(\\d+) cpu_us=(\\d+) gui_cpu_us=(\\d+)"));
    const QRegularExpressionMatch m = line.match(out);
    if (!m.hasMatch()) {
        // The exit code and the last 400 characters of standard error go into the error text.
        error = QStringLiteral("the panel reported no first paint (exit %1): %2").arg(panel.exitCode()).arg(out.right(400));
        return std::nullopt;
    }
    StartupSample sample;
    // main_us=1500 gives 1.5 ms; mono_ns 2000000000 with started at 1990000000 gives 10 ms.
    sample.sinceMainMs = m.captured(1).toDouble() / 1000.0;
    sample.sinceExecMs = double(m.captured(2).toLongLong() - started) / 1e6;
    sample.cpuMs = m.captured(3).toDouble() / 1000.0;
    sample.guiCpuMs = m.captured(4).toDouble() / 1000.0;
    return sample;
}

} // namespace kx::bench
