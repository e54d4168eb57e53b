#pragma once
// The least-squares model the automatic EQ minimises, one row per range
// point and band:
//  - outside a dip, measurement + crossover + the bands' levels - target;
//  - on a dip's points only a boost counts (a cut there costs nothing), so
//    the fit neither fills a dip nor spills a neighbour's boost into it;
//  - the bands together boosting past the maximum boost anywhere, heavily
//    weighted: overlapping bands must not stack beyond it;
//  - a light pull of every gain towards 0 dB, which keeps bands that the
//    range cannot see at 0 instead of wandering.
#include <span>
#include <vector>

#include "measure/band_response.h"
#include "measure/bounded_lm.h"
#include "measure/dips.h"
#include "measure/fit_curves.h"

namespace kx::measure {

struct BandParams {
    double hz, gainDb, q;
};

class EqFitModel : public LeastSquaresModel {
public:
    enum class Free {
        Gains,  // x = gains; frequencies and Qs fixed
        All,    // x = (log2 f, ln Q, gain) per band
    };

    // `crossoverDb` on the whole response grid.
    EqFitModel(const GridCurves &curves, const GridLevels &crossoverDb, const std::vector<Dip> &dips,
               double maxBoostDb);

    // The bands the fit works with; `fixed` gives their frequencies and Qs
    // (and the gains of Free::All's starting point).
    void SetBands(std::vector<BandParams> fixed, Free free);
    int Params() const;
    std::vector<double> Start() const;
    void Bounds(std::vector<double> &lower, std::vector<double> &upper) const;
    std::vector<BandParams> BandsAt(std::span<const double> x) const;

    int Residuals() const override;
    void Evaluate(std::span<const double> x, std::span<double> r) override;
    void Jacobian(std::span<const double> x, std::span<const double> r, std::span<double> jac) override;

    double MaxBoostDb() const { return maxBoostDb_; }
    // The bands' summed level at each range point, as last evaluated.
    std::span<const double> Eq() const { return eq_; }

    // Predicted - target at each range point for bands `bands` (dips included).
    void Error(const std::vector<BandParams> &bands, std::span<double> out) const;
    // RMS of Error over the points outside dips.
    double Rms(const std::vector<BandParams> &bands) const;

    const BandGrid &Grid() const { return grid_; }
    std::span<const double> Base() const { return base_; }
    bool InDip(size_t point) const { return dip_[point] != 0; }
    int RangeFirst() const { return rangeFirst_; }

private:
    void Update(std::span<const double> x);
    void FillResiduals(std::span<double> r) const;

    BandGrid grid_;
    int rangeFirst_;
    std::vector<double> base_;  // measurement + crossover - target
    std::vector<char> dip_;
    std::vector<BandParams> bands_;  // as last evaluated
    std::vector<std::vector<double>> levels_;  // each band's dB over the range
    std::vector<double> eq_;         // their sum
    std::vector<double> scratch_;
    Free free_ = Free::Gains;
    double maxBoostDb_;
};

// Pull of every gain towards 0 dB, as a weight per residual row.
inline constexpr double kGainPull = 0.03;
// Weight of a boost on a dip's points against an error elsewhere.
inline constexpr double kDipBoostWeight = 3.0;
// Weight of the bands' sum going past the maximum boost.
inline constexpr double kBoostCapWeight = 10.0;

} // namespace kx::measure
