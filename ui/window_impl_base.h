#pragma once
// Base of every window of the panel: the layout comes from the skin, the
// controls report through Notify, messages from any thread arrive through
// HandleCustomMessage on the GUI thread.
#include "platform/core/message_bus.h"
#include "ui/notify.h"
#include "ui/paint_manager.h"

#include <QDialog>
#include <QHash>
#include <QPointer>
#include <map>

class QTimer;

namespace kx {

class Notifier;

class WindowImplBase : public QDialog, public MessageSink, public INotifyUI {
    Q_OBJECT
public:
    explicit WindowImplBase(QWidget *owner = nullptr);
    ~WindowImplBase() override;

    virtual QString GetWindowClassName() const = 0;
    // A resource name of the skin index ("XML_MAIN") or a layout file.
    virtual QString GetSkinFile() const = 0;

    // Builds the layout into the window and runs InitWindow. A layout that
    // is missing leaves the window empty (logged), as a missing skin does.
    // w, h: the window size at DPI 96; 0 keeps the layout's size.
    [[nodiscard]] bool Create(QWidget *owner, const QString &title, int x = 0, int y = 0, int w = 0,
                              int h = 0);
    void CenterWindow();
    // Runs the window modally; returns the value given to Close.
    int ShowModal();
    void Close(int result = 1);

    // Handle for PostMessage from any thread.
    WindowHandle GetHWND() const { return handle_; }
    CPaintManagerUI &GetPaintManager() { return pm_; }

    // Window timers: WM_TIMER with the id in wParam reaches HandleCustomMessage.
    bool SetTimer(int id, int milliseconds);
    void KillTimer(int id);

    // Notifications of controls inside the container whose "virtualwnd"
    // property is `name` go to `receiver` instead of Notify.
    void AddVirtualWnd(const QString &name, INotifyUI *receiver);
    void RemoveVirtualWnd(const QString &name);

    // Default: "closebtn" closes with 1; "minbtn", "maxbtn", "restorebtn"
    // minimise, maximise, restore.
    void Notify(TNotifyUI &msg) override;

    // Builds a layout file of the skin into `container` (factory included),
    // translated, with images and this window's scale; nullptr on failure.
    QWidget *LoadInto(QWidget *container, const QString &layoutFile);

    // Controls made in code after Create (list rows, pages) report like the
    // layout's own once attached; also translates and skins them.
    void AttachControls(QWidget *root);

    // MessageSink: any thread.
    void Deliver(PostedMessage message) override;

    // Routes a notification as a control of this window would.
    void SendNotify(TNotifyUI &msg);

protected:
    virtual void InitWindow() {}
    // Before the toolkit's own handling; return true when handled.
    virtual bool HandleCustomMessage(PostedMessage &msg);
    // XML class names the toolkit does not know; nullptr yields no control.
    virtual QWidget *CreateControl(const QString &className, QWidget *parent);
    // The window is closing (close button, Close, or the system).
    virtual void OnClose() {}

    bool event(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void PrepareTree(QWidget *root);

    CPaintManagerUI pm_;
    Notifier *notifier_ = nullptr;
    WindowHandle handle_ = kNoWindow;
    std::map<int, QTimer *> timers_;
    QHash<QString, INotifyUI *> virtualWnds_;
    int closeResult_ = 0;
    bool created_ = false;
};

} // namespace kx
