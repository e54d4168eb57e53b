/*
 * Turns user actions on Qt controls into TNotifyUI messages handed to a single sink callback.
 * Attach walks a tree, and Watch connects each control once according to its type. Buttons report
 * clicks and toggles, sliders drags, releases and step actions, and combos and lists their rows.
 * Line edits and focusable controls also get this object as an event filter, which reports focus
 * changes. In line edits the filter also turns Enter, arrow keys and the wheel into return and
 * step notifications. A widget property marks controls already watched, so attaching again adds no
 * duplicate connections.
 */
#include "ui/notifier.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QWheelEvent>

namespace kx {

namespace {
// Set on each watched widget and never cleared, so a later Attach skips it.
constexpr const char *kWatchedProperty = "kxNotifierWatched";
}

Notifier::Notifier(Sink sink, QObject *parent) : QObject(parent), sink_(std::move(sink)) {}

void Notifier::Send(const char *type, QWidget *sender, uintptr_t wParam, intptr_t lParam)
{
    TNotifyUI msg;
    msg.sType = QString::fromLatin1(type);
    msg.pSender = sender;
    msg.wParam = wParam;
    msg.lParam = lParam;
    // The sink is called directly, inside the signal or event handler.
    sink_(msg);
}

void Notifier::Attach(QWidget *root)
{
    QList<QWidget *> all = root->findChildren<QWidget *>();
    // A top-level root is not watched itself, only its descendants; a non-window root is watched
    // first.
    if (!root->isWindow())
        all.prepend(root);
    for (QWidget *w : all)
        Watch(w);
}

void Notifier::Watch(QWidget *w)
{
    if (w->property(kWatchedProperty).toBool())
        return;
    // A combo's inner list and line edit belong to the combo, not the layout.
    for (QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QComboBox *>(p))
            return;
    // Marked only after passing the combo test, so a combo's inner widgets stay unmarked and are
    // skipped again on each Attach.
    w->setProperty(kWatchedProperty, true);

    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        // A checkable button emits both signals on a user click, so it sends click and
        // selectchanged, with wParam 1 or 0.
        connect(button, &QAbstractButton::clicked, this, [this, button] { Send(DUI_MSGTYPE_CLICK, button); });
        connect(button, &QAbstractButton::toggled, this, [this, button](bool on) {
            Send(DUI_MSGTYPE_SELECTCHANGED, button, on ? 1 : 0);
        });
    }
    if (auto *slider = qobject_cast<QAbstractSlider *>(w)) {
        // Drag positions go out as movevaluechanged; the release sends valuechanged with the final
        // value.
        connect(slider, &QAbstractSlider::sliderMoved, this,
                [this, slider](int v) { Send(DUI_MSGTYPE_VALUECHANGED_MOVE, slider, uintptr_t(v)); });
        connect(slider, &QAbstractSlider::sliderReleased, this,
                [this, slider] { Send(DUI_MSGTYPE_VALUECHANGED, slider, uintptr_t(slider->value())); });
        // Keys, page clicks and the wheel move the slider by an action; the
        // value itself arrives just after, and only then is it the user's.
        // The wheel's action is a plain SliderMove, like a drag's: only the
        // drag holds the thumb down, and it reports through sliderMoved.
        auto pending = std::make_shared<bool>(false);
        // Decides before the value changes whether the coming valueChanged is the user's. A step
        // whose target position differs from the value arms the flag; NoAction and a held-thumb
        // move do not. Example: at value 10, PageUp to 20 gives position 20, so 20 differs from 10
        // and the flag is armed. valueChanged(20) then sends valuechanged once. A value change
        // with the flag clear sends nothing. The shared_ptr keeps the flag alive for both lambdas.
        connect(slider, &QAbstractSlider::actionTriggered, this, [slider, pending](int action) {
            if (action == QAbstractSlider::SliderNoAction)
                return;
            if (action == QAbstractSlider::SliderMove && slider->isSliderDown())
                return;
            *pending = slider->sliderPosition() != slider->value();
        });
        connect(slider, &QAbstractSlider::valueChanged, this, [this, slider, pending](int v) {
            // Cleared before sending, so one action yields at most one notification.
            if (!*pending)
                return;
            *pending = false;
            Send(DUI_MSGTYPE_VALUECHANGED, slider, uintptr_t(v));
        });
    }
    // activated carries the chosen index in wParam.
    if (auto *combo = qobject_cast<QComboBox *>(w))
        connect(combo, &QComboBox::activated, this,
                [this, combo](int index) { Send(DUI_MSGTYPE_ITEMSELECT, combo, uintptr_t(index)); });
    if (auto *list = qobject_cast<QListWidget *>(w)) {
        // Rows changed by code go through the silent control operations.
        connect(list, &QListWidget::currentRowChanged, this,
                [this, list](int row) { Send(DUI_MSGTYPE_ITEMSELECT, list, uintptr_t(row)); });
        // A click sends itemclick and a double click itemactivate, each with the row. A click that
        // also changes the current row additionally sends itemselect. A row of -1 arrives as the
        // largest uintptr_t.
        connect(list, &QListWidget::itemClicked, this,
                [this, list](QListWidgetItem *item) { Send(DUI_MSGTYPE_ITEMCLICK, list, uintptr_t(list->row(item))); });
        connect(list, &QListWidget::itemDoubleClicked, this, [this, list](QListWidgetItem *item) {
            Send(DUI_MSGTYPE_ITEMACTIVATE, list, uintptr_t(list->row(item)));
        });
    }
    // A control with NoFocus that is not a line edit gets no filter, hence no focus notifications.
    if (qobject_cast<QLineEdit *>(w) || w->focusPolicy() != Qt::NoFocus)
        w->installEventFilter(this);
}

bool Notifier::eventFilter(QObject *watched, QEvent *event)
{
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w)
        return false;
    // Focus changes are reported for every filtered widget, and the event still passes through.
    switch (event->type()) {
    case QEvent::FocusIn:
        Send(DUI_MSGTYPE_SETFOCUS, w);
        break;
    case QEvent::FocusOut:
        Send(DUI_MSGTYPE_KILLFOCUS, w);
        break;
    case QEvent::KeyPress: {
        if (!qobject_cast<QLineEdit *>(w))
            break;
        const int key = static_cast<QKeyEvent *>(event)->key();
        const char *type = nullptr;
        // Arrow keys in a line edit become step notifications and are swallowed; other keys reach
        // the edit unchanged.
        switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Send(DUI_MSGTYPE_RETURN, w);
            return false;  // the edit still sees it
        case Qt::Key_Up: type = DUI_MSGTYPE_VALUECHANGED_UP; break;
        case Qt::Key_Down: type = DUI_MSGTYPE_VALUECHANGED_DOWN; break;
        case Qt::Key_Left: type = DUI_MSGTYPE_VALUECHANGED_LEFT; break;
        case Qt::Key_Right: type = DUI_MSGTYPE_VALUECHANGED_RIGHT; break;
        default: break;
        }
        if (type) {
            Send(type, w);
            return true;  // the caret stays where it is
        }
        break;
    }
    case QEvent::Wheel: {
        if (!qobject_cast<QLineEdit *>(w))
            break;
        const int dy = static_cast<QWheelEvent *>(event)->angleDelta().y();
        // A purely horizontal wheel (dy 0) sends nothing but is still consumed, so the edit never
        // handles the wheel.
        if (dy != 0)
            Send(dy > 0 ? DUI_MSGTYPE_VALUECHANGED_UP : DUI_MSGTYPE_VALUECHANGED_DOWN, w);
        return true;
    }
    default:
        break;
    }
    return false;
}

} // namespace kx
