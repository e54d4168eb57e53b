#pragma once
// Turns what the user does to the controls of a window into notifications
// with the toolkit's type names. Values set from code raise nothing.
#include "ui/notify.h"

#include <QObject>
#include <functional>

namespace kx {

class Notifier : public QObject {
public:
    using Sink = std::function<void(TNotifyUI &)>;
    explicit Notifier(Sink sink, QObject *parent = nullptr);

    // Watches every control of the tree; controls already watched are
    // skipped, so a container filled later can be attached again.
    void Attach(QWidget *root);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Watch(QWidget *w);
    void Send(const char *type, QWidget *sender, uintptr_t wParam = 0, intptr_t lParam = 0);

    Sink sink_;
};

} // namespace kx
