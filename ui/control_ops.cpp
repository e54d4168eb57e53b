/*
 * Gets and sets text, selection, values, ranges and current rows on Qt widgets, choosing the
 * behaviour by the widget's actual type. Text containing "${" is translated through Tr, and the
 * raw token is kept in a property, so Text returns the token and the text can be shown again after
 * a language switch. Most setters block the widget's signals, so changes made here don't run
 * change handlers. Null or unsupported widgets are ignored, and getters then return an empty
 * string, 0 or -1.
 */
#include "ui/control_ops.h"

#include "ui/language_manager.h"
#include "ui/skin_pass.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QProgressBar>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextEdit>
#include <memory>
#include <vector>

namespace kx {

void SetText(QWidget *w, const QString &text)
{
    if (!w)
        return;
    // Any text containing "${" is treated as a token to translate, not only text that is entirely
    // a token.
    const bool token = text.contains(QLatin1String("${"));
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // Signals are blocked so setting the text doesn't fire textChanged handlers. Both the
        // token and the translated text are stored, or cleared for plain text.
        const QSignalBlocker block(edit);
        edit->setText(token ? Tr(text) : text);
        edit->setProperty(kTextTokenProperty, token ? QVariant(text) : QVariant());
        edit->setProperty(kShownTextProperty, token ? QVariant(edit->text()) : QVariant());
        return;
    }
    // Keep (or drop) the token so a language switch shows this text again.
    w->setProperty(kTextTokenProperty, token ? QVariant(text) : QVariant());
    const QString shown = token ? Tr(text) : text;
    if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(shown);
    else if (auto *button = qobject_cast<QAbstractButton *>(w))
        button->setText(shown);
    else if (auto *group = qobject_cast<QGroupBox *>(w))
        group->setTitle(shown);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(w))
        plain->setPlainText(shown);
    else if (auto *rich = qobject_cast<QTextEdit *>(w))
        rich->setPlainText(shown);
    else
        w->setProperty("text", shown);
}

QString Text(const QWidget *w)
{
    if (!w)
        return {};
    // A line edit returns what it shows, never its token. A label set to "${update_finish}"
    // instead returns that token in any language.
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->text();
    const QString token = w->property(kTextTokenProperty).toString();
    if (!token.isEmpty())
        return token;
    if (auto *label = qobject_cast<const QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(w))
        return group->title();
    return w->property("text").toString();
}

QString UserData(const QWidget *w)
{
    return w ? w->property("userdata").toString() : QString();
}

int UserDataIndex(const QWidget *w)
{
    bool ok = false;
    // Surrounding spaces are ignored: " 3 " gives 3, while empty or non-numeric data gives -1.
    const int v = UserData(w).trimmed().toInt(&ok, 10);
    return ok ? v : -1;
}

void SetSelected(QWidget *w, bool selected, bool notify)
{
    // Controls with a selected state of their own (SButton) never notify.
    if (w && w->metaObject()->indexOfProperty("selected") >= 0) {
        w->setProperty("selected", selected);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(w);
    if (!button)
        return;
    // With notify, the change emits the usual toggled signals.
    if (notify) {
        button->setChecked(selected);
        return;
    }
    // An exclusive partner unchecked by this call would notify too.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    blocks.push_back(std::make_unique<QSignalBlocker>(button));
    if (button->autoExclusive() && button->parentWidget())
        for (QAbstractButton *b : button->parentWidget()->findChildren<QAbstractButton *>(
                 QString(), Qt::FindDirectChildrenOnly))
            if (b != button)
                blocks.push_back(std::make_unique<QSignalBlocker>(b));
    const bool wasCheckable = button->isCheckable();
    // A non-checkable button is made checkable only when selecting, since unchecking needs no
    // check state.
    if (!wasCheckable && selected)
        button->setCheckable(true);
    button->setChecked(selected);
    button->update();
}

bool IsSelected(const QWidget *w)
{
    if (w && w->metaObject()->indexOfProperty("selected") >= 0)
        return w->property("selected").toBool();
    auto *button = qobject_cast<const QAbstractButton *>(w);
    return button && button->isChecked();
}

void SetValue(QWidget *w, int value)
{
    // Slider signals are blocked, but a progress bar still emits valueChanged.
    if (auto *slider = qobject_cast<QAbstractSlider *>(w)) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
        slider->update();
    } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
        bar->setValue(value);
    }
}

int Value(const QWidget *w)
{
    if (auto *slider = qobject_cast<const QAbstractSlider *>(w))
        return slider->value();
    if (auto *bar = qobject_cast<const QProgressBar *>(w))
        return bar->value();
    return 0;
}

void SetRange(QWidget *w, int minimum, int maximum)
{
    if (auto *slider = qobject_cast<QAbstractSlider *>(w)) {
        const QSignalBlocker block(slider);
        slider->setRange(minimum, maximum);
    } else if (auto *bar = qobject_cast<QProgressBar *>(w)) {
        bar->setRange(minimum, maximum);
    }
}

void SetCurSel(QWidget *w, int index)
{
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(index);
    } else if (auto *list = qobject_cast<QListWidget *>(w)) {
        const QSignalBlocker block(list);
        list->setCurrentRow(index);
    }
}

int CurSel(const QWidget *w)
{
    if (auto *combo = qobject_cast<const QComboBox *>(w))
        return combo->currentIndex();
    if (auto *list = qobject_cast<const QListWidget *>(w))
        return list->currentRow();
    return -1;
}

QWidget *ListItemAt(QWidget *w, int index)
{
    auto *list = qobject_cast<QListWidget *>(w);
    // Returns the widget placed on the row, which is null for rows that have none, and null for an
    // out-of-range index.
    if (!list || index < 0 || index >= list->count())
        return nullptr;
    return list->itemWidget(list->item(index));
}

QWidget *FindSubControl(QWidget *parent, const QString &name)
{
    if (!parent || name.isEmpty())
        return nullptr;
    // Searches all descendants by object name and returns the first match.
    return parent->findChild<QWidget *>(name);
}

void SetSel(QWidget *w, int start, int end)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        const int len = edit->text().size();
        const int s = qBound(0, start, len);
        // Both ends are clamped to the text, and a negative end means the end of the text. For
        // text of length 10, start 3 and end -1 select 7 characters. A start of 12 clamps to 10
        // and selects nothing.
        const int e = end < 0 ? len : qBound(s, end, len);
        edit->setSelection(s, e - s);
    }
}

void SetBkColor(QWidget *w, quint32 argb)
{
    if (!w)
        return;
    QPalette pal = w->palette();
    pal.setColor(w->backgroundRole(), QColor::fromRgba(argb));
    w->setPalette(pal);
    // Without auto-fill, the palette's background colour is not painted.
    w->setAutoFillBackground(true);
}

void SetBkImage(QWidget *w, const QString &image)
{
    if (!w)
        return;
    w->setProperty("bkimage", image);
    ApplyImages(w);
    w->update();
}

void SetFixedHeightScaled(QWidget *w, int height)
{
    // Scales from 96 dpi with integer division: 20 at 144 dpi gives 30, and a remainder is
    // dropped.
    if (w)
        w->setFixedHeight(height * WindowDpi(w) / 96);
}

} // namespace kx
