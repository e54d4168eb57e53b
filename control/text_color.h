#pragma once
// Text colour of a control, as 0xAARRGGBB. Kept as the dynamic property
// "textcolor" (which tests and style rules can read) and applied through the
// widget's own style sheet, which wins over the window's.
#include <QWidget>

namespace kx {

void SetTextColor(QWidget *w, quint32 argb);
// 0 when none was set.
quint32 TextColor(const QWidget *w);

} // namespace kx
