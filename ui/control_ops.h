#pragma once
// The control operations the windows use. Setting a value through these
// never raises a notification: only the user's own actions do.
#include <QString>
#include <QWidget>

namespace kx {

// Text of labels, buttons, edits, group boxes. A token is kept and
// shown translated, and shown again in a new language after a switch.
void SetText(QWidget *w, const QString &text);
// The text as set (a token stays a token); edits give what was typed.
QString Text(const QWidget *w);

// The "userdata" property of the layout.
QString UserData(const QWidget *w);
// The user data as a decimal index; -1 when there is none.
int UserDataIndex(const QWidget *w);

// Selected state of an option or check button; notify=false is the silent
// form (nothing is raised, neither by this button nor by a group partner).
void SetSelected(QWidget *w, bool selected, bool notify = false);
bool IsSelected(const QWidget *w);

// Sliders and progress bars.
void SetValue(QWidget *slider, int value);
int Value(const QWidget *slider);
void SetRange(QWidget *slider, int minimum, int maximum);

// Combo boxes and lists: the current row, -1 for none.
void SetCurSel(QWidget *w, int index);
int CurSel(const QWidget *w);

// Lists: the widget shown for row `index` (nullptr when the row has none
// or does not exist), and a named control inside an item or container.
QWidget *ListItemAt(QWidget *list, int index);
QWidget *FindSubControl(QWidget *parent, const QString &name);

// Edits: selects characters [start, end); end -1 means to the end.
void SetSel(QWidget *edit, int start, int end);

void SetBkColor(QWidget *w, quint32 argb);
// An archive image drawn scaled over the whole control.
void SetBkImage(QWidget *w, const QString &image);
void SetFixedHeightScaled(QWidget *w, int height);

} // namespace kx
