/*
 * The forced-update window and its worker threads. User clicks and posted messages both become
 * calls on ForcedUpdateStages, and each call returns a Step that Apply turns into control changes
 * and, at most, one worker start. Workers hold only the window handle and report back through
 * PostMessage, and each handler that receives a final message joins the worker. The tick timer
 * animates the bar from WM_UPDATE_RESET_PROGRESS until the last download message.
 */
#include "update/force_update_wnd.h"

#include "dialogs/dialog_setup.h"
#include "link/device_link.h"
#include "link/window_messages.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "ui/messages.h"
#include "update/download_run.h"
#include "update/progress_tick.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <chrono>

namespace kx {

CForceUpdateWnd::CForceUpdateWnd(QWidget *owner, DeviceLink &link, QString firmwarePath, QString batchFile,
                                 const UpdateServices &services)
    : WindowImplBase(owner),
      link_(link),
      firmwarePath_(std::move(firmwarePath)),
      batchFile_(std::move(batchFile)),
      services_(services)
{
    UseDialogFlags(*this);
}

CForceUpdateWnd::~CForceUpdateWnd()
{
    // cancel_ reaches the download tool through ToolRunOptions.cancel. The factory worker never
    // reads it, so the join waits for that worker to finish its pause and reset.
    cancel_ = true;  // a tool still running is ended with everything it started
    JoinWorker();
}

int &CForceUpdateWnd::TickCounter()
{
    static int counter = 0;
    return counter;
}

bool CForceUpdateWnd::Prepare()
{
    return CreateDialog(*this, parentWidget(), QStringLiteral("updatefwwnd"));
}

int CForceUpdateWnd::OpenForcedUpdate(QWidget *parent, DeviceLink &link, const QString &firmwarePath,
                                      const QString &batchFile, const UpdateServices &services,
                                      QPointer<CForceUpdateWnd> *shown, bool *reconnected)
{
    // The window lives on this stack frame, so *shown is cleared as soon as the modal run ends and
    // never points past the window's lifetime.
    CForceUpdateWnd window(parent, link, firmwarePath, batchFile, services);
    if (!window.Prepare())
        return 0;
    if (shown)
        *shown = &window;
    const int code = window.ShowModal();
    if (shown)
        *shown = nullptr;
    if (reconnected)
        *reconnected = window.reconnected_;
    // A completed update returns 1 even when the window was closed with another code.
    return window.stages_.Done() ? 1 : code;
}

void CForceUpdateWnd::InitWindow()
{
    CPaintManagerUI &pm = GetPaintManager();
    SetText(pm.FindControl("mcu_file"), firmwarePath_);
    // The layout's second file and bar belong to a flash image this
    // amplifier does not have.
    SetText(pm.FindControl("flash_file"), QString());
    SetValue(pm.FindControl("flash_progress"), 0);
    SetValue(pm.FindControl("mcu_progress"), 0);
}

bool CForceUpdateWnd::FactoryChecked() const
{
    return IsSelected(const_cast<CForceUpdateWnd *>(this)->GetPaintManager().FindControl("check_box_facotry"));
}

void CForceUpdateWnd::ShowProgress(int percent)
{
    CPaintManagerUI &pm = GetPaintManager();
    SetText(pm.FindControl("update_tips"), FormatInts(Tr(QStringLiteral("${update_progress_mcu}")), {percent}));
    SetValue(pm.FindControl("mcu_progress"), percent);
}

void CForceUpdateWnd::Apply(const ForcedUpdateStages::Step &step)
{
    CPaintManagerUI &pm = GetPaintManager();
    if (step.resetProgress)
        SetValue(pm.FindControl("mcu_progress"), 0);
    if (step.tips)
        SetText(pm.FindControl("update_tips"), QString::fromStdString(*step.tips));
    if (step.beginEnabled)
        if (QWidget *w = pm.FindControl("update_btn"))
            w->setEnabled(*step.beginEnabled);
    if (step.leaveEnabled)
        for (const char *name : {"cancel_btn", "closebtn"})
            if (QWidget *w = pm.FindControl(name))
                w->setEnabled(*step.leaveEnabled);
    switch (step.work) {
    case ForcedUpdateStages::Work::StartDownload:
        StartDownloadWorker();
        break;
    case ForcedUpdateStages::Work::StartFactoryReset:
        KX_LOG("CForceUpdateWnd::ResetMcuFactoryDefault\n");
        StartFactoryWorker();
        break;
    case ForcedUpdateStages::Work::None:
        break;
    }
}

void CForceUpdateWnd::JoinWorker()
{
    if (worker_.joinable())
        worker_.join();
}

void CForceUpdateWnd::StartDownloadWorker()
{
    // Assigning a new std::thread over one that is still joinable would call std::terminate, so
    // any earlier worker is joined first.
    JoinWorker();
    cancel_ = false;
    ToolRunOptions options;
    options.batchFile = batchFile_;
    options.workingDir = QFileInfo(batchFile_).absolutePath();
    options.timeoutMs = services_.toolTimeoutMs;
    options.environment = services_.toolEnvironment;
    options.cancel = &cancel_;
    const WindowHandle window = GetHWND();
    // The lambda captures the handle and a copy of the options, not this, so the thread only posts
    // messages. The cancel pointer inside the options still refers to this window's cancel_, which
    // the destructor joins on.
    worker_ = std::thread([window, options] {
        // The batch name is checked on the worker, so a wrong file is reported through
        // WM_LOAD_FW_FAIL like any other load failure.
        if (!IsDownloadBatch(options.batchFile)) {
            KX_LOG("forced update: %s is no download batch file\n", qUtf8Printable(options.batchFile));
            PostMessage(window, WM_LOAD_FW_FAIL, 0, 0);
            return;
        }
        PostMessage(window, WM_UPDATE_STARTED, 0, 0);
        (void)RunAndReport(window, options);
    });
}

void CForceUpdateWnd::StartFactoryWorker()
{
    JoinWorker();
    const WindowHandle window = GetHWND();
    DeviceLink *link = &link_;
    worker_ = std::thread([window, link] {
        KX_LOG("Factory default thread start!\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // WM_DEVICE_REBOOT is posted whether or not the amplifier answered, so the stages always
        // move on.
        if (!link->Factory_Reset())
            KX_LOG("factory reset: no answer\n");
        PostMessage(window, WM_DEVICE_REBOOT, 0, 0);
        KX_LOG("Factory default thread end!\n");
    });
}

void CForceUpdateWnd::ContinueForcedUpdate()
{
    KX_LOG("CForceUpdateWnd::ContinueForcedUpdate\n");
    // reconnected_ is read by OpenForcedUpdate after the modal run, so the caller can still start
    // the amplifier read.
    reconnected_ = true;
    Apply(stages_.Reconnected(FactoryChecked()));
}

void CForceUpdateWnd::Notify(TNotifyUI &msg)
{
    const QString name = ClickedName(msg);
    if (name == QLatin1String("update_btn")) {
        link_.DisableQueue();
        // The link's queue is disabled before the stages begin. Begin is told whether a firmware
        // path is shown, which lets it refuse to start with an empty file name.
        Apply(stages_.Begin(!Text(GetPaintManager().FindControl("mcu_file")).isEmpty()));
    } else if (name == QLatin1String("closebtn") || name == QLatin1String("cancel_btn")) {
        // Close buttons end with code 0. The base Notify is not called, so minimise, maximise and
        // restore buttons do nothing in this window.
        Close(0);
    }
}

bool CForceUpdateWnd::HandleCustomMessage(PostedMessage &msg)
{
    switch (msg.id) {
    case WM_TIMER:
        // Timers other than the tick timer return false and are left to whoever set them.
        if (msg.wParam != uintptr_t(UPDATE_TICK_TIMER))
            return false;
        // ProgressTick takes the bar's current value and the shared counter, so successive ticks
        // advance the animation across all windows of this class.
        ShowProgress(ProgressTick(Value(GetPaintManager().FindControl("mcu_progress")), TickCounter()));
        return true;
    case WM_UPDATE_STARTED:
        Apply(stages_.Started());
        return true;
    case WM_UPDATE_RESET_PROGRESS:
        ShowProgress(0);
        SetTimer(UPDATE_TICK_TIMER, services_.tickMs);
        return true;
    case WM_UPDATE_PROGRESS:
        ShowProgress(static_cast<int>(msg.wParam));
        return true;
    case WM_LOAD_FW_FAIL:
        // The timer is stopped before the join; the worker has already posted its last message, so
        // the join returns once the thread exits.
        KillTimer(UPDATE_TICK_TIMER);
        JoinWorker();
        Apply(stages_.LoadFailed());
        return true;
    case WM_UPDATE_FAILED:
        KillTimer(UPDATE_TICK_TIMER);
        JoinWorker();
        Apply(stages_.Failed(FactoryChecked()));
        return true;
    case WM_UPDATE_REPLUG:
        KillTimer(UPDATE_TICK_TIMER);
        JoinWorker();
        Apply(stages_.Replug(FactoryChecked()));
        return true;
    case WM_DEVICE_REBOOT:
        // The factory reset never starts the tick timer, so there is no timer to kill here.
        JoinWorker();
        Apply(stages_.Rebooted(FactoryChecked()));
        return true;
    default:
        return false;
    }
}

void CForceUpdateWnd::closeEvent(QCloseEvent *e)
{
    // Closing while the tool writes would leave the amplifier half flashed.
    if (stages_.Busy()) {
        KX_LOG("forced update: the window stays open while the update runs\n");
        e->ignore();
        return;
    }
    WindowImplBase::closeEvent(e);
}

} // namespace kx
