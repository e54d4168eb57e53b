/*
 * Builds and evaluates the EQ fit's least-squares model on the band grid of the fitted range. The
 * constructor fixes, for each range point, the level the bands must correct (base_) and whether
 * that point lies in a dip. SetBands then sets the bands and their summed level eq_. Evaluate and
 * Jacobian map the parameter vector back to bands and recompute only the bands that changed. Error
 * and Rms score any band set against base_ without touching that state.
 */
#include "measure/eq_fit_model.h"

#include <algorithm>
#include <cmath>

#include "model/limits.h"

namespace kx::measure {
namespace {

// Forward-difference steps of the Jacobian.
constexpr double kStepGain = 1e-5;    // dB
constexpr double kStepLog = 1e-6;     // octaves and ln Q

} // namespace

EqFitModel::EqFitModel(const GridCurves &curves, const GridLevels &crossoverDb, const std::vector<Dip> &dips,
                       double maxBoostDb)
    : grid_(curves.rangeFirst, curves.rangeLast),
      rangeFirst_(curves.rangeFirst),
      maxBoostDb_(std::clamp(maxBoostDb, 0.0, double(kMaxBandGain)))
{
    // base_, dip_, eq_ and scratch_ hold one value per range point, with index k standing for grid
    // point rangeFirst_ + k.
    const size_t m = grid_.Size();
    base_.resize(m);
    dip_.assign(m, 0);
    for (size_t k = 0; k < m; ++k) {
        const size_t i = size_t(rangeFirst_) + k;
        base_[k] = curves.measured[i] + crossoverDb[i] - curves.target[i];
    }
    for (const Dip &d : dips)
        for (int i = d.first; i <= d.last; ++i)
            if (i >= rangeFirst_ && size_t(i - rangeFirst_) < m)
                dip_[size_t(i - rangeFirst_)] = 1;
    eq_.assign(m, 0.0);
    scratch_.resize(m);
}

void EqFitModel::SetBands(std::vector<BandParams> fixed, Free free)
{
    free_ = free;
    bands_ = std::move(fixed);
    levels_.assign(bands_.size(), std::vector<double>(grid_.Size()));
    for (size_t b = 0; b < bands_.size(); ++b)
        grid_.PeakingDb(bands_[b].hz, bands_[b].gainDb, bands_[b].q, levels_[b]);
    // eq_ is rebuilt from the new levels; SetBands must come before Start, Bounds or any
    // evaluation, which size themselves by bands_.
    std::fill(eq_.begin(), eq_.end(), 0.0);
    for (const auto &l : levels_)
        for (size_t k = 0; k < eq_.size(); ++k)
            eq_[k] += l[k];
}

int EqFitModel::Params() const { return int(bands_.size()) * (free_ == Free::All ? 3 : 1); }

// Rows are m fit rows, then m boost-cap rows, then one gain-pull row per band; 40 range points and
// 3 bands give 83 rows.
int EqFitModel::Residuals() const { return int(2 * grid_.Size() + bands_.size()); }

std::vector<double> EqFitModel::Start() const
{
    std::vector<double> x;
    for (const BandParams &b : bands_) {
        if (free_ == Free::All) {
            x.push_back(std::log2(b.hz));
            x.push_back(std::log(b.q));
        }
        x.push_back(b.gainDb);
    }
    return x;
}

void EqFitModel::Bounds(std::vector<double> &lower, std::vector<double> &upper) const
{
    lower.clear();
    upper.clear();
    const std::span<const double> hz = grid_.Hz();
    const double lowHz = std::max(hz.front(), double(kMinFrequency));
    const double highHz = std::min(hz.back(), double(kMaxFrequency));
    for (size_t b = 0; b < bands_.size(); ++b) {
        if (free_ == Free::All) {
            lower.push_back(std::log2(lowHz));
            upper.push_back(std::log2(highHz));
            lower.push_back(std::log(double(kMinBandQ)));
            upper.push_back(std::log(double(kMaxBandQ)));
        }
        lower.push_back(double(kMinEditedBandGain));
        upper.push_back(maxBoostDb_);
    }
}

std::vector<BandParams> EqFitModel::BandsAt(std::span<const double> x) const
{
    std::vector<BandParams> out = bands_;
    for (size_t b = 0; b < out.size(); ++b) {
        if (free_ == Free::All) {
            out[b].hz = std::exp2(x[3 * b]);
            out[b].q = std::exp(x[3 * b + 1]);
            out[b].gainDb = x[3 * b + 2];
        } else {
            out[b].gainDb = x[b];
        }
    }
    return out;
}

void EqFitModel::Update(std::span<const double> x)
{
    const std::vector<BandParams> next = BandsAt(x);
    for (size_t b = 0; b < next.size(); ++b) {
        const BandParams &n = next[b];
        BandParams &o = bands_[b];
        // A band whose parameters are exactly unchanged is skipped, and a changed band's old level
        // is swapped out of eq_ by adding the difference, so a step that moves one gain recomputes
        // only one band.
        if (n.hz == o.hz && n.q == o.q && n.gainDb == o.gainDb)
            continue;
        o = n;
        grid_.PeakingDb(n.hz, n.gainDb, n.q, scratch_);
        std::vector<double> &l = levels_[b];
        for (size_t k = 0; k < eq_.size(); ++k) {
            eq_[k] += scratch_[k] - l[k];
            l[k] = scratch_[k];
        }
    }
}

void EqFitModel::FillResiduals(std::span<double> r) const
{
    const size_t m = eq_.size();
    for (size_t k = 0; k < m; ++k) {
        // On a dip point only a positive sum counts: an eq_ of 2 dB gives a residual of 6, while a
        // cut of -4 dB gives 0. The cap row stays zero until the sum passes maxBoostDb_.
        r[k] = dip_[k] ? kDipBoostWeight * std::max(0.0, eq_[k]) : base_[k] + eq_[k];
        r[m + k] = kBoostCapWeight * std::max(0.0, eq_[k] - maxBoostDb_);
    }
    for (size_t b = 0; b < bands_.size(); ++b)
        r[2 * m + b] = kGainPull * bands_[b].gainDb;
}

void EqFitModel::Evaluate(std::span<const double> x, std::span<double> r)
{
    Update(x);
    FillResiduals(r);
}

void EqFitModel::Jacobian(std::span<const double> x, std::span<const double>, std::span<double> jac)
{
    // Update brings levels_ and eq_ to x, so the differences below are taken at x itself; the
    // passed residuals are not read.
    Update(x);
    const size_t m = eq_.size();
    const size_t rows = 2 * m + bands_.size();
    const int per = free_ == Free::All ? 3 : 1;
    std::fill(jac.begin(), jac.end(), 0.0);
    for (size_t b = 0; b < bands_.size(); ++b) {
        for (int j = 0; j < per; ++j) {
            BandParams p = bands_[b];
            double h;
            if (per == 1 || j == 2) {
                h = kStepGain;
                p.gainDb += h;
            } else if (j == 0) {
                h = kStepLog;
                // Scaling hz by 2^h is a step of h in log2 f, the coordinate x holds, so d is per
                // unit of x; Q's step by e^h matches ln Q the same way.
                p.hz *= std::exp2(h);
            } else {
                h = kStepLog;
                p.q *= std::exp(h);
            }
            grid_.PeakingDb(p.hz, p.gainDb, p.q, scratch_);
            // Column-major: each column is rows long, and the columns follow the order of x.
            double *col = &jac[(b * size_t(per) + size_t(j)) * rows];
            const std::vector<double> &l = levels_[b];
            for (size_t k = 0; k < m; ++k) {
                const double d = (scratch_[k] - l[k]) / h;
                // Only the perturbed band changes, so its level difference is the change in eq_; a
                // row whose max() is inactive at x gets a zero derivative.
                col[k] = dip_[k] ? (eq_[k] > 0.0 ? kDipBoostWeight * d : 0.0) : d;
                col[m + k] = eq_[k] > maxBoostDb_ ? kBoostCapWeight * d : 0.0;
            }
            if (per == 1 || j == 2)
                col[2 * m + b] = kGainPull;
        }
    }
}

void EqFitModel::Error(const std::vector<BandParams> &bands, std::span<double> out) const
{
    const size_t m = grid_.Size();
    // Built from scratch for the given bands, without using the model's current bands_, levels_ or
    // eq_.
    std::copy(base_.begin(), base_.end(), out.begin());
    std::vector<double> one(m);
    for (const BandParams &b : bands) {
        grid_.PeakingDb(b.hz, b.gainDb, b.q, one);
        for (size_t k = 0; k < m; ++k)
            out[k] += one[k];
    }
}

double EqFitModel::Rms(const std::vector<BandParams> &bands) const
{
    std::vector<double> e(grid_.Size());
    Error(bands, e);
    double sum = 0.0;
    size_t count = 0;
    for (size_t k = 0; k < e.size(); ++k)
        if (!dip_[k]) {
            sum += e[k] * e[k];
            ++count;
        }
    // Zero when every range point lies in a dip.
    return count ? std::sqrt(sum / double(count)) : 0.0;
}

} // namespace kx::measure
