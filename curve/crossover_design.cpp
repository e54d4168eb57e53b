/*
 * Turns a crossover setting into coefficients in two steps. DesignCrossover turns family, order
 * and corner into up to four sections, each holding a damping-derived q and r = cos(w).
 * SectionCoefficients then turns one section into a Biquad normalised to unity gain in its pass
 * band. Sections the design leaves as None become identity biquads, so a caller can run all four
 * through it.
 */
#include "curve/crossover_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kx {
namespace {

// Bessel frequency scaling of the whole filter, by order (index 0 unused).
constexpr std::array<double, 9> kB1 = {1.0,          1.0,          0.5773502692, 0.4030076571, 0.3086066999,
                                       0.2496411504, 0.2093977333, 0.1802208568, 0.1581178777};

// Bessel frequency scaling of the first-order section, by section index.
constexpr std::array<double, 4> kB2 = {1.0, 2.3221853546, 3.6467385953, 4.9717868586};

using Row4 = std::array<double, 4>;

// Bessel damping per second-order section, by order.
constexpr std::array<Row4, 9> kB3 = {{
    {0, 0, 0, 0},
    {1.0, 0, 0, 0},
    {1.7320508076, 0, 0, 0},
    {1.4470803599, 0, 0, 0},
    {1.9159489237, 1.2414059301, 0, 0},
    {1.7745107195, 1.0911344114, 0, 0},
    {1.9595631418, 1.6361402521, 0.9772172032, 0},
    {1.8784433114, 1.5132682086, 0.8878963849, 0},
    {1.9763194659, 1.7869614419, 1.4067624418, 0.8158806765},
}};

// Bessel frequency factor per second-order section, by order.
constexpr std::array<Row4, 9> kB4 = {{
    {0, 0, 0, 0},
    {1.0, 0, 0, 0},
    {1.7320508076, 0, 0, 0},
    {2.5415414011, 0, 0, 0},
    {3.0232649388, 3.3893657927, 0, 0},
    {3.7778936609, 4.2610228013, 0, 0},
    {4.3360270513, 4.5664891522, 5.1491771521, 0},
    {5.0662061498, 5.3792700335, 6.0495276805, 0},
    {5.6548408694, 5.8253532155, 6.2104149036, 6.9593116508},
}};

// Linkwitz-Riley damping per section, by half the order.
constexpr std::array<Row4, 5> kL = {{
    {0, 0, 0, 0},
    {2.0, 0, 0, 0},
    {1.4142135624, 1.4142135624, 0, 0},
    {2.0, 1.0, 1.0, 0},
    {1.847759065, 0.7653668647, 1.847759065, 0.7653668647},
}};

double LimitW(double w) { return std::clamp(w, kMinCornerW, kMaxCornerW); }

// Bessel sections sit at scaled corners: lower for a high-pass, higher for a low-pass.
double Scale(double w, double factor, FilterSide side)
{
    return side == FilterSide::HighPass ? w / factor : w * factor;
}

} // namespace

FilterDesign DesignCrossover(int type, int order, double cornerHz, FilterSide side)
{
    // Type 0 always gets order 2, and a Linkwitz-Riley order of 3 becomes 4. The final clamp maps
    // order 0 to 1, and a Linkwitz-Riley order of 9 (rounded up to 10) to 8.
    int n = order;
    if (type == 0)
        n = 2;
    if (type == 2 && n % 2 != 0)
        n = n + 1;
    n = std::clamp(n, 1, 8);

    // For example, 1000 Hz at 48 kHz gives w = 2π * 1000 / 48000 ≈ 0.1309.
    const double w = LimitW(2.0 * std::numbers::pi * cornerHz / kCurveSampleRate);

    FilterDesign design{};
    int remaining = n;
    // Second-order sections come first, and an odd order leaves one first-order section last.
    // Order 5 gives Second, Second, First, None. Order 8 fills all four sections.
    for (int k = 0; k < kMaxFilterSections && remaining > 0; ++k) {
        double wk = type == 3 ? Scale(w, kB1[n], side) : w;
        FilterSection &section = design[k];
        if (remaining == 1) {
            if (type == 3)
                wk = LimitW(Scale(wk, kB2[k], side));
            // This q becomes the section's a1. The first-order branch of SectionCoefficients does
            // not read r.
            section.q = (std::cos(wk) + std::sin(wk) - 1.0) / (std::cos(wk) - std::sin(wk) - 1.0);
            section.r = std::cos(wk);
            section.order = SectionOrder::First;
            remaining = 0;
        } else {
            double d = 0.0;
            if (type == 0) {
                d = 1.0;
            } else if (type == 3) {
                d = kB3[n][k];
                wk = LimitW(Scale(wk, kB4[n][k], side));
            } else if (type == 2) {
                d = kL[n / 2][k];
            } else if (type == 1) {
                // Butterworth damping for n = 4 is 2 sin(3π/8) ≈ 1.848 at k = 0 and 2 sin(π/8) ≈
                // 0.765 at k = 1. For n = 3 it is 2 sin(π/6) = 1.
                d = 2.0 * std::sin(((n / 2 - 1 - k) * 2 + 1) * std::numbers::pi / (2.0 * n));
            }
            const double ds = d * std::sin(wk);
            // q becomes a2, and a1 = -(1 + q) * r in SectionCoefficients.
            section.q = (2.0 - ds) / (ds + 2.0);
            section.r = std::cos(wk);
            section.order = SectionOrder::Second;
            remaining -= 2;
        }
    }
    return design;
}

Biquad SectionCoefficients(const FilterSection &s, FilterSide side)
{
    Biquad b;
    const bool hp = side == FilterSide::HighPass;
    switch (s.order) {
    case SectionOrder::None:
        break;
    case SectionOrder::First: {
        // This gain gives unity at DC for a low-pass, where the numerator 2g equals the
        // denominator 1 + q. For a high-pass it gives unity at Nyquist, where the numerator 2g
        // equals the denominator 1 - q.
        const double g = hp ? (1.0 - s.q) / 2.0 : (1.0 + s.q) / 2.0;
        b.b0 = g;
        b.b1 = hp ? -g : g;
        b.b2 = 0.0;
        b.a1 = s.q;
        b.a2 = 0.0;
        break;
    }
    case SectionOrder::Second: {
        // At DC the low-pass numerator is 4e = (1 + q)(1 - r), the same as the denominator 1 - (1
        // + q)r + q, so the gain is 1. The high-pass reaches 1 at Nyquist in the same way, with (1
        // + q)(1 + r).
        const double e = (1.0 + s.q) * (hp ? 1.0 + s.r : 1.0 - s.r) / 4.0;
        b.b0 = e;
        b.b1 = hp ? -2.0 * e : 2.0 * e;
        b.b2 = e;
        b.a1 = -(1.0 + s.q) * s.r;
        b.a2 = s.q;
        break;
    }
    }
    return b;
}

} // namespace kx
