/*
 * Keeps a control's colour in the "textcolor" property and styles the control with the RGB part
 * only: 0xFF00A0FF gives "color: #00a0ff".
 */
#include "control/text_color.h"

#include <QVariant>

namespace kx {

void SetTextColor(QWidget *w, quint32 argb)
{
    if (!w)
        return;
    w->setProperty("textcolor", QVariant::fromValue(argb));
    w->setStyleSheet(QStringLiteral("color: #%1;").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')));
}

quint32 TextColor(const QWidget *w)
{
    return w ? w->property("textcolor").value<quint32>() : 0u;
}

} // namespace kx
