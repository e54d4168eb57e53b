#pragma once
// The automatic EQ of one output: band values that bring the predicted
// response (measurement + the output's crossover + its EQ) closest to the
// target over the range, in the least-squares sense, within the band limits
// and a maximum boost, leaving deep narrow dips alone.
#include <span>
#include <string>
#include <vector>

#include "measure/dips.h"
#include "measure/fit_curves.h"
#include "model/eq_band.h"

namespace kx::measure {

enum class FitMode {
    Graphic,     // every band in use keeps its frequency and Q; gains only
    Parametric,  // the first N bands take frequency, Q and gain; the rest go flat
};

struct FitOptions {
    FitMode mode = FitMode::Graphic;
    int parametricBands = 10;
    double maxBoostDb = 6.0;
    DipRule dips;
};

struct FitResult {
    std::vector<EqBand> bands;  // the new value of every band in use, in order (enabled)
    std::vector<Dip> dips;
    // RMS of predicted - target over the range, dips left out, in dB: with
    // the output's EQ as it plays now, with the fit's exact values, and with
    // those values put on the amplifier's steps (whole Hz, 0.01 Q, 0.1 dB).
    double rmsBeforeDb = 0.0;
    double rmsExactDb = 0.0;
    double rmsAfterDb = 0.0;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// `crossoverDb`: the output's crossover alone on the response grid;
// `playingDb`: its whole response as it plays now (for rmsBeforeDb).
[[nodiscard]] FitResult FitEq(const GridCurves &curves, const GridLevels &crossoverDb, const GridLevels &playingDb,
                              std::span<const EqBand> bandsInUse, const FitOptions &options);

// RMS of measurement + `responseDb` - target over the range points outside `dips`.
double RmsError(const GridCurves &curves, const GridLevels &responseDb, const std::vector<Dip> &dips);

} // namespace kx::measure
