#pragma once
// Runs the package's download tool and collects everything it prints.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

namespace kx {

struct ToolRunOptions {
    QString batchFile;     // run as "/bin/sh <batchFile>", never through a command string
    QString workingDir;    // the package folder
    int timeoutMs = 0;
    QStringList environment;  // "NAME=value" added to the panel's own
    const std::atomic<bool> *cancel = nullptr;  // set: end the run now
    // Each piece of output as it arrives (on the running thread).
    std::function<void(const QByteArray &)> onOutput;
};

struct ToolRun {
    QByteArray output;   // standard output and error, in the order written
    bool started = false;
    bool timedOut = false;
    bool cancelled = false;
    int exitCode = -1;   // -1 unless it exited by itself
};

// Runs the tool in a process group of its own, reads its output while it
// runs, and at the time-out (or on cancel) ends the whole group, so nothing
// it started is left behind. Blocks the calling thread, which needs no event
// loop. Failures are logged with QProcess's own text.
ToolRun RunDownloadTool(const ToolRunOptions &options);

} // namespace kx
