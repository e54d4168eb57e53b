#pragma once
// Running product of sections' power gains over the grid; see response.h.
#include <array>
#include <span>

#include "curve/biquad.h"

namespace kx {

class PowerProduct {
public:
    PowerProduct();

    // Multiplies in any section, floor included. `decades` bounds
    // |log10 |H|^2| of the section away from the floor; it decides when the
    // product must be folded into decibels before it could overflow or
    // underflow.
    void Add(const Biquad &section, double decades);

    // Multiplies in a peaking band made by PeakingBand() with `gainDb`. Its
    // numerator and denominator share their sums at 0 Hz and at half the
    // rate, and its gain stays between 0 dB and gainDb, so above -79 dB it
    // can never reach the floor: such bands take a shorter path.
    void AddPeaking(const Biquad &band, double gainDb);

    // Total of the sections' dB responses.
    void Finish(std::span<double, kCurvePoints> outDb);

    // A section as the grid loop wants it; see power_product.cpp.
    struct Terms {
        double np, nm, nq2;  // numerator: sum at 0 Hz, at half the rate, (b0 - b2)^2
        double dp, dm, dq2;  // denominator likewise
    };
    struct PeakTerms {
        double p, m, nq2, dq2;
    };

private:
    // Sections wait here and go over the grid together, sharing one division per point.
    static constexpr int kBatch = 4;
    static constexpr int kPeakBatch = 8;

    void Reserve(double decades);
    void Flush();
    void Fold();

    alignas(64) std::array<double, kCurvePoints> product_;
    alignas(64) std::array<double, kCurvePoints> floors_;  // sections at the floor, per point
    alignas(64) std::array<double, kCurvePoints> foldedDb_;
    std::array<Terms, kBatch> pending_{};
    std::array<PeakTerms, kPeakBatch> pendingPeaks_{};
    int pendingCount_ = 0;
    int pendingPeakCount_ = 0;
    double headroom_;  // decades the product may still grow or shrink by
    bool folded_ = false;
};

} // namespace kx
