/*
 * A Qt widget that draws the equaliser curve plot and turns pointer actions into band, Q and
 * crossover edits. The setters store bands, handles, curves and traces, then lay out hit
 * rectangles through CurveGeometry. paintEvent blits a cached backdrop image (frame, grid, logo or
 * flat text, and the other outputs' curves) and paints the traces, the edited curve, labels and
 * handles over it. It then records what it drew in painted_. Mouse events select a band or capture
 * a handle, and ApplyDrag edits the value and notifies the nearest WindowImplBase ancestor.
 * UpdateChanged then repaints only what differs from painted_, unless the backdrop has to be
 * rebuilt.
 */
#include "curve/equalizer_widget.h"

#include "controls/control_factory.h"
#include "curve/frequency_grid.h"
#include "ui/language_manager.h"
#include "ui/notify.h"
#include "ui/resource_manager.h"
#include "ui/skin_pass.h"
#include "ui/window_impl_base.h"

#include <QDynamicPropertyChangeEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QStyleOption>
#include <algorithm>
#include <optional>
#include <cmath>

// Trace lines of the control: off unless QT_LOGGING_RULES="kx.curve.debug=true".
Q_LOGGING_CATEGORY(lcCurve, "kx.curve", QtWarningMsg)

namespace kx {

namespace {

constexpr quint32 kGridColor = 0xFF596274;
constexpr quint32 kFlatTextColor = 0x77777777;
constexpr quint32 kOtherCurveColor = 0xFF646464;
constexpr quint32 kCurrentCurveColor = 0xFF026DF9;
constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kRed = 0xFFFF0000;
// Vertical grid lines. PaintBackdrop skips the 20000 entry.
constexpr int kGridFrequencies[] = {20,   30,   40,   50,   60,   70,   80,   90,   100,  200,
                                    300,  400,  500,  600,  700,  800,  900,  1000, 2000, 3000,
                                    4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000};
// 0 dB is absent because the zero line is drawn solid at ZeroY.
constexpr int kGridLevels[] = {-15, -10, -5, 5, 10};
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine;

// PixelRect excludes its right and bottom edges, while QRect(QPoint, QPoint) includes both
// corners, hence the -1. For example, {0,0,10,5} becomes x 0..9 and y 0..4, which is still 10 by
// 5.
QRect ToQRect(const PixelRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

PixelPoint PointerAt(const QMouseEvent *e)
{
    const QPoint p = e->position().toPoint();
    return {p.x(), p.y()};
}

// Cleared rectangles (a hidden handle, no selection) are empty and so never hit.
bool InRect(const PixelRect &r, PixelPoint p)
{
    return !r.Empty() && r.Contains(p.x, p.y);
}

// One chain of cubic Bezier segments through the list: the first point
// starts it, each segment takes the next three; the list's last point is left out.
//
// Drawn as the short straight pieces Qt cuts the chain into anyway, as
// separate lines: a wide antialiased path goes through Qt's general stroker
// (about a millisecond for a curve across the plot, most of a drag step),
// separate lines through its line rasteriser, five times faster. Flat caps,
// so the pieces meet end to end. A segment whose four points all lie outside
// `clip` (a filter's slope far below the plot) cannot reach it and is not drawn.
void DrawBezierChain(QPainter &p, const std::vector<PixelPoint> &pts, const QRect &clip)
{
    // n is 1 + 3k for k whole segments. Below 4 there is not even one segment.
    const size_t n = BezierPointCount(pts.size());
    if (n < 4)
        return;
    // A segment just outside the clip can still reach it with half the pen width, so the test area
    // grows by at least 2 pixels or the pen width.
    const qreal margin = std::max<qreal>(2, p.pen().widthF());
    const QRectF reach = QRectF(clip).adjusted(-margin, -margin, margin, margin);
    auto at = [&](size_t i) { return QPointF(pts[i].x, pts[i].y); };
    QPainterPath path(at(0));
    for (size_t i = 1; i + 2 < n; i += 3) {
        // The box spans the segment's start point pts[i-1] and its three further points. A cubic
        // Bezier lies inside the hull of its four points, so a box wholly outside reach means no
        // pixel of the segment can show.
        qreal left = pts[i - 1].x, right = left, top = pts[i - 1].y, bottom = top;
        for (size_t k = i; k < i + 3; ++k) {
            left = std::min<qreal>(left, pts[k].x);
            right = std::max<qreal>(right, pts[k].x);
            top = std::min<qreal>(top, pts[k].y);
            bottom = std::max<qreal>(bottom, pts[k].y);
        }
        if (right < reach.left() || left > reach.right() || bottom < reach.top() || top > reach.bottom())
            path.moveTo(at(i + 2));
        else
            path.cubicTo(at(i), at(i + 1), at(i + 2));
    }
    QVector<QLineF> lines;
    lines.reserve(4 * int(n));
    // toSubpathPolygons flattens the curves, giving one polyline per subpath. A skipped segment
    // therefore leaves a gap instead of a straight jump.
    for (const QPolygonF &piece : path.toSubpathPolygons())
        for (qsizetype k = 1; k < piece.size(); ++k)
            lines.append(QLineF(piece[k - 1], piece[k]));
    QPen pen = p.pen();
    pen.setCapStyle(Qt::FlatCap);
    p.setPen(pen);
    p.drawLines(lines);
}

} // namespace

UIEqualizer::UIEqualizer(QWidget *parent) : QWidget(parent)
{
    // Tracking delivers mouseMoveEvent with no button held, which the hover selection and cursor
    // changes rely on.
    setMouseTracking(true);
    // paintEvent covers every pixel with the opaque backdrop, so Qt need not clear the widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int UIEqualizer::ScalePercent() const
{
    // Integer percent of 96 dpi: 96 gives 100, 120 gives 125, 144 gives 150.
    return WindowDpi(this) * 100 / 96;
}

CurveGeometry UIEqualizer::Geometry() const
{
    return CurveGeometry(PixelRect{0, 0, width(), height()}, ScalePercent());
}

EqBand UIEqualizer::Band(int index) const
{
    // An index outside 0..kMaxBands-1 gives a default-constructed EqBand.
    return index >= 0 && index < kMaxBands ? bands_[size_t(index)] : EqBand{};
}

PixelPoint UIEqualizer::BandPoint(int index) const
{
    return index >= 0 && index < count_ ? points_[size_t(index)] : PixelPoint{};
}

PixelRect UIEqualizer::BandLabelRect(int index) const
{
    return index >= 0 && index < count_ ? labels_[size_t(index)] : PixelRect{};
}

// Both rectangles are those of the last LayoutSelected. They are empty outside PEQ mode or with no
// selection.
void UIEqualizer::QHandleRects(PixelRect &left, PixelRect &right) const
{
    left = qLeft_;
    right = qRight_;
}

void UIEqualizer::SetCurveColors(const QString &text)
{
    colors_.clear();
    // Whitespace and '#' both separate colours, so "#FF00FF00 #FF0000FF" gives two ARGB values,
    // for outputs 0 and 1. A part that fails to parse is dropped, so the later colours move to
    // earlier outputs.
    static const QRegularExpression separators(QStringLiteral("[\\s#]+"));
    for (const QString &part : text.split(separators, Qt::SkipEmptyParts)) {
        bool ok = false;
        const quint32 argb = part.toUInt(&ok, 16);
        if (ok)
            colors_.push_back(argb);
    }
    backdropDirty_ = true;
}

void UIEqualizer::SetBands(std::span<const EqBand> bands, int selected)
{
    // Bands beyond kMaxBands are ignored.
    count_ = int(std::min<size_t>(bands.size(), kMaxBands));
    const bool wasFlat = allFlat_;
    allFlat_ = true;
    for (int i = 0; i < count_; ++i) {
        bands_[size_t(i)] = bands[size_t(i)];
        // Any nonzero gain clears allFlat_. Only a change of the flag dirties the backdrop,
        // because the all-flat text is drawn there.
        if (bands_[size_t(i)].eqGain != 0.0f)
            allFlat_ = false;
    }
    if (allFlat_ != wasFlat)
        backdropDirty_ = true;
    // An out-of-range selection becomes -1, and text_ then keeps its previous band number, which
    // Send reads.
    selected_ = selected >= 0 && selected < count_ ? selected : -1;
    if (selected_ >= 0)
        text_ = QString::number(selected_);
    Layout();
}

void UIEqualizer::SetHandles(int highPassHz, int lowPassHz)
{
    // A frequency outside 20..20000 Hz becomes -1. LayoutHandles, paintEvent and ApplyDrag treat
    // values of 0 or below as a hidden handle.
    hpFreq_ = highPassHz >= kPlotLowHz && highPassHz <= kPlotHighHz ? highPassHz : -1;
    lpFreq_ = lowPassHz >= kPlotLowHz && lowPassHz <= kPlotHighHz ? lowPassHz : -1;
    qCDebug(lcCurve, "setCurEqHpLp mHpFreq(%d)", hpFreq_);
    LayoutHandles(Geometry());
}

void UIEqualizer::SetCurves(const Row<Curve, kOutputCount> &x, const Row<Curve, kOutputCount> &y, int count,
                            int current, const PerOutput &shown)
{
    const int n = std::clamp(count, 0, kOutputCount);
    // The backdrop holds the other outputs' curves, so it is dirtied only when the count, the
    // current output or the shown set changes. A shown, non-current curve that differs also
    // dirties it. The edited curve is redrawn on every paint and does not count. The loop stops
    // once the backdrop is dirty.
    if (n != curveCount_ || current != current_ || shown != shown_)
        backdropDirty_ = true;
    for (int i = 0; i < n && !backdropDirty_; ++i)
        if (i != current && shown[size_t(i)] && (curveX_[size_t(i)] != x[size_t(i)] || curveY_[size_t(i)] != y[size_t(i)]))
            backdropDirty_ = true;
    curveX_ = x;
    curveY_ = y;
    curveCount_ = n;
    current_ = current;
    shown_ = shown;
    UpdateChanged();
}

void UIEqualizer::SetTraces(CurveTraces traces)
{
    traces_ = std::move(traces);
    update();
}

void UIEqualizer::SetMode(int mode)
{
    // Any mode other than kPeq becomes kGeq.
    mode_ = mode == kPeq ? kPeq : kGeq;
    Layout();
    update();
}

// index must be below kMaxBands. The callers pass indexes below count_.
void UIEqualizer::PlaceBand(const CurveGeometry &g, int index)
{
    const EqBand &b = bands_[size_t(index)];
    points_[size_t(index)] = {g.FreqToX(b.freq), g.LevelToY(b.eqGain)};
    labels_[size_t(index)] = g.LabelRect(points_[size_t(index)]);
}

void UIEqualizer::Layout()
{
    const CurveGeometry g = Geometry();
    for (int i = 0; i < count_; ++i)
        PlaceBand(g, i);
    LayoutSelected(g);
    LayoutHandles(g);
    laidOut_ = true;
}

void UIEqualizer::LayoutSelected(const CurveGeometry &g)
{
    // Clearing first leaves empty rectangles when nothing is selected. InRect and ChangedRegion
    // treat those as absent.
    qLeft_ = qRight_ = infoRect_ = PixelRect{};
    infoText_.clear();
    if (selected_ < 0 || selected_ >= count_)
        return;
    // The selected band is placed again here because a drag changes its gain or frequency without
    // calling PlaceBand until release. This keeps its label under the pointer.
    PlaceBand(g, selected_);
    const EqBand &b = bands_[size_t(selected_)];
    const PixelPoint pt = points_[size_t(selected_)];
    const bool peq = mode_ == kPeq;
    // In PEQ mode, freq 1000, Q 0.7071 and gain -3 give "1000 Hz 0.71 Q -3.0 dB". The Q is
    // formatted to two decimals first and inserted with %s.
    infoText_ = peq ? QString::asprintf("%d Hz %s Q %.1f dB", b.freq,
                                        qPrintable(QString::asprintf("%0.2f", double(b.eqFactor))),
                                        double(b.eqGain))
                    : QString::asprintf("%.1f dB", double(b.eqGain));
    infoRect_ = g.InfoRect(pt, peq);
    if (peq)
        g.QHandles(pt, b.eqFactor, qLeft_, qRight_);
}

void UIEqualizer::LayoutHandles(const CurveGeometry &g)
{
    hpRect_ = hpFreq_ > 0 ? g.HighPassHandle(hpFreq_) : PixelRect{};
    lpRect_ = lpFreq_ > 0 ? g.LowPassHandle(lpFreq_) : PixelRect{};
}

bool UIEqualizer::event(QEvent *e)
{
    // These events can change colours and fonts that are baked into the backdrop image.
    if (e->type() == QEvent::StyleChange || e->type() == QEvent::PaletteChange || e->type() == QEvent::FontChange)
        backdropDirty_ = true;
    if (e->type() == QEvent::DynamicPropertyChange) {
        const QByteArray name = static_cast<QDynamicPropertyChangeEvent *>(e)->propertyName();
        const QVariant v = property(name.constData());
        // Layouts set these as dynamic properties. Every dynamic property change dirties the
        // backdrop and repaints, whatever its name.
        if (name == "bypassfont")
            SetBypassFont(v.toString().trimmed().toInt());
        else if (name == "curvecolor")
            SetCurveColors(v.toString());
        else if (name == "curvelogo")
            SetCurveLogo(v.toString());
        backdropDirty_ = true;
        update();
    }
    return QWidget::event(e);
}

void UIEqualizer::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // A new size moves every point and label, and the backdrop image must match the size.
    backdropDirty_ = true;
    Layout();
}

void UIEqualizer::PaintBackdrop(QPainter &p, const CurveGeometry &g, const QString &flatText)
{
    const int s = g.Scale();
    const PixelRect &plot = g.Plot();
    const QRect plotRect = ToQRect(plot);
    // 1. background and frame
    QStyleOption opt;
    opt.initFrom(this);
    // The palette fill comes first so the opaque image has no undefined pixels. PE_Widget then
    // lets a style sheet background paint over it.
    p.fillRect(rect(), palette().color(backgroundRole()));
    style()->drawPrimitive(QStyle::PE_Widget, &opt, &p, this);
    const QColor grid = QColor::fromRgba(kGridColor);
    // The integer width is 0 below scale 100, which Qt draws as a one-pixel cosmetic pen.
    QPen gridPen(grid, s / 100);
    p.setPen(gridPen);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plotRect);

