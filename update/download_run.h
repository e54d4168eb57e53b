#pragma once
// The common tail of both update workers: run the tool, decide from its
// output, and tell the window. Runs on the worker thread and only posts.
#include "platform/core/message_bus.h"
#include "update/tool_runner.h"

#include <QByteArray>

namespace kx {

// True when the output holds the completion marker, anywhere in it.
bool DownloadFinished(const QByteArray &output);

// True when the file-name part of `batchFile`, in capitals, holds "DOWNLOAD.BAT".
bool IsDownloadBatch(const QString &batchFile);

// Posts WM_UPDATE_RESET_PROGRESS, runs the tool, then WM_UPDATE_PROGRESS
// (100) and WM_UPDATE_REPLUG when it finished, WM_UPDATE_FAILED when not.
// The window runs the tick timer from the first message to the last.
// Returns whether the run finished.
bool RunAndReport(WindowHandle window, const ToolRunOptions &options);

} // namespace kx
