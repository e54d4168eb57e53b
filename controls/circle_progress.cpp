/*
 * Paints a QProgressBar as a ring. The two colours are stored as ARGB numbers, which layout
 * properties read and write as texts. paintEvent stacks three layers: a full background disc, a
 * foreground pie sized by SweepDegrees, and a white inner disc.
 */
#include "controls/circle_progress.h"

#include "controls/color_attr.h"

#include <QPainter>

namespace kx {

CCircleProgressUI::CCircleProgressUI(QWidget *parent) : QProgressBar(parent)
{
    // Text starts hidden, so the label in the middle is drawn only after the owner turns it back
    // on.
    setTextVisible(false);
}

int CCircleProgressUI::SweepDegrees(int minimum, int maximum, int value)
{
    const int span = maximum - minimum;
    if (span == 0)
        return 0;  // no range, no ring
    // Truncated toward zero: with range 0..200 and value 50, the sweep is 50 / 200 * 360 = 90
    // degrees.
    return int(float(value) / float(span) * 360.0f);
}

void CCircleProgressUI::SetBkColor(quint32 argb)
{
    bk_ = argb;
    update();
}

void CCircleProgressUI::SetForeColor(quint32 argb)
{
    fore_ = argb;
    update();
}

QString CCircleProgressUI::BkColorText() const { return ColorAttrText(bk_); }
void CCircleProgressUI::SetBkColorText(const QString &t) { SetBkColor(ParseColorAttr(t)); }
QString CCircleProgressUI::ForeColorText() const { return ColorAttrText(fore_); }
void CCircleProgressUI::SetForeColorText(const QString &t) { SetForeColor(ParseColorAttr(t)); }

void CCircleProgressUI::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    const QRect r = rect();
    p.setBrush(QColor::fromRgba(bk_));
    // Qt measures angles in sixteenths of a degree, hence the factor 16.
    p.drawPie(r, 0, 360 * 16);
    // Qt counts counter-clockwise from 3 o'clock: the ring starts at 6 o'clock
    // and runs clockwise.
    const int sweep = SweepDegrees(minimum(), maximum(), value());
    if (sweep != 0) {
        p.setBrush(QColor::fromRgba(fore_));
        p.drawPie(r, -90 * 16, -sweep * 16);
    }
    p.setBrush(QColor::fromRgba(0xFFFFFFFFu));
    // The 10-pixel inset on each side leaves a ring 10 pixels thick at any widget size.
    p.drawEllipse(r.adjusted(10, 10, -10, -10));
    if (isTextVisible() && !text().isEmpty()) {
        p.setPen(palette().color(QPalette::WindowText));
        p.drawText(r, Qt::AlignCenter, text());
    }
}

} // namespace kx