    // 2. grid
    p.drawLine(plot.left, g.ZeroY(), plot.right, g.ZeroY());
    QPen dotted = gridPen;
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    for (int level : kGridLevels) {
        const int y = g.LevelToY(level);
        p.drawLine(plot.left, y, plot.right, y);
    }
    p.setPen(gridPen);
    for (int hz : kGridFrequencies) {
        if (hz == kPlotHighHz)
            continue;
        const int x = g.FreqToX(hz);
        p.drawLine(x, plot.top, x, plot.bottom);
    }

    // 3. logo, or the all-flat text
    if (!logo_.isEmpty()) {
        const QPixmap image = ResourceManager::Instance().Image(logo_, WindowDpi(this));
        if (!image.isNull())
            p.drawPixmap(plotRect, image);
    } else if (allFlat_) {
        QFont f = font();
        if (bypassFont_ >= 0) {
            // bypassFont_ selects a window property named "font" plus its number, holding a
            // QFont::toString description. If the property is absent or empty, the widget font is
            // kept.
            const QString desc = window()->property(qPrintable(QStringLiteral("font%1").arg(bypassFont_))).toString();
            if (!desc.isEmpty())
                f.fromString(desc);
        }
        p.setFont(f);
        p.setPen(QColor::fromRgba(kFlatTextColor));
        // The text is moved down 40 pixels, not scaled.
        p.drawText(plotRect.adjusted(0, 40, 0, 0), kTextFlags, flatText);
    }

