#pragma once
// Colour attributes of the layouts: one leading character (usually '#')
// and hexadecimal digits, read as a 32-bit ARGB value.
#include <QString>

namespace kx {

// 0 for an empty or unreadable text.
quint32 ParseColorAttr(const QString &text);
// "#AARRGGBB" with lower-case digits, which ParseColorAttr reads back.
QString ColorAttrText(quint32 argb);

} // namespace kx
