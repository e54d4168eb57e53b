#include "curve/power_product.h"

#include <cmath>
#include <numbers>

#include "curve/frequency_grid.h"

namespace kx {
namespace {

// With theta = w / 2, s = sin^2 theta and c = cos^2 theta, a polynomial
// B = b0 + b1 z^-1 + b2 z^-2 on the unit circle has
//   |B|^2 = (c P - s M)^2 + 4 s c Q^2,
// P = b0 + b1 + b2 (gain at 0 Hz), M = b0 - b1 + b2 (at half the sample
// rate), Q = b0 - b2. Neither end of the grid loses digits to cancellation,
// which the expansion in cos w, cos 2w would near 0 Hz.
struct GridTrig {
    alignas(64) std::array<double, kCurvePoints> s;
    alignas(64) std::array<double, kCurvePoints> c;
    alignas(64) std::array<double, kCurvePoints> sc4;
};

const GridTrig &Trig()
{
    static const GridTrig trig = [] {
        GridTrig t{};
        const auto &x = FrequencyGrid();
        const double halfRate = x[kCurvePoints - 2];  // the grid's 24000 Hz point
        for (int i = 0; i < kCurvePoints; ++i) {
            const double theta = std::numbers::pi * (x[i] * 0.5 / halfRate);
            const double sn = std::sin(theta);
            const double cs = std::cos(theta);
            t.s[i] = sn * sn;
            t.c[i] = cs * cs;
            t.sc4[i] = 4.0 * t.s[i] * t.c[i];
        }
        return t;
    }();
    return trig;
}

// Room between the product and the ends of the double range, in decades,
// with margin for the rounding of many factors.
constexpr double kHeadroomDecades = 290.0;

// Peaking bands above this gain stay clear of the floor (1e-8 is -80 dB).
constexpr double kPeakingFloorFreeDb = -79.0;

// The loops below keep to plain selects on one compare each, which is what
// the compiler turns into vector code.

template <int K>
void MultiplyIn(const PowerProduct::Terms *terms, double *__restrict product, double *__restrict floors)
{
    const GridTrig &t = Trig();
    for (int i = 0; i < kCurvePoints; ++i) {
        double num = 1.0;
        double den = 1.0;
        double atFloor = 0.0;
        for (int k = 0; k < K; ++k) {
            const PowerProduct::Terms &m = terms[k];
            const double nr = t.c[i] * m.np - t.s[i] * m.nm;
            const double dr = t.c[i] * m.dp - t.s[i] * m.dm;
            const double n = nr * nr + t.sc4[i] * m.nq2;
            const double d = dr * dr + t.sc4[i] * m.dq2;
            // |H|^2 <= floor, tested without dividing (d is a sum of squares).
            // A section at the floor multiplies both products by d, which
            // leaves the quotient alone.
            const double limit = kFloorPower * d;
            const double low = n <= limit ? 1.0 : 0.0;
            const double kept = n <= limit ? d : n;
            atFloor = atFloor + low;
            num = num * kept;
            den = den * d;
        }
        product[i] = product[i] * (num / den);
        floors[i] = floors[i] + atFloor;
    }
}

template <int K>
void MultiplyInPeaks(const PowerProduct::PeakTerms *terms, double *__restrict product)
{
    const GridTrig &t = Trig();
    for (int i = 0; i < kCurvePoints; ++i) {
        double num = 1.0;
        double den = 1.0;
        for (int k = 0; k < K; ++k) {
            const PowerProduct::PeakTerms &m = terms[k];
            const double r = t.c[i] * m.p - t.s[i] * m.m;
            const double r2 = r * r;
            num = num * (r2 + t.sc4[i] * m.nq2);
            den = den * (r2 + t.sc4[i] * m.dq2);
        }
        product[i] = product[i] * (num / den);
    }
}

} // namespace

PowerProduct::PowerProduct() : headroom_(kHeadroomDecades)
{
    product_.fill(1.0);
    floors_.fill(0.0);
    foldedDb_.fill(0.0);
}

void PowerProduct::Reserve(double decades)
{
    if (decades > headroom_)
        Fold();
    headroom_ -= decades;
}

void PowerProduct::Add(const Biquad &b, double decades)
{
    Reserve(decades);
    pending_[pendingCount_++] = Terms{
        b.b0 + b.b1 + b.b2, b.b0 - b.b1 + b.b2, (b.b0 - b.b2) * (b.b0 - b.b2),
        1.0 + b.a1 + b.a2,  1.0 - b.a1 + b.a2,  (1.0 - b.a2) * (1.0 - b.a2),
    };
    if (pendingCount_ == kBatch)
        Flush();
}

void PowerProduct::AddPeaking(const Biquad &b, double gainDb)
{
    // Its |H|^2 lies between 1 and 10^(gain / 10).
    const double decades = std::fabs(gainDb) / 10.0 + 1.0;
    if (!(gainDb > kPeakingFloorFreeDb) || !std::isfinite(decades)) {
        Add(b, decades);
        return;
    }
    Reserve(decades);
    // b1 = a1 and b0 + b2 = 1 + a2, so P and M are the denominator's.
    pendingPeaks_[pendingPeakCount_++] = PeakTerms{
        1.0 + b.a1 + b.a2,
        1.0 - b.a1 + b.a2,
        (b.b0 - b.b2) * (b.b0 - b.b2),
        (1.0 - b.a2) * (1.0 - b.a2),
    };
    if (pendingPeakCount_ == kPeakBatch)
        Flush();
}

void PowerProduct::Flush()
{
    double *product = product_.data();
    double *floors = floors_.data();
    const Terms *terms = pending_.data();
    switch (pendingCount_) {
    case 1: MultiplyIn<1>(terms, product, floors); break;
    case 2: MultiplyIn<2>(terms, product, floors); break;
    case 3: MultiplyIn<3>(terms, product, floors); break;
    case 4: MultiplyIn<4>(terms, product, floors); break;
    default: break;
    }
    pendingCount_ = 0;

    const PeakTerms *peaks = pendingPeaks_.data();
    switch (pendingPeakCount_) {
    case 1: MultiplyInPeaks<1>(peaks, product); break;
    case 2: MultiplyInPeaks<2>(peaks, product); break;
    case 3: MultiplyInPeaks<3>(peaks, product); break;
    case 4: MultiplyInPeaks<4>(peaks, product); break;
    case 5: MultiplyInPeaks<5>(peaks, product); break;
    case 6: MultiplyInPeaks<6>(peaks, product); break;
    case 7: MultiplyInPeaks<7>(peaks, product); break;
    case 8: MultiplyInPeaks<8>(peaks, product); break;
    default: break;
    }
    pendingPeakCount_ = 0;
}

void PowerProduct::Fold()
{
    Flush();
    for (int i = 0; i < kCurvePoints; ++i) {
        foldedDb_[i] += 10.0 * std::log10(product_[i]);
        product_[i] = 1.0;
    }
    headroom_ = kHeadroomDecades;
    folded_ = true;
}

void PowerProduct::Finish(std::span<double, kCurvePoints> outDb)
{
    Flush();
    for (int i = 0; i < kCurvePoints; ++i) {
        double db = 10.0 * std::log10(product_[i]) + kFloorDb * floors_[i];
        if (folded_)
            db += foldedDb_[i];
        outDb[i] = db;
    }
}

} // namespace kx
