#pragma once
// Levenberg-Marquardt for small least-squares problems with box bounds on
// every parameter: Gauss-Newton steps on the parameters that are free to
// move (a parameter at a bound whose gradient points out of the box stays
// put for the step), damped until the cost falls, then clipped to the box.
#include <span>
#include <vector>

namespace kx::measure {

class LeastSquaresModel {
public:
    virtual ~LeastSquaresModel() = default;
    virtual int Residuals() const = 0;
    // r(x).
    virtual void Evaluate(std::span<const double> x, std::span<double> r) = 0;
    // Column-major Jacobian (column j is dr/dx_j, Residuals() long) at x,
    // where `r` = r(x) was the last evaluation of x.
    virtual void Jacobian(std::span<const double> x, std::span<const double> r, std::span<double> jac) = 0;
};

struct LmOptions {
    int maxIterations = 100;
    double relativeTolerance = 1e-10;  // stop when the cost falls by less than this share
};

struct LmOutcome {
    double cost = 0.0;  // half the sum of squared residuals at the result
    int iterations = 0;
};

// `x` starts inside the bounds (it is clipped first) and holds the result.
LmOutcome SolveBounded(LeastSquaresModel &model, std::span<double> x, std::span<const double> lower,
                       std::span<const double> upper, const LmOptions &options = {});

// Half the sum of squares.
double HalfSquares(std::span<const double> r);

} // namespace kx::measure
