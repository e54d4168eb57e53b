#pragma once
// Pixel geometry of the equaliser curve control, free of any widget: where a
// frequency and a level sit in the plot, the hit rectangles of band points and
// handles, where the info label goes, and the point lists the curves are
// drawn from. Sizes written as n in the comments are n x scale / 100 pixels.
#include <span>
#include <vector>

#include "model/limits.h"

namespace kx {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Empty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PixelRect &) const = default;
};

struct PixelPoint {
    int x = 0, y = 0;
    bool operator==(const PixelPoint &) const = default;
};

inline constexpr double kPlotTopDb = 12.0;
inline constexpr double kPlotBottomDb = -18.0;
inline constexpr int kPlotLowHz = 20;
inline constexpr int kPlotHighHz = 20000;

class CurveGeometry {
public:
    // plot: the control's rectangle; scale: the window's scale in percent.
    CurveGeometry(PixelRect plot, int scale) : plot_(plot), scale_(scale) {}

    const PixelRect &Plot() const { return plot_; }
    int Scale() const { return scale_; }
    // n x scale / 100, in integers.
    int Scaled(int n) const { return n * scale_ / 100; }

    // Truncated toward zero; frequencies below 20 Hz fall left of the plot,
    // NaN as far left as 0 Hz; saturated at the int range.
    int FreqToX(double hz) const;
    int XToFreq(int x) const;
    int ZeroY() const { return plot_.top + plot_.Height() * 12 / 30; }
    int LevelToY(double db) const;
    float YToLevel(int y) const;

    // Hit and text rectangle of a band point, kept inside the plot.
    PixelRect LabelRect(PixelPoint p) const;
    // Crossover handles at a frequency.
    PixelRect HighPassHandle(int hz) const;
    PixelRect LowPassHandle(int hz) const;
    // The two Q handles of a band point with that Q.
    void QHandles(PixelPoint p, float q, PixelRect &left, PixelRect &right) const;
    // The selected band's info label: 50 wide in GEQ mode, 150 in PEQ mode.
    PixelRect InfoRect(PixelPoint p, bool peq) const;
    // Q that a Q-handle drag to x gives for a band point at bandX.
    float QFromDrag(int x, int bandX) const;

    // The point a pointer position is limited to.
    PixelPoint Limit(PixelPoint p) const;

private:
    PixelRect plot_;
    int scale_ = 100;
};

// The pixel points a curve is drawn through, walked from the last grid point
// down. Only points from 10 to 20100 Hz count. The current output's curve
// keeps every point as mapped; the others are smoothed by a running average
// and stop at the plot's left edge. xs, when given, holds FreqToX of every hz
// (the grid is the same for every curve, so callers map it once).
std::vector<PixelPoint> CurvePointList(const CurveGeometry &g, std::span<const double, kCurvePoints> hz,
                                       std::span<const double, kCurvePoints> db, bool current,
                                       const int *xs = nullptr);

// Number of the list's points a Bezier chain draws: the first point and three
// per segment, never the list's last point.
size_t BezierPointCount(size_t listSize);

} // namespace kx
