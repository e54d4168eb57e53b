/*
 * Drives the manual update window. The user picks an archive, and StartUpdate disables the
 * controls and starts a worker thread. That thread prepares the package in a fresh workspace and
 * runs the download tool. The worker's posted messages come back through HandleCustomMessage,
 * which moves the progress bar and its timer, shows the outcome and calls RunEnded. RunEnded joins
 * the worker, re-enables the controls, drops the workspace and carries out a close held while
 * busy. The destructor sets the cancel flag before joining, so a tool still running is told to
 * stop first.
 */
#include "update/update_fw_wnd.h"

#include "dialogs/dialog_setup.h"
#include "link/device_link.h"
#include "platform/log/diag_log.h"
#include "ui/control_ops.h"
#include "ui/language_manager.h"
#include "ui/messages.h"
#include "update/download_run.h"
#include "update/package.h"
#include "update/progress_tick.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFocusEvent>
#include <QLineEdit>

namespace kx {

namespace {

// Remembers why the edit got the focus: only the user's own move into an
// empty field opens the chooser, not the focus coming back when it closes.
class FocusReasonWatch : public QObject {
public:
    FocusReasonWatch(QObject *parent, int &reason) : QObject(parent), reason_(reason) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::FocusIn)
            reason_ = static_cast<QFocusEvent *>(e)->reason();
        // Returning false lets the focus event go on as usual; the filter only records its reason.
        return false;
    }

private:
    int &reason_;
};

QString StandardChooser(QWidget *owner)
{
    // The expected name is both the label and the pattern, so only files of exactly that name are
    // offered.
    const QString filter = QStringLiteral("%1 (%1)").arg(QLatin1String(kUserFirmwareFileName));
    return QFileDialog::getOpenFileName(owner, QString(), QDir::currentPath(), filter);
}

} // namespace

CUpdateFwWnd::CUpdateFwWnd(QWidget *owner, DeviceLink &link, const UpdateServices &services, QString initialFile)
    : WindowImplBase(owner), link_(link), services_(services), chosenFile_(std::move(initialFile))
{
    UseDialogFlags(*this);
    // Filled here, so ChooseFile can call the chooser without a check.
    if (!services_.chooseFile)
        services_.chooseFile = StandardChooser;
}

CUpdateFwWnd::~CUpdateFwWnd()
{
    cancel_ = true;
    if (worker_.joinable())
        worker_.join();
}

int &CUpdateFwWnd::TickCounter()
{
    // A function-local static: one counter, set up once and shared by every window of this class.
    static int counter = 0;
    return counter;
}

bool CUpdateFwWnd::Prepare()
{
    return CreateDialog(*this, parentWidget(), QStringLiteral("updatefwwnd"));
}

int CUpdateFwWnd::OpenManualUpdate(QWidget *parent, DeviceLink &link, const UpdateServices &services,
                                   const QString &initialFile, QPointer<CUpdateFwWnd> *shown)
{
    // The window lives on the stack. `shown` is cleared before the window is destroyed, so it
    // never points at a dead window.
    CUpdateFwWnd window(parent, link, services, initialFile);
    // A failed Prepare returns 0, the same code as a close by button.
    if (!window.Prepare())
        return 0;
    if (shown)
        *shown = &window;
    const int code = window.ShowModal();
    if (shown)
        *shown = nullptr;
    return code;
}

void CUpdateFwWnd::InitWindow()
{
    CPaintManagerUI &pm = GetPaintManager();
    SetText(pm.FindControl("file_path_edt"), chosenFile_);
    SetValue(pm.FindControl("progress"), 0);
    if (QWidget *edit = pm.FindControl("file_path_edt"))
        edit->installEventFilter(new FocusReasonWatch(this, lastFocusReason_));
}

void CUpdateFwWnd::ChooseFile()
{
    const QString path = services_.chooseFile(this);
    if (path.isEmpty())
        return;
    KX_LOG("Upg_GetOpenFileName %s ok\n", qUtf8Printable(path));
    chosenFile_ = path;
    QWidget *edit = GetPaintManager().FindControl("file_path_edt");
    SetText(edit, path);
    if (edit) {
        // OtherFocusReason counts as the user's in Notify, but the edit is no longer empty, so the
        // chooser does not open again.
        edit->setFocus(Qt::OtherFocusReason);
        SetSel(edit, 0, -1);
    }
}

void CUpdateFwWnd::SetBusy(bool busy)
{
    busy_ = busy;
    for (const char *name : {"closebtn", "cancel_btn", "file_btn", "update_btn", "file_path_edt"})
        if (QWidget *w = GetPaintManager().FindControl(name))
            w->setEnabled(!busy);
}

void CUpdateFwWnd::ShowProgress(int percent)
{
    CPaintManagerUI &pm = GetPaintManager();
    SetText(pm.FindControl("update_tips"), QStringLiteral("%1%").arg(percent));
    SetValue(pm.FindControl("progress"), percent);
}

