/*
 * Runs the package's batch file through /bin/sh in a process group of its own and polls it in 50
 * ms slices. It collects the merged output until the tool ends, the caller cancels, or the
 * time-out passes. After every run the whole group is killed, so no child outlives it. Each piece
 * of output goes both into the result and to the optional callback.
 */
#include "update/tool_runner.h"

#include "platform/log/diag_log.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace kx {

namespace {

constexpr int kSliceMs = 50;

void KillGroup(qint64 pid)
{
    // With a pid of 0, kill(-0) would signal the caller's own group, hence the guard.
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
}

} // namespace

ToolRun RunDownloadTool(const ToolRunOptions &options)
{
    ToolRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(options.workingDir);
    if (!options.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : options.environment) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            // Entries without '=' or with an empty name are skipped; "A=B=C" sets A to "B=C".
            if (eq > 0)
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
    }
    // Its own group: the time-out ends the shell and all it started.
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start(QStringLiteral("/bin/sh"), {options.batchFile}, QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        KX_LOG("download tool %s not started: %s\n", qUtf8Printable(options.batchFile),
               qUtf8Printable(process.errorString()));
        return run;
    }
    run.started = true;
    const qint64 pid = process.processId();

    auto take = [&] {
        const QByteArray piece = process.readAll();
        if (piece.isEmpty())
            return;
        run.output += piece;
        if (options.onOutput)
            options.onOutput(piece);
    };
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // A finished process leaves the loop before take(); the take() after the loop collects the
        // rest.
        if (process.waitForFinished(kSliceMs))
            break;
        take();
        if (process.state() == QProcess::NotRunning)
            break;
        if (options.cancel && options.cancel->load()) {
            run.cancelled = true;
            break;
        }
        // A timeoutMs of 0 ends the run as timed out after the first slice in which the tool does
        // not finish.
        if (clock.elapsed() >= options.timeoutMs) {
            run.timedOut = true;
            break;
        }
    }
    if (run.timedOut || run.cancelled) {
        KX_LOG("download tool %s after %lld ms: ending its process group\n",
               run.timedOut ? "timed out" : "cancelled", static_cast<long long>(clock.elapsed()));
        KillGroup(pid);
        if (!process.waitForFinished(5000))
            KX_LOG("download tool did not end: %s\n", qUtf8Printable(process.errorString()));
    } else {
        // Anything the tool left running in its group goes with it.
        KillGroup(pid);
        // A crash leaves exitCode at -1.
        if (process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        else
            KX_LOG("download tool crashed: %s\n", qUtf8Printable(process.errorString()));
    }
    take();
    return run;
}

} // namespace kx
