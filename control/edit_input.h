#pragma once
// What the user's hands do that the edit history needs to know, watched on
// the whole application: which gesture an edit belongs to, and the undo and
// redo keys of the main window.
//
// A gesture runs from a mouse button going down until its release has been
// handled (a slider sends its last value on release), or over a burst of
// wheel turns on one control. Every edit made meanwhile is one undo step.
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <functional>

class QWidget;

namespace kx {

class EditInput : public QObject {
public:
    // Wheel turns on one control further apart than this start a new step.
    static constexpr std::chrono::milliseconds kWheelBurst{600};

    EditInput() = default;

    // Ctrl+Z and Ctrl+Shift+Z inside `window` (line edits there included,
    // which would otherwise take them for their own text) call these.
    void WatchKeys(QWidget *window, std::function<void()> undo, std::function<void()> redo);

    // The gesture in progress; 0 when none.
    uint64_t Gesture() const { return gesture_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ends the gesture started by a press once its release is handled.
    void EndPressLater();
    void Wheel(QObject *watched, QEvent *event);
    bool UndoKey(QObject *watched, QEvent *event);

    uint64_t gesture_ = 0;
    uint64_t counter_ = 0;
    bool pressed_ = false;
    // The gesture in progress is a burst of wheel turns on this control.
    bool wheeling_ = false;
    QPointer<QWidget> wheelTarget_;
    std::chrono::steady_clock::time_point lastWheel_{};
    QPointer<QWidget> window_;
    std::function<void()> undo_, redo_;
};

} // namespace kx
