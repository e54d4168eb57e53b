#pragma once
// Crossover filter design: up to four cascaded sections per filter, from the
// filter family, order and corner frequency.
#include <array>

#include "curve/biquad.h"

namespace kx {

enum class FilterSide { HighPass, LowPass };

enum class SectionOrder { None, First, Second };

struct FilterSection {
    SectionOrder order = SectionOrder::None;
    double q = 0.0;
    double r = 0.0;
};

inline constexpr int kMaxFilterSections = 4;
using FilterDesign = std::array<FilterSection, kMaxFilterSections>;

// Corner frequencies are limited to this range in radians per sample
// (0.0025 Hz .. 22000 Hz at 48 kHz), before and after the Bessel scaling.
inline constexpr double kMinCornerW = 3.272492347489368e-07;
inline constexpr double kMaxCornerW = 2.8797932657906435;

// `type`: 1 Butterworth, 2 Linkwitz-Riley (odd orders rounded up), 3 Bessel;
// 0 designs an order-2 section pair with damping 1. `order` is limited to 1..8.
FilterDesign DesignCrossover(int type, int order, double cornerHz, FilterSide side);

// Coefficients of one designed section; a None section is the identity.
Biquad SectionCoefficients(const FilterSection &section, FilterSide side);

} // namespace kx
