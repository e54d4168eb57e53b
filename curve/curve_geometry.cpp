#include "curve/curve_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace kx {

namespace {
const double kLogLow = std::log10(double(kPlotLowHz));
const double kLogSpan = std::log10(double(kPlotHighHz)) - kLogLow;
constexpr double kCurveLowHz = 10.0;
constexpr double kCurveHighHz = 20100.0;

// Moves the span lo..hi, keeping its length, back inside low..high when it
// sticks out on one side.
void KeepInside(int &lo, int &hi, int low, int high)
{
    const int length = hi - lo;
    if (lo < low) {
        lo = low;
        hi = low + length;
    } else if (hi > high) {
        hi = high;
        lo = high - length;
    }
}
} // namespace

int CurveGeometry::FreqToX(double hz) const
{
    // A frequency of 0 or less has no place on a log axis: far left, and so
    // is NaN. Saturated at the int range: an infinity must not reach a cast.
    const double f = std::isnan(hz) ? 1e-3 : std::max(hz, 1e-3);
    const double x = plot_.left + std::trunc(plot_.Width() * (std::log10(f) - kLogLow) / kLogSpan);
    constexpr double kLowest = std::numeric_limits<int>::min(), kHighest = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(x, kLowest, kHighest));
}

int CurveGeometry::XToFreq(int x) const
{
    if (plot_.Width() <= 0)
        return kPlotLowHz;
    return static_cast<int>(std::lround(std::pow(10.0, kLogLow + double(x - plot_.left) * kLogSpan / plot_.Width())));
}

int CurveGeometry::LevelToY(double db) const
{
    const int zero = ZeroY();
    if (db > 0)
        return zero - static_cast<int>(std::lround((zero - plot_.top) * db)) / 12;
    if (db < 0)
        return zero - static_cast<int>(std::lround((plot_.bottom - zero) * db)) / 18;
    return zero;
}

float CurveGeometry::YToLevel(int y) const
{
    const int zero = ZeroY();
    if (y < zero && zero > plot_.top)
        return float((zero - y) * 100 / (zero - plot_.top)) * 12 / 100;
    if (y > zero && plot_.bottom > zero)
        return -float((y - zero) * 100 / (plot_.bottom - zero)) * 18 / 100;
    return 0.0f;
}

PixelRect CurveGeometry::LabelRect(PixelPoint p) const
{
    const int h = Scaled(8);
    PixelRect r{p.x - h, p.y - h, p.x + h, p.y + h};
    KeepInside(r.left, r.right, plot_.left, plot_.right);
    KeepInside(r.top, r.bottom, plot_.top, plot_.bottom);
    return r;
}

namespace {
PixelRect HandleAt(const CurveGeometry &g, int x, int top, int height)
{
    const int half = g.Scaled(7);
    const PixelRect &plot = g.Plot();
    PixelRect r{x - half, top, x + half, top + height};
    KeepInside(r.left, r.right, plot.left, plot.right);
    return r;
}
} // namespace

PixelRect CurveGeometry::HighPassHandle(int hz) const
{
    return HandleAt(*this, FreqToX(hz), LevelToY(-8.0), Scaled(10));
}

PixelRect CurveGeometry::LowPassHandle(int hz) const
{
    return HandleAt(*this, FreqToX(hz), LevelToY(-11.0), Scaled(10) + 2);
}

namespace {
// Vertical band of a label placed beside a band point: above the point near
// the bottom, below it elsewhere, pinned near the top and at the very bottom.
void PlaceBeside(const CurveGeometry &g, int y, int edgeGap, int offset, int height, int &top)
{
    const PixelRect &plot = g.Plot();
    if (y < plot.top + g.Scaled(14))
        top = plot.top + edgeGap;
    else if (y >= plot.bottom - g.Scaled(10))
        top = plot.bottom - edgeGap - height;
    else if (y > plot.bottom - g.Scaled(29))
        top = y - offset - height;
    else
        top = y + offset;
}
} // namespace

void CurveGeometry::QHandles(PixelPoint p, float q, PixelRect &left, PixelRect &right) const
{
    const float qc = std::clamp(q, kMinBandQ, kMaxBandQ);
    const int d = static_cast<int>(std::lround(81.0 / qc)) * scale_ / 100;
    const int half = Scaled(4);
    int top = 0;
    PlaceBeside(*this, p.y, Scaled(12), Scaled(4), Scaled(8), top);
    left = {p.x - d - half, top, p.x - d + half, top + Scaled(8)};
    right = {p.x + d - half, top, p.x + d + half, top + Scaled(8)};
}

PixelRect CurveGeometry::InfoRect(PixelPoint p, bool peq) const
{
    const int half = Scaled(peq ? 75 : 25);
    PixelRect r{p.x - half, 0, p.x + half, 0};
    KeepInside(r.left, r.right, plot_.left, plot_.right);
    PlaceBeside(*this, p.y, Scaled(22), Scaled(14), Scaled(15), r.top);
    r.bottom = r.top + Scaled(15);
    return r;
}

float CurveGeometry::QFromDrag(int x, int bandX) const
{
    const int dist = std::clamp(std::abs(x - bandX), 3, 162);
    return std::clamp(float(scale_ * 81 / 100) / float(dist), kMinBandQ, kMaxBandQ);
}

PixelPoint CurveGeometry::Limit(PixelPoint p) const
{
    return {std::clamp(p.x, plot_.left, plot_.right), std::clamp(p.y, plot_.top, plot_.bottom)};
}

std::vector<PixelPoint> CurvePointList(const CurveGeometry &g, std::span<const double, kCurvePoints> hz,
                                       std::span<const double, kCurvePoints> db, bool current, const int *xs)
{
    std::vector<PixelPoint> out;
    out.reserve(kCurvePoints);
    for (int i = kCurvePoints - 1; i >= 0; --i) {
        const double f = hz[size_t(i)];
        if (!(f >= kCurveLowHz && f <= kCurveHighHz))
            continue;
        const double x = xs ? xs[i] : g.FreqToX(f);
        // Levels far below the plot (a filter's -400 dB floor) stay far below
        // it; a level that is no number (a band reported with Q 0) sits there too.
        const double level = std::isfinite(db[size_t(i)]) ? db[size_t(i)] : -1000.0;
        const double y = g.LevelToY(std::clamp(level, -1000.0, 1000.0));
        PixelPoint p;
        if (current || out.empty())
            p = {static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))};
        else if (x >= g.Plot().left)
            p = {static_cast<int>(std::lround((out.back().x + x) / 2)),
                 static_cast<int>(std::lround((out.back().y + y) / 2))};
        else
            p = out.back();
        out.push_back(p);
    }
    return out;
}

size_t BezierPointCount(size_t listSize)
{
    if (listSize < 2)
        return 0;
    const size_t usable = listSize - 1;  // the last point is never drawn
    return 1 + (usable - 1) / 3 * 3;
}

} // namespace kx
