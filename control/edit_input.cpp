#include "control/edit_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>

namespace kx {

void EditInput::WatchKeys(QWidget *window, std::function<void()> undo, std::function<void()> redo)
{
    window_ = window ? window->window() : nullptr;
    undo_ = std::move(undo);
    redo_ = std::move(redo);
}

void EditInput::EndPressLater()
{
    // Posted, so the release reaches its widget (and makes its edit) first.
    const uint64_t ending = gesture_;
    QTimer::singleShot(0, this, [this, ending] {
        if (!pressed_ && gesture_ == ending)
            gesture_ = 0;
    });
}

bool EditInput::UndoKey(QObject *watched, QEvent *event)
{
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool undo = mods == Qt::ControlModifier, redo = mods == (Qt::ControlModifier | Qt::ShiftModifier);
    auto *widget = qobject_cast<QWidget *>(watched);
    if (key->key() != Qt::Key_Z || !(undo || redo) || !window_ || !widget || widget->window() != window_)
        return false;
    // Taken before the focused widget sees it: a line edit would undo its
    // own text instead.
    if (const auto &act = undo ? undo_ : redo_)
        act();
    return true;
}

void EditInput::Wheel(QObject *watched, QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    QWidget *target = QApplication::widgetAt(wheel->globalPosition().toPoint());
    if (!target)
        target = qobject_cast<QWidget *>(watched);
    const auto now = std::chrono::steady_clock::now();
    if (!wheeling_ || target != wheelTarget_ || now - lastWheel_ > kWheelBurst) {
        gesture_ = ++counter_;
        wheeling_ = true;
        wheelTarget_ = target;
    }
    lastWheel_ = now;
    const uint64_t burst = gesture_;
    QTimer::singleShot(kWheelBurst, this, [this, burst] {
        if (wheeling_ && gesture_ == burst && std::chrono::steady_clock::now() - lastWheel_ >= kWheelBurst) {
            wheeling_ = false;
            gesture_ = 0;
        }
    });
}

bool EditInput::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // The same press reaches the parents of a child that ignores it.
        if (!pressed_) {
            pressed_ = true;
            wheeling_ = false;
            gesture_ = ++counter_;
        }
        break;
    case QEvent::MouseButtonRelease:
        if (pressed_) {
            pressed_ = false;
            EndPressLater();
        }
        break;
    case QEvent::Wheel:
        if (!pressed_)
            Wheel(watched, event);
        break;
    case QEvent::KeyPress:
        if (UndoKey(watched, event))
            return true;
        // Typing ends a burst of wheel turns: what it edits is a step of its own.
        if (wheeling_) {
            wheeling_ = false;
            gesture_ = 0;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace kx
