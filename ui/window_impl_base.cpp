/*
 * Windows are built from a skin layout and their controls report notifications to the window.
 * Create reads the layout through ResourceManager, builds widgets with SkinLoader and falls back
 * to CreateControl for unknown classes. PrepareTree then translates and skins the tree and
 * attaches the Notifier. Notifications go through SendNotify, either to a registered virtual
 * window or to Notify. Messages from other threads arrive through Deliver as posted Qt events, and
 * timers call in directly as WM_TIMER messages; both reach HandleCustomMessage on the GUI thread.
 */
#include "ui/window_impl_base.h"

#include "platform/log/diag_log.h"
#include "ui/display_scale.h"
#include "ui/messages.h"
#include "ui/notifier.h"
#include "ui/resource_manager.h"
#include "ui/skin_loader.h"
#include "ui/skin_pass.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace kx {

namespace {

// A posted window message travelling as a Qt event; owns its record.
class PostedEvent : public QEvent {
public:
    // The event type is registered once, by the function-local static, so every PostedEvent and
    // the check in event() share the same number.
    static QEvent::Type Type()
    {
        static const auto t = QEvent::Type(QEvent::registerEventType());
        return t;
    }
    explicit PostedEvent(PostedMessage m) : QEvent(Type()), message(std::move(m)) {}
    PostedMessage message;
};

} // namespace

WindowImplBase::WindowImplBase(QWidget *owner) : QDialog(owner)
{
    pm_.Init(this);
    // Every notification the Notifier picks up from an attached control is routed through
    // SendNotify, so virtual windows get the first chance at it.
    notifier_ = new Notifier([this](TNotifyUI &msg) { SendNotify(msg); }, this);
    // The handle is what other threads pass to PostMessage; it stays valid until the destructor
    // unregisters it.
    handle_ = RegisterWindow(this);
}

WindowImplBase::~WindowImplBase()
{
    // No thread may queue to us past this point; queued events die with us.
    UnregisterWindow(handle_);
    // Hiding during destruction moves the focus; the derived window that
    // would hear about it is already gone.
    delete notifier_;
    notifier_ = nullptr;
    created_ = false;
}

// This returns true even when the layout is missing or fails to build; the window is then left
// empty and the failure is only logged.
bool WindowImplBase::Create(QWidget *owner, const QString &title, int x, int y, int w, int h)
{
    if (owner && owner != parentWidget())
        setParent(owner, windowFlags());
    setProperty(kDpiProperty, kBaseDpi);
    QByteArray layout;
    // The DPI property is set to the base value before loading, so the layout is built at 96 DPI.
    if (ResourceManager::Instance().ReadLayout(GetSkinFile(), layout)) {
        SkinLoader loader([this](const QString &cls, QWidget *parent) { return CreateControl(cls, parent); },
                          this);
        if (!loader.LoadBytes(layout, nullptr))
            KX_LOG("%s: layout %s not built\n", qUtf8Printable(GetWindowClassName()),
                   qUtf8Printable(GetSkinFile()));
    } else {
        KX_LOG("%s: no layout %s\n", qUtf8Printable(GetWindowClassName()), qUtf8Printable(GetSkinFile()));
    }
    pm_.TreeChanged();
    if (!title.isEmpty())
        setWindowTitle(title);
    // The resize happens while created_ is still false, so Create's own sizing sends no
    // DUI_MSGTYPE_WINDOWSIZE notification; later resizes do.
    if (w > 0 && h > 0)
        resize(w, h);
    move(x, y);
    PrepareTree(this);
    // created_ is set before InitWindow, so size changes made inside InitWindow already notify.
    created_ = true;
    InitWindow();
    return true;
}

// Translation and images are applied before the Notifier is attached, so controls are already in
// their final state when they first report.
void WindowImplBase::PrepareTree(QWidget *root)
{
    TranslateTree(root);
    ApplyImages(root);
    DisableDefaultButtons(root);
    notifier_->Attach(root);
}

void WindowImplBase::AttachControls(QWidget *root)
{
    if (root)
        PrepareTree(root);
}

// The new page goes into the container's layout; a zero-margin vertical box is made first if the
// container has none.
QWidget *WindowImplBase::LoadInto(QWidget *container, const QString &layoutFile)
{
    if (!container)
        return nullptr;
    QByteArray bytes;
    if (!ResourceManager::Instance().ReadFile(layoutFile, bytes))
        return nullptr;
    SkinLoader loader([this](const QString &cls, QWidget *parent) { return CreateControl(cls, parent); });
    QWidget *page = loader.LoadBytes(bytes, container);
    if (!page)
        return nullptr;
    if (!container->layout()) {
        auto *box = new QVBoxLayout(container);
        box->setContentsMargins(0, 0, 0, 0);
    }
    container->layout()->addWidget(page);
    pm_.TreeChanged();
    // At 144 DPI the page is scaled by 144 / 96 = 1.5; at the base DPI no scaling runs.
    const int dpi = pm_.GetDPI();
    if (dpi != kBaseDpi)
        ScaleTree(page, double(dpi) / kBaseDpi);
    PrepareTree(page);
    page->show();
    return page;
}

