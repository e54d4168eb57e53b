#pragma once
// Responses of crossover filters and whole outputs on the frequency grid, in dB.
//
// Every section still counts on its own, with its own -400 dB floor, but the
// sum of the sections' decibels is taken as the logarithm of the product of
// their power gains: one logarithm per grid point instead of one per section
// and point. The sections' power gains are evaluated as polynomials in
// sin^2(w/2), which the grid fixes once, so no trigonometry runs per call.
#include <span>

#include "curve/biquad.h"
#include "curve/crossover_design.h"
#include "model/crossover.h"
#include "model/eq_band.h"
#include "model/output_channel.h"

namespace kx {

class ParameterSet;

// Sum of the designed sections' dB responses of one filter (its bypass flag
// is not looked at here).
void FilterResponseDb(const CrossoverFilter &filter, FilterSide side, std::span<double, kCurvePoints> out);

// Total response of one output: high-pass (unless bypassed) + low-pass
// (unless bypassed) + every band in use. Bands count as 0 dB when disabled or
// while the output's equaliser is bypassed.
void OutputResponse(const OutputChannel &channel, std::span<const EqBand> bandsInUse,
                    std::span<double, kCurvePoints> y);

// Recomputes output `output` of `set` into its cached curves (grid and level).
// Returns false, changing nothing, for an output outside 0..7.
[[nodiscard]] bool UpdateOutputResponse(ParameterSet &set, int output);

} // namespace kx
