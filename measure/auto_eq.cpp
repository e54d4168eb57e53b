#include "measure/auto_eq.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "measure/bounded_lm.h"
#include "curve/frequency_grid.h"
#include "measure/eq_fit_model.h"
#include "model/limits.h"

namespace kx::measure {
namespace {

// The amplifier's steps: gains in tenths of a dB, Q in hundredths, whole Hz.
double OnGainStep(double g) { return std::round(g * 10.0) / 10.0; }
double OnQStep(double q) { return std::clamp(std::round(q * 100.0) / 100.0, double(kMinBandQ), double(kMaxBandQ)); }

// A parametric band placed by the greedy seeding is joined by the others
// in a short joint search; the final one runs longer.
constexpr int kSeedIterations = 25;
constexpr int kFinalIterations = 100;
// Nothing left worth a band.
constexpr double kNothingLeftDb = 0.05;

// Gains onto 0.1 dB steps, then single steps up or down while one lowers
// the cost: rounding each gain on its own can leave neighbours that would
// do better together.
void GainsOntoSteps(EqFitModel &model, std::vector<double> &x, const std::vector<double> &lower,
                    const std::vector<double> &upper)
{
    const auto stepLow = [&](size_t j) { return std::ceil(lower[j] * 10.0 - 1e-9) / 10.0; };
    const auto stepHigh = [&](size_t j) { return std::floor(upper[j] * 10.0 + 1e-9) / 10.0; };
    for (size_t j = 0; j < x.size(); ++j)
        x[j] = std::clamp(OnGainStep(x[j]), stepLow(j), stepHigh(j));
    std::vector<double> r(size_t(model.Residuals()));
    model.Evaluate(x, r);
    double cost = HalfSquares(r);
    for (int pass = 0; pass < 4; ++pass) {
        bool moved = false;
        for (size_t j = 0; j < x.size(); ++j) {
            for (const double step : {0.1, -0.1}) {
                const double was = x[j];
                const double next = OnGainStep(was + step);
                if (next < stepLow(j) - 1e-9 || next > stepHigh(j) + 1e-9)
                    continue;
                x[j] = next;
                model.Evaluate(x, r);
                const double c = HalfSquares(r);
                if (c < cost - 1e-12) {
                    cost = c;
                    moved = true;
                    break;
                }
                x[j] = was;
            }
        }
        if (!moved)
            break;
    }
    model.Evaluate(x, r);
}

// Gains only, frequencies and Qs as given: fitted, then put on steps.
std::vector<BandParams> FitGains(EqFitModel &model, std::vector<BandParams> bands, std::vector<BandParams> *exact)
{
    model.SetBands(std::move(bands), EqFitModel::Free::Gains);
    std::vector<double> x = model.Start(), lower, upper;
    model.Bounds(lower, upper);
    SolveBounded(model, x, lower, upper, {kFinalIterations, 1e-10});
    if (exact)
        *exact = model.BandsAt(x);
    GainsOntoSteps(model, x, lower, upper);
    return model.BandsAt(x);
}

// A smoothed error (a sixth of an octave) so that one noisy point does not
// draw a band.
std::vector<double> LocalError(const EqFitModel &model, const std::vector<double> &e)
{
    const std::span<const double> hz = model.Grid().Hz();
    const double half = std::exp2(1.0 / 12.0);
    std::vector<double> out(e.size(), 0.0);
    for (size_t k = 0; k < e.size(); ++k) {
        double sum = 0.0;
        int n = 0;
        for (size_t j = k; j < e.size() && hz[j] <= hz[k] * half; ++j)
            if (!model.InDip(j)) {
                sum += e[j];
                ++n;
            }
        for (size_t j = k; j-- > 0 && hz[j] * half >= hz[k];)
            if (!model.InDip(j)) {
                sum += e[j];
                ++n;
            }
        out[k] = n ? sum / n : 0.0;
    }
    return out;
}

// The next parametric band: where the largest correction the limits allow
// is needed, as wide as the error is there at half its size.
std::optional<BandParams> Seed(EqFitModel &model, const std::vector<BandParams> &placed)
{
    const size_t m = model.Grid().Size();
    std::vector<double> e(m);
    model.Error(placed, e);
    std::vector<double> eq(m, 0.0);
    for (size_t k = 0; k < m; ++k)
        eq[k] = e[k] - model.Base()[k];
    const std::vector<double> local = LocalError(model, e);
    size_t best = m;
    double bestFix = kNothingLeftDb;
    for (size_t k = 0; k < m; ++k) {
        if (model.InDip(k))
            continue;
        const double want = -local[k];
        const double fix = want > 0.0 ? std::min(want, model.MaxBoostDb() - eq[k])
                                      : std::max(want, double(kMinEditedBandGain));
        if (std::fabs(fix) > bestFix) {
            bestFix = std::fabs(fix);
            best = k;
        }
    }
    if (best == m)
        return std::nullopt;
    const std::span<const double> hz = model.Grid().Hz();
    const double peak = local[best];
    size_t a = best, b = best;
    while (a > 0 && local[a - 1] * peak > 0.0 && std::fabs(local[a - 1]) >= std::fabs(peak) / 2.0)
        --a;
    while (b + 1 < m && local[b + 1] * peak > 0.0 && std::fabs(local[b + 1]) >= std::fabs(peak) / 2.0)
        ++b;
    const double octaves = std::max(std::log2(hz[b] / hz[a]), 1.0 / 12.0);
    const double ratio = std::exp2(octaves);
    const double q = std::clamp(std::sqrt(ratio) / (ratio - 1.0), double(kMinBandQ), double(kMaxBandQ));
    const double gain = std::clamp(-peak, double(kMinEditedBandGain), model.MaxBoostDb());
    return BandParams{hz[best], gain, q};
}

std::vector<BandParams> FitParametric(EqFitModel &model, int count, std::vector<BandParams> *exact)
{
    std::vector<BandParams> placed;
    std::vector<double> x, lower, upper;
    const auto solve = [&](int iterations) {
        model.SetBands(placed, EqFitModel::Free::All);
        x = model.Start();
        model.Bounds(lower, upper);
        SolveBounded(model, x, lower, upper, {iterations, 1e-8});
        placed = model.BandsAt(x);
    };
    for (int i = 0; i < count; ++i) {
        const std::optional<BandParams> next = Seed(model, placed);
        if (!next)
            break;
        placed.push_back(*next);
        solve(kSeedIterations);
    }
    if (placed.empty())
        return placed;
    solve(kFinalIterations);
    std::sort(placed.begin(), placed.end(), [](const BandParams &a, const BandParams &b) { return a.hz < b.hz; });
    if (exact)
        *exact = placed;
    // Whole Hz and 0.01 Q move the bands a little: the gains are fitted again there.
    for (BandParams &b : placed) {
        b.hz = std::clamp(std::round(b.hz), double(kMinFrequency), double(kMaxFrequency));
        b.q = OnQStep(b.q);
    }
    return FitGains(model, placed, nullptr);
}

double RmsOver(const GridCurves &c, const std::vector<Dip> &dips, const auto &errorAt)
{
    double sum = 0.0;
    int n = 0;
    for (int i = c.rangeFirst; i <= c.rangeLast; ++i) {
        const bool inDip =
            std::any_of(dips.begin(), dips.end(), [i](const Dip &d) { return i >= d.first && i <= d.last; });
        if (inDip)
            continue;
        const double e = errorAt(size_t(i));
        sum += e * e;
        ++n;
    }
    return n ? std::sqrt(sum / n) : 0.0;
}

} // namespace

double RmsError(const GridCurves &c, const GridLevels &responseDb, const std::vector<Dip> &dips)
{
    return RmsOver(c, dips, [&](size_t i) { return c.measured[i] + responseDb[i] - c.target[i]; });
}

FitResult FitEq(const GridCurves &curves, const GridLevels &crossoverDb, const GridLevels &playingDb,
                std::span<const EqBand> bandsInUse, const FitOptions &options)
{
    FitResult out;
    if (bandsInUse.empty()) {
        out.error = "the output has no equaliser bands in use";
        return out;
    }
    if (curves.RangeSize() < 4) {
        out.error = "the range holds too few points to fit";
        return out;
    }
    out.dips = FindDips(curves, options.dips);
    out.rmsBeforeDb = RmsError(curves, playingDb, out.dips);
    EqFitModel model(curves, crossoverDb, out.dips, options.maxBoostDb);

    // Every band in use gets a value; one the fit does not set is flat.
    std::vector<BandParams> exact, fitted;
    for (const EqBand &b : bandsInUse)
        fitted.push_back({double(b.freq), 0.0, double(b.eqFactor)});
    exact = fitted;
    if (options.mode == FitMode::Graphic) {
        // A band centred outside the range is seen there only through its
        // skirt: fitting it would buy a fraction of a dB at the range's edge
        // with a large gain where nobody looked. It stays flat.
        const auto &grid = FrequencyGrid();
        const double low = grid[size_t(std::max(curves.rangeFirst - 1, 0))];
        const double high = grid[size_t(std::min(curves.rangeLast + 1, kCurvePoints - 1))];
        std::vector<size_t> inRange;
        std::vector<BandParams> bands;
        for (size_t i = 0; i < fitted.size(); ++i)
            if (fitted[i].hz >= low && fitted[i].hz <= high) {
                inRange.push_back(i);
                bands.push_back(fitted[i]);
            }
        std::vector<BandParams> exactIn;
        const std::vector<BandParams> fittedIn = FitGains(model, bands, &exactIn);
        for (size_t k = 0; k < inRange.size(); ++k) {
            fitted[inRange[k]] = fittedIn[k];
            exact[inRange[k]] = exactIn[k];
        }
    } else {
        const int count = std::clamp(options.parametricBands, 1, int(bandsInUse.size()));
        std::vector<BandParams> exactP;
        const std::vector<BandParams> placed = FitParametric(model, count, &exactP);
        std::copy(placed.begin(), placed.end(), fitted.begin());
        std::copy(exactP.begin(), exactP.end(), exact.begin());
    }
    out.rmsExactDb = model.Rms(exact);

    std::vector<BandParams> stored;
    for (size_t i = 0; i < bandsInUse.size(); ++i) {
        EqBand b = bandsInUse[i];
        b.enable = 1;
        b.freq = int32_t(std::lround(fitted[i].hz));
        b.eqFactor = float(fitted[i].q);
        b.eqGain = float(fitted[i].gainDb);
        out.bands.push_back(b);
        stored.push_back({double(b.freq), double(b.eqGain), double(b.eqFactor)});
    }
    // As the amplifier will hold them, in single precision.
    out.rmsAfterDb = model.Rms(stored);
    return out;
}

} // namespace kx::measure