void WindowImplBase::CenterWindow()
{
    const QWidget *owner = parentWidget();
    QRect area;
    // The window is centred on the owner's top-level frame only while the owner is visible;
    // otherwise it uses the available area of its own screen or the primary screen. For an area
    // centred at (960,540) and a window whose rect centre is (200,150), the window moves to
    // (760,390).
    if (owner && owner->isVisible())
        area = owner->window()->frameGeometry();
    else if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

int WindowImplBase::ShowModal()
{
    closeResult_ = 0;
    return exec();
}

void WindowImplBase::Close(int result)
{
    closeResult_ = result;
    close();
}

// OnClose runs for every close path. The result stored by Close is handed to done() and cleared,
// so a close from the system or the title bar ends a modal run with 0.
void WindowImplBase::closeEvent(QCloseEvent *e)
{
    OnClose();
    e->accept();
    const int result = closeResult_;
    closeResult_ = 0;
    QDialog::done(result);
}

void WindowImplBase::keyPressEvent(QKeyEvent *e)
{
    // Neither Escape nor Enter closes, cancels or accepts a window: they
    // belong to the focused control, which has already had them.
    QWidget::keyPressEvent(e);
}

void WindowImplBase::resizeEvent(QResizeEvent *e)
{
    QDialog::resizeEvent(e);
    if (created_) {
        TNotifyUI msg;
        msg.sType = DUI_MSGTYPE_WINDOWSIZE;
        msg.pSender = this;
        SendNotify(msg);
    }
}

void WindowImplBase::Notify(TNotifyUI &msg)
{
    if (msg.sType != QLatin1String(DUI_MSGTYPE_CLICK) || !msg.pSender)
        return;
    const QString name = msg.pSender->objectName();
    if (name == QLatin1String("closebtn"))
        Close(1);
    else if (name == QLatin1String("minbtn"))
        showMinimized();
    else if (name == QLatin1String("maxbtn"))
        showMaximized();
    else if (name == QLatin1String("restorebtn"))
        showNormal();
}

void WindowImplBase::SendNotify(TNotifyUI &msg)
{
    // The walk starts at the sender's parent and stops below this window. An ancestor whose
    // "virtualwnd" name is not registered is passed over and the walk continues upward; the first
    // registered one takes the notification, and Notify gets it only when none matches.
    for (QWidget *p = msg.pSender ? msg.pSender->parentWidget() : nullptr; p && p != this;
         p = p->parentWidget()) {
        const QString name = p->property("virtualwnd").toString();
        if (name.isEmpty())
            continue;
        if (INotifyUI *receiver = virtualWnds_.value(name)) {
            receiver->Notify(msg);
            return;
        }
    }
    Notify(msg);
}

void WindowImplBase::AddVirtualWnd(const QString &name, INotifyUI *receiver)
{
    virtualWnds_.insert(name, receiver);
}

void WindowImplBase::RemoveVirtualWnd(const QString &name)
{
    virtualWnds_.remove(name);
}

bool WindowImplBase::SetTimer(int id, int milliseconds)
{
    // Killing any existing timer first keeps at most one QTimer per id, so calling SetTimer again
    // only restarts it with the new interval.
    KillTimer(id);
    auto *timer = new QTimer(this);
    timer->setInterval(milliseconds);
    connect(timer, &QTimer::timeout, this, [this, id] {
        PostedMessage msg;
        msg.id = WM_TIMER;
        msg.wParam = uintptr_t(id);
        // The timeout calls HandleCustomMessage directly rather than posting, since the QTimer
        // already fires on this window's thread.
        HandleCustomMessage(msg);
    });
    timers_[id] = timer;
    timer->start();
    return true;
}

void WindowImplBase::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    it->second->stop();
    // deleteLater is used because KillTimer can run inside the timer's own timeout, for example
    // from a HandleCustomMessage override that handles WM_TIMER.
    it->second->deleteLater();
    timers_.erase(it);
}

void WindowImplBase::Deliver(PostedMessage message)
{
    QCoreApplication::postEvent(this, new PostedEvent(std::move(message)));
}

bool WindowImplBase::HandleCustomMessage(PostedMessage &)
{
    return false;
}

QWidget *WindowImplBase::CreateControl(const QString &, QWidget *)
{
    return nullptr;
}

bool WindowImplBase::event(QEvent *e)
{
    // Posted messages are consumed here and never reach QDialog, whether or not the override
    // handled them.
    if (e->type() == PostedEvent::Type()) {
        HandleCustomMessage(static_cast<PostedEvent *>(e)->message);
        return true;
    }
    return QDialog::event(e);
}

} // namespace kx