    // 4. the other shown outputs
    p.setRenderHint(QPainter::Antialiasing, true);
    // When the edited output has its own colour, the other curves are drawn 2 wide instead of 3,
    // both scaled.
    const bool currentHasColor = current_ >= 0 && size_t(current_) < colors_.size();
    for (int i = 0; i < kOutputCount; ++i) {
        // Every entry is cleared first, so hidden outputs keep no stale point list.
        drawn_[size_t(i)].clear();
        if (i == current_ || i >= curveCount_ || !shown_[size_t(i)])
            continue;
        drawn_[size_t(i)] = Points(g, i, false);
        const quint32 color = size_t(i) < colors_.size() ? colors_[size_t(i)] : kOtherCurveColor;
        p.setPen(QPen(QColor::fromRgba(color), (currentHasColor ? 2 : 3) * s / 100));
        // The backdrop is always painted whole, so the clip is the full widget rectangle.
        DrawBezierChain(p, drawn_[size_t(i)], rect());
    }
}

std::vector<PixelPoint> UIEqualizer::Points(const CurveGeometry &g, int output, bool current)
{
    const auto &hzGrid = FrequencyGrid();
    // The grid's x positions are cached and remapped only when the plot width changes.
    if (gridXWidth_ != g.Plot().Width()) {
        for (size_t i = 0; i < hzGrid.size(); ++i)
            gridX_[i] = g.FreqToX(hzGrid[i]);
        gridXWidth_ = g.Plot().Width();
    }
    const Curve &hz = curveX_[size_t(output)];
    // The cache goes to CurvePointList only when this output's frequencies equal the shared grid
    // array, compared element by element. Otherwise each frequency is mapped again.
    return CurvePointList(g, hz, curveY_[size_t(output)], current, hz == hzGrid ? gridX_.data() : nullptr);
}

void UIEqualizer::paintEvent(QPaintEvent *e)
{
    qCDebug(lcCurve, "DoPaint!!");
    const int s = ScalePercent();
    const CurveGeometry g = Geometry();
    // The first paint lays out everything. Later paints only refresh the selection and handles,
    // because the setters and drags already place the bands.
    if (!laidOut_)
        Layout();
    else {
        LayoutSelected(g);
        LayoutHandles(g);
    }
    const QString flatText = Tr(QStringLiteral("${all_bypass}"));
    const qreal dpr = devicePixelRatioF();
    // The image is rebuilt when it is dirty or when the scale, the translated flat text or the
    // device size changes. For example, a 400x200 widget at ratio 1.5 needs a 600x300 image.
    if (backdropDirty_ || backdropScale_ != s || backdropFlatText_ != flatText ||
        backdrop_.size() != size() * dpr) {
        // Everything under the edited output's curve changes only with the
        // other outputs' curves, the size or the attributes: a drag repaints
        // the edited curve over this picture.
        backdrop_ = QImage(size() * dpr, QImage::Format_RGB32);  // opaque: blitted, not blended
        backdrop_.setDevicePixelRatio(dpr);
        QPainter bp(&backdrop_);
        PaintBackdrop(bp, g, flatText);
        backdropDirty_ = false;
        backdropScale_ = s;
        backdropFlatText_ = flatText;
    }
    QPainter p(this);
    // The image's device pixel ratio makes it cover the widget exactly at logical (0,0).
    p.drawImage(QPoint(0, 0), backdrop_);
    PaintTraces(p, g);

    // 5. the output being edited
    p.setRenderHint(QPainter::Antialiasing, true);
    if (current_ >= 0 && current_ < curveCount_) {
        drawn_[size_t(current_)] = Points(g, current_, true);
        p.setPen(QPen(QColor::fromRgba(kCurrentCurveColor), 2 * s / 100));
        // Clipping to the update rectangle skips segments that a partial repaint does not cover.
        DrawBezierChain(p, drawn_[size_t(current_)], e->rect());
    }
    p.setRenderHint(QPainter::Antialiasing, false);

    // 6. band numbers (laying out a text costs even where it is clipped away)
    p.setFont(font());
    // Labels outside the update region are skipped, so no text layout is done for them.
    const QRegion &region = e->region();
    for (int i = 0; i < count_; ++i) {
        const QRect label = ToQRect(labels_[size_t(i)]);
        if (!region.intersects(label))
            continue;
        p.setPen(QColor::fromRgba(i == selected_ ? kRed : kWhite));
        p.drawText(label, kTextFlags, QString::number(i + 1));
    }

    // 7. the selected band's info and Q handles
    if (selected_ >= 0) {
        p.setPen(QColor::fromRgba(kRed));
        p.drawText(ToQRect(infoRect_), kTextFlags, infoText_);
        if (mode_ == kPeq) {
            p.fillRect(ToQRect(qLeft_), QColor::fromRgba(kRed));
            p.fillRect(ToQRect(qRight_), QColor::fromRgba(kRed));
        }
    }

    // 8. crossover handles
    if (hpFreq_ > 0) {
        // The captured handle is drawn red.
        p.setPen(QColor::fromRgba(capture_ == kHighPass ? kRed : kWhite));
        p.drawText(ToQRect(hpRect_), kTextFlags, QStringLiteral("H"));
    }
    if (lpFreq_ > 0) {
        p.setPen(QColor::fromRgba(capture_ == kLowPass ? kRed : kWhite));
        p.drawText(ToQRect(lpRect_), kTextFlags, QStringLiteral("L"));
    }

    // This snapshot records what is now on screen. ChangedRegion compares it with the next state,
    // so it has to be refreshed at the end of every paint.
    painted_.valid = true;
    // Only the edited output's curve is kept, because the others live in the backdrop.
    painted_.curve = current_ >= 0 && current_ < curveCount_ ? drawn_[size_t(current_)] : std::vector<PixelPoint>{};
    painted_.labels = labels_;
    painted_.count = count_;
    painted_.selected = selected_;
    painted_.capture = capture_;
    painted_.mode = mode_;
    painted_.info = infoRect_;
    painted_.infoText = infoText_;
    painted_.qLeft = qLeft_;
    painted_.qRight = qRight_;
    painted_.hp = hpFreq_ > 0 ? hpRect_ : PixelRect{};
    painted_.lp = lpFreq_ > 0 ? lpRect_ : PixelRect{};
}

int UIEqualizer::HitBand(PixelPoint p) const
{
    // Where labels overlap, the lowest index wins.
    for (int i = 0; i < count_; ++i)
        if (InRect(labels_[size_t(i)], p))
            return i;
    return -1;
}

bool UIEqualizer::OnQHandle(PixelPoint p) const
{
    // Q handles count only in PEQ mode with a band selected.
    return mode_ == kPeq && selected_ >= 0 && (InRect(qLeft_, p) || InRect(qRight_, p));
}

void UIEqualizer::Select(int band)
{
    // There is no range check. Callers pass a HitBand result.
    selected_ = band;
    text_ = QString::number(band);
}

void UIEqualizer::Send(CurvePointKind kind)
{
    CurveEdit edit;
    edit.kind = kind;
    // The band number comes from text_, which Select and SetBands keep in step with the selection.
    edit.band = text_.toInt();
    edit.point = Band(edit.band);
    // The frequency is given for crossover edits. Band edits carry -1.
    edit.hz = kind == CurvePointKind::HighPass ? hpFreq_ : kind == CurvePointKind::LowPass ? lpFreq_ : -1;
    TNotifyUI msg;
    msg.sType = QString::fromLatin1(CurveNotificationType(kind));
    msg.pSender = this;
    msg.wParam = uintptr_t(edit.band);
    msg.detail = edit;
    // The notification goes to the first WindowImplBase among the ancestors. If there is none, it
    // is not delivered.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *wnd = qobject_cast<WindowImplBase *>(w)) {
            wnd->SendNotify(msg);
            return;
        }
}

