/*
 * Converts layout colour texts to and from 32-bit ARGB numbers.
 */
#include "controls/color_attr.h"

namespace kx {

quint32 ParseColorAttr(const QString &text)
{
    if (text.size() < 2)
        return 0;
    bool ok = false;
    // The first character is skipped, whatever it is.
    const quint32 v = text.mid(1).toUInt(&ok, 16);
    return ok ? v : 0;
}

QString ColorAttrText(quint32 argb)
{
    return QStringLiteral("#%1").arg(argb, 8, 16, QChar('0'));
}

} // namespace kx
