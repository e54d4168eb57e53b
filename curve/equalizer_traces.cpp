// The measurement lines of the curve control. They are drawn straight from
// point to point (a measurement is data, not a curve to be smoothed) and
// kept inside the plot.
#include "curve/equalizer_widget.h"

#include "curve/frequency_grid.h"

#include <QPainter>
#include <algorithm>
#include <QPolygon>

namespace kx {
namespace {

// Passed to QColor::fromRgba, so the top byte is alpha and fillRect blends the shade over the grid
// and curves already painted.
constexpr quint32 kDipShade = 0x30FF4040;

struct TraceStyle {
    quint32 color;
    int width;  // at scale 100
    Qt::PenStyle pen;
};

// The caller multiplies the width by Scale()/100 and keeps it at least one pixel. A kind outside
// the four cases gets a thin solid white line.
TraceStyle StyleOf(TraceKind kind)
{
    switch (kind) {
    case TraceKind::Measured: return {0xFF9AA3AF, 1, Qt::SolidLine};
    case TraceKind::Target: return {0xFF4CAF6A, 1, Qt::DashLine};
    case TraceKind::Predicted: return {0xFFFFB020, 2, Qt::SolidLine};
    case TraceKind::Preview: return {0xFFFF5A5A, 2, Qt::DashLine};
    }
    return {0xFFFFFFFF, 1, Qt::SolidLine};
}

} // namespace

// Each line keeps only the grid points from first to last that lie within 20 to 20000 Hz, and the
// clip rectangle confines everything to the plot. drawnTraces_ gets one point list per line,
// including lines of zero or one point that draw nothing, so its order matches traces_.lines.
void UIEqualizer::PaintTraces(QPainter &p, const CurveGeometry &g)
{
    drawnTraces_.clear();
    if (traces_.Empty())
        return;
    const PixelRect &plot = g.Plot();
    p.save();
    p.setClipRect(QRect(QPoint(plot.left, plot.top), QPoint(plot.right - 1, plot.bottom - 1)));
    for (const auto &dip : traces_.dips) {
        const int a = g.FreqToX(dip[0]), b = g.FreqToX(dip[1]);
        // std::max keeps the right edge at or after a, so a dip whose high end maps left of its
        // low end still shades one column rather than a negative width.
        p.fillRect(QRect(QPoint(a, plot.top), QPoint(std::max(a, b), plot.bottom - 1)), QColor::fromRgba(kDipShade));
    }
    p.setRenderHint(QPainter::Antialiasing, true);
    const auto &hz = FrequencyGrid();
    for (const CurveTrace &t : traces_.lines) {
        std::vector<PixelPoint> pts;
        // Clamping the start to 0 and stopping at kCurvePoints keeps the index on the grid. The
        // default last of -1 draws nothing.
        for (int i = std::max(t.first, 0); i <= t.last && i < kCurvePoints; ++i) {
            if (hz[size_t(i)] < kPlotLowHz || hz[size_t(i)] > kPlotHighHz)
                continue;
            // Levels are clamped to ±100 dB before LevelToY, so an extreme measured value maps to
            // a finite y that the clip cuts off.
            pts.push_back({g.FreqToX(hz[size_t(i)]), g.LevelToY(std::clamp(t.db[size_t(i)], -100.0, 100.0))});
        }
        const TraceStyle st = StyleOf(t.kind);
        QPen pen(QColor::fromRgba(st.color), std::max(1, st.width * g.Scale() / 100));
        pen.setStyle(st.pen);
        p.setPen(pen);
        QPolygon line;
        for (const PixelPoint &pt : pts)
            line << QPoint(pt.x, pt.y);
        if (line.size() > 1)
            p.drawPolyline(line);
        drawnTraces_.push_back(std::move(pts));
    }
    p.restore();
}

} // namespace kx
