/*
 * After the window is told to reset its progress, the download tool runs and its captured output
 * decides the outcome. A run counts as finished only when the output contains the completion
 * marker; the exit code is logged but not used. Every result reaches the window through
 * PostMessage.
 */
#include "update/download_run.h"

#include "platform/log/diag_log.h"
#include "update/download_marker.h"
#include "update/update_messages.h"

#include <QFileInfo>

namespace kx {

bool DownloadFinished(const QByteArray &output)
{
    return output.contains(kDownloadCompleteMarker);
}

bool IsDownloadBatch(const QString &batchFile)
{
    // "C:/pkg/download.bat" gives "DOWNLOAD.BAT" and matches; because the check is a substring
    // match, "mydownload.bat.txt" matches too.
    return QFileInfo(batchFile).fileName().toUpper().contains(QLatin1String("DOWNLOAD.BAT"));
}

bool RunAndReport(WindowHandle window, const ToolRunOptions &options)
{
    PostMessage(window, WM_UPDATE_RESET_PROGRESS, 0, 0);
    const ToolRun run = RunDownloadTool(options);
    KX_LOG("Download finished.\n");
    if (diaglog::IsOn()) {
        // The tool's own words, for field support.
        diaglog::Line line;
        // Only the last 1024 bytes of the output are logged, which bounds the line size for long
        // runs.
        line.Add("download tool output (%lld bytes, exit %d):\n%s\n", static_cast<long long>(run.output.size()),
                 run.exitCode, run.output.right(1024).constData());
        line.Write();
    }
    const bool finished = DownloadFinished(run.output);
    // The bar is set to 100 before the replug message, so a finished run always shows a full bar.
    if (finished)
        PostMessage(window, WM_UPDATE_PROGRESS, 100, 0);
    PostMessage(window, finished ? WM_UPDATE_REPLUG : WM_UPDATE_FAILED, 0, 0);
    return finished;
}

} // namespace kx