void UIEqualizer::mouseMoveEvent(QMouseEvent *e)
{
    const PixelPoint pos = PointerAt(e);
    // With nothing captured, a move only hovers. Hovering over a different band selects it and
    // notifies at once.
    if (capture_ == kNone) {
        const int band = HitBand(pos);
        if (band >= 0) {
            setCursor(Qt::PointingHandCursor);
            if (band != selected_) {
                Select(band);
                Send(CurvePointKind::Band);
                update();
            }
        } else if (OnQHandle(pos) || InRect(hpRect_, pos) || InRect(lpRect_, pos)) {
            setCursor(Qt::SizeHorCursor);
        } else {
            setCursor(Qt::ArrowCursor);
        }
        return;
    }
    // While a handle is captured, the pointer is limited by CurveGeometry::Limit and applied as a
    // move.
    ApplyDrag(Geometry().Limit(pos), false);
}

void UIEqualizer::mousePressEvent(QMouseEvent *e)
{
    // The order decides overlaps: Q handles, then band labels, then the high-pass handle, then the
    // low-pass handle. Only the left button starts a capture.
    if (e->button() != Qt::LeftButton)
        return;
    const PixelPoint pos = PointerAt(e);
    if (OnQHandle(pos)) {
        capture_ = kQHandle;
        setCursor(Qt::SizeHorCursor);
    } else if (const int band = HitBand(pos); band >= 0) {
        Select(band);
        capture_ = kBandPoint;
        setCursor(mode_ == kPeq ? Qt::SizeAllCursor : Qt::SizeVerCursor);
    } else if (InRect(hpRect_, pos)) {
        capture_ = kHighPass;
        // Capturing a crossover handle drops the band selection, which also hides the info label
        // and Q handles.
        selected_ = -1;
        setCursor(Qt::SizeHorCursor);
    } else if (InRect(lpRect_, pos)) {
        capture_ = kLowPass;
        selected_ = -1;
        setCursor(Qt::SizeHorCursor);
    } else {
        return;
    }
    update();
}

