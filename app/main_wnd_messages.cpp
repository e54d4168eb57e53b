// The main window's posted messages: replies and worker events of the
// device link, menu clicks, plug notices, the main-volume poll, the busy
// window and the display change.
#include "app/main_wnd.h"

#include "dialogs/loading_wnd.h"
#include "link/window_messages.h"
#include "platform/core/device_change.h"
#include "platform/log/diag_log.h"
#include "platform/product/product.h"
#include "ui/language_manager.h"
#include "ui/menu_wnd.h"
#include "ui/messages.h"
#include "update/forced_update_offer.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <functional>

namespace kx {

bool CMainWnd::HandleCustomMessage(PostedMessage &msg)
{
    // Returns true when the message was handled here, and false so the caller can handle it
    // otherwise. Timer messages are claimed only for the main-volume poll's id, so other timers
    // fall through.
    switch (msg.id) {
    case WM_TIMER:
        if (msg.wParam != uintptr_t(MainVolumePoll::kTimerId))
            return false;
        OnPollTick();
        return true;
    case WM_DEVICECHANGE:
        OnDeviceChange(msg);
        return true;
    case WM_MENU_CLICK:
        OnMenuClick(msg);
        return true;
    case WM_READ_DSP_VALUE:
        // Read replies and unsent edits go to the manager with the whole message, wParam and
        // record included.
        manager_.ReadDspValueCallback(msg);
        return true;
    case WM_READ_MCU_VALUE:
        manager_.ReadMcuValueCallback(msg);
        return true;
    case WM_READ_SENCE_VALUE:
        manager_.ReadSenceValueCallback(msg);
        return true;
    case WM_EDIT_NOT_SENT:
        manager_.EditNotSent(msg);
        return true;
    case WM_HANDSHAKE_REFUSED:
        // A refused handshake shows a tip and then opens the manual update window. A second
        // refusal while that window is open is dropped there.
        ShowTips(QStringLiteral("${device_status_unnormal}"));
        OpenFirmwareUpdateWindow();
        return true;
    case WM_DEVICE_REBOOT:
        // The busy window is closed before the reboot tip is shown.
        CloseLoading();
        ShowTips(QStringLiteral("${device_reboot}"));
        return true;
    case WM_CONNECT_FAIL:
        ShowTips(QStringLiteral("${device_connect_fail}"));
        return true;
    case WM_READ_DONE:
        // wParam names the connection the event belongs to. IsCurrentRead drops events from an
        // earlier connection, so a late done or disconnect cannot finish or tear down the current
        // one.
        if (manager_.IsCurrentRead(msg.wParam))
            manager_.FinishConnection();
        else
            KX_LOG("WM_READ_DONE of an earlier connection ignored\n");
        return true;
    case WM_DISCONNECT:
        if (manager_.IsCurrentRead(msg.wParam))
            manager_.DisconnectDevice();
        else
            KX_LOG("WM_DISCONNECT of an earlier connection ignored\n");
        return true;
    case WM_FORCE_UPDATE:
        OfferForcedUpdate();
        return true;
    case WM_DSP_FW_NEWER: {
        const ParameterSet &live = manager_.Live();
        // The tip is filled with four integers in this order: the amplifier's main and slave
        // versions, then the panel's own kInnerFwMain and kInnerFwSlave.
        ShowTips(FormatInts(Tr(QStringLiteral("${dsp_fw_new_tips}")),
                            {live.mainVersion, live.slaveVersion, kInnerFwMain, kInnerFwSlave}));
        return true;
    }
    case WM_SHOW_LOADING:
        ShowLoading();
        return true;
    case WM_HIDE_LOADING:
        CloseLoading();
        return true;
    case WM_LOADING_PROGRESS:
        // Progress and countdown arrive only as the two integers in wParam and lParam. They are
        // dropped when no busy window is open.
        if (loading_)
            loading_->SetProgress(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
        return true;
    case WM_LOADING_COUNTDOWN:
        if (loading_)
            loading_->SetCountdown(static_cast<int>(msg.wParam), static_cast<int>(msg.lParam));
        return true;
    case WM_START_VOLUME_POLL:
        StartVolumePoll();
        return true;
    default:
        return false;
    }
}

void CMainWnd::ShowTips(const QString &text)
{
    options_.showTips(this, text);
}

void CMainWnd::OfferForcedUpdate()
{
    // The offer's callbacks are bound to this window: ask goes through the options' question
    // dialog and tips through ShowTips. forceWnd_ is passed by address.
    ForcedUpdateOffer offer;
    offer.owner = this;
    offer.manager = &manager_;
    offer.services = options_.update;
    offer.ask = [this](const QString &text) { return options_.askQuestion(this, text); };
    offer.tips = [this](const QString &text) { ShowTips(text); };
    offer.shown = &forceWnd_;
    kx::OfferForcedUpdate(offer);
}

void CMainWnd::OnDeviceChange(PostedMessage &msg)
{
    // If the record is missing or of another type, type 0 and an empty path go to
    // RouteDeviceChange. Type 0 is not the device-interface type, so arrival and removal both give
    // None.
    const auto *device = dynamic_cast<const DeviceInterfaceRecord *>(msg.record.get());
    // A notice without its record is no device-interface broadcast.
    const uint32_t type = device ? device->deviceType : 0;
    const std::string path = device ? device->path : std::string();
    switch (RouteDeviceChange(static_cast<uint32_t>(msg.wParam), type, path)) {
    case PlugAction::Arrived:
        // Open tip dialogs and message boxes are closed before the manager hears of the plug
        // change.
        CloseMessageDialogs(true);
        AmplifierArrived();
        break;
    case PlugAction::Removed:
        CloseMessageDialogs(true);
        AmplifierRemoved();
        break;
    case PlugAction::None:
        break;
    }
}

void CMainWnd::AmplifierArrived()
{
    manager_.DevicePlugin();
}

void CMainWnd::AmplifierRemoved()
{
    manager_.DevicePlugOut();
}

void CMainWnd::OnMenuClick(PostedMessage &msg)
{
    const auto *item = dynamic_cast<const MenuClickRecord *>(msg.record.get());
    if (!item) {
        KX_LOG("menu click without its item\n");
        return;
    }
    // The name is copied out before record.reset() releases the record, and only then is the
    // router called.
    const std::string name = item->szName.toStdString();
    msg.record.reset();
    router_.MenuClick(name);
}

void CMainWnd::StartVolumePoll()
{
    // Restart resets the poll counter. SetTimer's result decides whether pollRunning_ reports the
    // poll as running.
    poll_.Restart();
    pollRunning_ = SetTimer(MainVolumePoll::kTimerId, options_.pollPeriodMs);
}

void CMainWnd::StopVolumePoll()
{
    KillTimer(MainVolumePoll::kTimerId);
    pollRunning_ = false;
}

void CMainWnd::OnPollTick()
{
    // Each tick polls the main volume while the counter lasts. When Tick returns false the timer
    // is killed, so one run is bounded by the count Restart set: a counter of 3 gives three polls,
    // and the fourth tick stops.
    if (poll_.Tick()) {
        manager_.PollMainVolume();
    } else {
        StopVolumePoll();
    }
}

namespace {

// Calls `then` once `window` has been exposed and the frame that exposure
// paints is out.
class AfterFirstExpose final : public QObject {
public:
    // The QObject parent is the window, so Qt deletes the watcher with the window if it never
    // fires.
    AfterFirstExpose(QWindow *window, std::function<void()> then) : QObject(window), then_(std::move(then))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The watcher acts on the first Expose event in which the window is really exposed. It
        // removes itself so it fires once, and queues the callback, so it runs only after this
        // event and the paint it triggers are handled. Returning false lets the window see every
        // event as usual.
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    then_();
                    deleteLater();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> then_;
};

} // namespace

void CMainWnd::ShowLoading()
{
    // Any earlier busy window is closed first, so loading_ records at most one.
    CloseLoading();
    // The main window's first frame comes first: the read that start-up
    // begins asks for the busy window at once, and built and painted before
    // that frame it would hold the frame back.
    if (!firstFrameOut_) {
        QWindow *window = windowHandle();
        // The window is visible but not yet exposed, so the request is deferred. Only the first
        // deferral creates a watcher; later calls just keep loadingAfterFirstFrame_ set. The
        // watcher calls ShowLoading again only if the flag is still set, because CloseLoading
        // clears it.
        if (isVisible() && window && !window->isExposed()) {
            if (!loadingAfterFirstFrame_)
                new AfterFirstExpose(window, [this] {
                    firstFrameOut_ = true;
                    if (loadingAfterFirstFrame_)
                        ShowLoading();
                });
            loadingAfterFirstFrame_ = true;
            return;
        }
        // The window is already exposed, so it is painted synchronously here. Its frame is then
        // out before the busy window's modal loop starts. When not visible, firstFrameOut_ stays
        // false.
        if (isVisible()) {
            repaint();
            firstFrameOut_ = true;
        }
    }
    // A QPointer becomes null if its object is deleted, so both guards stay valid across the modal
    // loop, which may destroy either object.
    QPointer<CMainWnd> self(this);
    QPointer<CLoadingWnd> window = new CLoadingWnd(this);
    // A busy window that fails to prepare is deleted, and loading_ is left unchanged.
    if (!window->Prepare()) {
        delete window.data();
        return;
    }
    loading_ = window;
    window->ShowModal();  // runs posted messages, the hide included, until closed
    if (!self)
        return;
    // loading_ is cleared only if it still points at this window. A nested ShowLoading during the
    // modal loop may have recorded a newer one.
    if (loading_ == window.data())
        loading_ = nullptr;
    delete window.data();
}

void CMainWnd::CloseLoading()
{
    // Clearing the pending flag also cancels a deferred ShowLoading whose busy window does not
    // exist yet.
    loadingAfterFirstFrame_ = false;
    if (!loading_)
        return;
    CLoadingWnd *window = loading_;
    // loading_ is cleared before Close(1). The ShowLoading call that created the window then finds
    // it no longer recorded and deletes it after ShowModal returns.
    loading_ = nullptr;
    window->Close(1);
}

void CMainWnd::CloseMessageDialogs(bool messageBoxes)
{
    // Dialogs are recognised by title. Those titled with the translated tips token end with result
    // 0. When messageBoxes is set, windows titled MsgWnd in any case are closed through the event
    // queue rather than at once.
    const QString tips = Tr(QStringLiteral("${tips}"));
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (w == this || !w->isVisible())
            continue;
        if (w->windowTitle() == tips) {
            if (auto *dialog = qobject_cast<QDialog *>(w))
                dialog->done(0);
        } else if (messageBoxes && w->windowTitle().compare(QLatin1String("MsgWnd"), Qt::CaseInsensitive) == 0) {
            QMetaObject::invokeMethod(w, &QWidget::close, Qt::QueuedConnection);
        }
    }
}

void CMainWnd::WatchDisplayChanges()
{
    auto watch = [this](QScreen *screen) {
        // A geometry change on any watched screen counts as a display change.
        connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        watch(screen);
    // Screens added later are watched as well, and the addition itself counts as a change. A
    // removal only counts as a change.
    connect(qGuiApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen *screen) {
        watch(screen);
        OnDisplayChange();
    });
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this] { OnDisplayChange(); });
}

void CMainWnd::OnDisplayChange()
{
    // restartOnClose_ makes repeated display changes collapse into a single restart.
    if (restartOnClose_)
        return;
    KX_LOG("display changed: restarting\n");
    // The new copy starts once this one has let go of the single-instance
    // lock, or it would find us still running and quit.
    restartOnClose_ = true;
    // The close is queued, so it runs after the signal handler that reported the change has
    // returned.
    QMetaObject::invokeMethod(this, [this] { CloseLikeCloseButton(); }, Qt::QueuedConnection);
}

void CMainWnd::RestartAfterClose()
{
    QStringList arguments;
    // Demo mode carries over to the new copy through --demo.
    if (device_.IsDemo())
        arguments << QStringLiteral("--demo");
    if (!options_.startProgram(arguments))
        KX_LOG("display changed: the new copy did not start\n");
}

} // namespace kx