void CUpdateFwWnd::StartUpdate()
{
    link_.DisableQueue();
    SetText(GetPaintManager().FindControl("update_tips"), QStringLiteral("${loading_fw}"));
    SetBusy(true);
    // A joinable std::thread must be joined before worker_ is assigned again; assigning over it
    // would call std::terminate.
    if (worker_.joinable())
        worker_.join();
    std::string error;
    // A failed workspace is not reported here. The worker sees an empty path and posts
    // WM_LOAD_FW_FAIL, so every outcome arrives as a message.
    workspace_ = UpdateWorkspace::Create(&error);
    cancel_ = false;
    const WindowHandle window = GetHWND();
    const std::string workspace = workspace_ ? workspace_->Path() : std::string();
    const std::string archive = chosenFile_.toStdString();
    const UpdateServices services = services_;
    // The thread works on copies taken before it starts; `this` is captured for cancel_.
    worker_ = std::thread([this, window, workspace, archive, services] {
        if (workspace.empty()) {
            PostMessage(window, WM_LOAD_FW_FAIL, 0, 0);
            return;
        }
        const PackageResult package = PreparePackage(services.resources, workspace, archive, services.password);
        if (package.code != PackageCode::Ready) {
            KX_LOG("manual update: package not ready, code %d\n", static_cast<int>(package.code));
            PostMessage(window, WM_LOAD_FW_FAIL, 0, 0);
            return;
        }
        ToolRunOptions options;
        options.batchFile = QString::fromStdString(package.batchFile);
        options.workingDir = QString::fromStdString(package.folder);
        options.timeoutMs = services.toolTimeoutMs;
        options.environment = services.toolEnvironment;
        // The destructor's cancel reaches the running tool through this pointer.
        options.cancel = &cancel_;
        (void)RunAndReport(window, options);
    });
}

void CUpdateFwWnd::RunEnded()
{
    if (worker_.joinable())
        worker_.join();
    SetBusy(false);
    workspace_.reset();  // the package folder and the copies go with it
    // A close asked for by CloseForNewConnection happens only now, after the outcome is shown and
    // the worker joined, with code 1.
    if (closeHeld_) {
        closeHeld_ = false;
        Close(1);
    }
}

void CUpdateFwWnd::CloseForNewConnection()
{
    if (busy_) {
        closeHeld_ = true;
        return;
    }
    Close(1);
}

void CUpdateFwWnd::Notify(TNotifyUI &msg)
{
    if (msg.sType == QLatin1String(DUI_MSGTYPE_SETFOCUS) && msg.pSender &&
        msg.pSender->objectName() == QLatin1String("file_path_edt")) {
        // Focus coming back as a dialog or popup closes must not reopen the chooser; any other
        // reason, such as a click or tab, counts as the user's.
        const bool byUser = lastFocusReason_ != Qt::ActiveWindowFocusReason && lastFocusReason_ != Qt::PopupFocusReason;
        if (byUser && !busy_ && Text(msg.pSender).isEmpty())
            ChooseFile();
        return;
    }
    const QString name = ClickedName(msg);
    if (name == QLatin1String("file_btn"))
        ChooseFile();
    else if (name == QLatin1String("update_btn"))
        StartUpdate();
    else if (name == QLatin1String("closebtn") || name == QLatin1String("cancel_btn"))
        Close(0);
}

bool CUpdateFwWnd::HandleCustomMessage(PostedMessage &msg)
{
    switch (msg.id) {
    case WM_TIMER:
        // Other timers go on to the base class.
        if (msg.wParam != uintptr_t(UPDATE_TICK_TIMER))
            return false;
        ShowProgress(ProgressTick(Value(GetPaintManager().FindControl("progress")), TickCounter()));
        return true;
    case WM_UPDATE_RESET_PROGRESS:
        ShowProgress(0);
        // Starts the tick timer; only the three ending messages below stop it.
        SetTimer(UPDATE_TICK_TIMER, services_.tickMs);
        return true;
    case WM_UPDATE_PROGRESS:
        ShowProgress(static_cast<int>(msg.wParam));
        return true;
    case WM_UPDATE_FAILED:
    case WM_LOAD_FW_FAIL:
    case WM_UPDATE_REPLUG: {
        KillTimer(UPDATE_TICK_TIMER);
        // Each of the three endings stops the timer, shows its tip and calls RunEnded.
        const char *tips = msg.id == WM_UPDATE_FAILED ? "${update_fail}"
                           : msg.id == WM_LOAD_FW_FAIL ? "${load_fw_fail}"
                                                      : "${please_plug_out_and_in}";
        SetText(GetPaintManager().FindControl("update_tips"), QString::fromLatin1(tips));
        RunEnded();
        return true;
    }
    default:
        return false;
    }
}

void CUpdateFwWnd::closeEvent(QCloseEvent *e)
{
    // While a run is under way, every close is refused. CloseForNewConnection holds its close
    // instead, and RunEnded clears busy_ before carrying it out.
    if (busy_) {
        KX_LOG("manual update: the window stays open while the update runs\n");
        e->ignore();
        return;
    }
    WindowImplBase::closeEvent(e);
}

} // namespace kx