void UIEqualizer::mouseReleaseEvent(QMouseEvent *e)
{
    if (capture_ == kNone || e->button() != Qt::LeftButton)
        return;
    // The kind is kept before capture_ is cleared, so the cursor can depend on it.
    const int was = capture_;
    // A release applies the final position and always notifies. The move branches below check this
    // flag.
    ApplyDrag(Geometry().Limit(PointerAt(e)), true);
    capture_ = kNone;
    setCursor(was == kBandPoint ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

void UIEqualizer::ApplyDrag(PixelPoint p, bool release)
{
    const CurveGeometry g = Geometry();
    std::optional<CurvePointKind> notify;
    switch (capture_) {
    case kBandPoint: {
        if (selected_ < 0)
            return;
        EqBand &b = bands_[size_t(selected_)];
        qCDebug(lcCurve, release ? "INDEX_CAPTURED up x(%d) y(%d) " : "INDEX_CAPTURED move x(%d) y(%d) ", p.x, p.y);
        const float level = g.YToLevel(p.y);
        bool changed = false;
        // During a move, gain changes of 0.001 dB or less are ignored, so no notification is sent.
        // A release always writes the gain.
        if (release || std::fabs(level - b.eqGain) > 0.001f) {
            b.eqGain = level;
            changed = true;
        }
        if (mode_ == kPeq) {
            // In GEQ mode only the gain follows the pointer. In PEQ mode the frequency does too,
            // clamped to 20..20000 Hz.
            const int hz = std::clamp(g.XToFreq(p.x), kPlotLowHz, kPlotHighHz);
            if (release || hz != b.freq) {
                b.freq = hz;
                changed = true;
            }
        }
        qCDebug(lcCurve, "freq (%d) gain(%.2f) ", b.freq, double(b.eqGain));
        // During moves, the band's point and label are refreshed by LayoutSelected in
        // ChangedRegion or paintEvent. A release places it here directly.
        if (release)
            PlaceBand(g, selected_);
        if (changed)
            notify = CurvePointKind::Band;
        break;
    }
    case kQHandle: {
        if (selected_ < 0)
            return;
        EqBand &b = bands_[size_t(selected_)];
        const int bandX = points_[size_t(selected_)].x;
        qCDebug(lcCurve, "FACTOR_CAPTURED index %d move x(%d) y(%d) ", selected_, p.x, p.y);
        qCDebug(lcCurve, "len (%d) ", p.x - bandX);
        qCDebug(lcCurve, "abs len (%d) ", std::abs(p.x - bandX));
        const float q = g.QFromDrag(p.x, bandX);
        // Q notifications need a change of at least 0.01 during a move.
        if (release || std::fabs(q - b.eqFactor) >= 0.01f) {
            b.eqFactor = q;
            notify = CurvePointKind::Band;
        }
        break;
    }
    case kHighPass: {
        const int hz = g.XToFreq(p.x);
        if (release)
            qCDebug(lcCurve, "HP_CAPTURED move x(%d) y(%d) mHpFreq(%d)", p.x, p.y, hpFreq_);
        else
            qCDebug(lcCurve, "HP_CAPTURED move x(%d) y(%d) mCurrentControlIndex(%d) mHpFreq(%d)", p.x, p.y,
                    selected_, hpFreq_);
        // The high-pass frequency must stay below lpFreq_. A position at or above it leaves
        // hpFreq_ unchanged, but a release still notifies with the current value.
        if (hz < lpFreq_ && (release || hz != hpFreq_)) {
            hpFreq_ = hz;
            notify = CurvePointKind::HighPass;
        }
        if (release)
            notify = CurvePointKind::HighPass;
        break;
    }
    case kLowPass: {
        const int hz = g.XToFreq(p.x);
        if (release)
            qCDebug(lcCurve, "HP_CAPTURED move x(%d) y(%d) mLpFreq(%d)", p.x, p.y, lpFreq_);
        else
            qCDebug(lcCurve, "LP_CAPTURED move x(%d) y(%d) mCurrentControlIndex(%d) mHpFreq(%d)", p.x, p.y,
                    selected_, hpFreq_);
        // The low-pass frequency must stay above hpFreq_. With the high-pass hidden at -1, any
        // mapped frequency above -1 passes.
        if (hz > hpFreq_ && (release || hz != lpFreq_)) {
            lpFreq_ = hz;
            notify = CurvePointKind::LowPass;
        }
        if (release)
            notify = CurvePointKind::LowPass;
        break;
    }
    default:
        return;
    }
    // The handles are laid out again because a crossover frequency may have moved.
    LayoutHandles(g);
    if (notify)
        Send(*notify);
    UpdateChanged();
}

// Rebuilds the selection and handle layout, then collects the rectangles of every item whose
// position, text or colour differs from the painted_ snapshot.
QRegion UIEqualizer::ChangedRegion()
{
    const CurveGeometry g = Geometry();
    LayoutSelected(g);
    LayoutHandles(g);
    QRegion dirty;
    // One pixel around every rectangle: text is antialiased.
    auto add = [&](const PixelRect &r) {
        if (!r.Empty())
            dirty += ToQRect(r).adjusted(-1, -1, 1, 1);
    };
    auto both = [&](const PixelRect &before, const PixelRect &now) {
        if (before != now) {
            add(before);
            add(now);
        }
    };
    // The loop runs to the larger of the two counts, so labels of removed bands are erased. A
    // change in which band is selected recolours both labels.
    for (int i = 0; i < std::max(count_, painted_.count); ++i) {
        const PixelRect before = i < painted_.count ? painted_.labels[size_t(i)] : PixelRect{};
        const PixelRect now = i < count_ ? labels_[size_t(i)] : PixelRect{};
        if (before != now || (i == painted_.selected) != (i == selected_)) {
            add(before);
            add(now);
        }
    }
    if (painted_.info != infoRect_ || painted_.infoText != infoText_) {
        add(painted_.info);
        add(infoRect_);
    }
    both(painted_.qLeft, qLeft_);
    both(painted_.qRight, qRight_);
    if (painted_.capture != capture_ || painted_.mode != mode_) {
        // Colours of the handles and the Q handles follow these.
        add(painted_.hp), add(painted_.lp), add(hpRect_), add(lpRect_);
        add(painted_.qLeft), add(painted_.qRight), add(qLeft_), add(qRight_);
    } else {
        both(painted_.hp, hpRect_);
        both(painted_.lp, lpRect_);
    }

    // The edited curve: the stretch between the first and the last point
    // that moved, widened by a Bezier segment on each side (a segment lies
    // in the hull of its four points) and by the pen.
    const std::vector<PixelPoint> now =
        current_ >= 0 && current_ < curveCount_ ? Points(g, current_, true) : std::vector<PixelPoint>{};
    const std::vector<PixelPoint> &before = painted_.curve;
    // A different number of points cannot be matched point by point, so the whole widget is
    // repainted.
    if (now.size() != before.size())
        return QRegion(rect());
    size_t first = now.size(), last = 0;
    for (size_t i = 0; i < now.size(); ++i)
        if (now[i] != before[i]) {
            first = std::min(first, i);
            last = i;
        }
    if (first < now.size()) {
        // The stretch widens by three points, one Bezier segment, on each side. For example,
        // changes at points 10..12 give points 7..15.
        const size_t from = first >= 3 ? first - 3 : 0;
        const size_t to = std::min(now.size() - 1, last + 3);
        int left = now[from].x, right = left, top = now[from].y, bottom = top;
        for (size_t i = from; i <= to; ++i)
            for (const PixelPoint &pt : {now[i], before[i]}) {
                left = std::min(left, pt.x);
                right = std::max(right, pt.x);
                top = std::min(top, pt.y);
                bottom = std::max(bottom, pt.y);
            }
        // The margin is the edited curve's pen width plus 2 for antialiasing. At scale 150 this
        // gives 3 + 2 = 5 pixels.
        const int pen = 2 * g.Scale() / 100 + 2;
        dirty += QRect(QPoint(left - pen, top - pen), QPoint(right + pen, bottom + pen)).intersected(rect());
    }
    return dirty;
}

void UIEqualizer::UpdateChanged()
{
    const int s = ScalePercent();
    const qreal dpr = devicePixelRatioF();
    // With no snapshot, or a backdrop that must be rebuilt, only a full repaint is correct.
    if (!painted_.valid || backdropDirty_ || backdropScale_ != s || backdrop_.size() != size() * dpr) {
        update();
        return;
    }
    const QRegion dirty = ChangedRegion();
    if (!dirty.isEmpty())
        update(dirty);
}

void RegisterCurveControl()
{
    // The factory builds a UIEqualizer for the layout control kind "Curve".
    RegisterControlKind(QStringLiteral("Curve"), [](QWidget *parent) { return new UIEqualizer(parent); });
}

namespace {
// Any program that links the curve control gets it for the layouts' "Curve".
const bool kRegistered = (RegisterCurveControl(), true);
} // namespace

} // namespace kx
