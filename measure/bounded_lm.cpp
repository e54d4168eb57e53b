/*
 * Minimises half the sum of squared residuals of a LeastSquaresModel inside box bounds by damped
 * Gauss-Newton (Levenberg-Marquardt) steps. Each iteration takes the model's Jacobian, one column
 * of Residuals() rows per parameter, and finds each column's non-zero stretches. It builds the
 * gradient and the normal matrix from those stretches only. Parameters pinned at a bound sit out
 * the step, the damped system for the rest is solved by Cholesky, and the clamped trial point is
 * kept only if it lowers the cost.
 */
#include "measure/bounded_lm.h"

#include <algorithm>
#include <cmath>

namespace kx::measure {
namespace {

// Solves A y = b in place for a symmetric positive definite A (n x n, row
// major) by Cholesky; false when A is not positive definite.
bool CholeskySolve(std::vector<double> &a, std::vector<double> &b, int n)
{
    // Factored in place: the lower triangle becomes L with A = L L^T, while the upper triangle is
    // never written or read.
    for (int j = 0; j < n; ++j) {
        double d = a[size_t(j * n + j)];
        for (int k = 0; k < j; ++k)
            d -= a[size_t(j * n + k)] * a[size_t(j * n + k)];
        // Written as a negated test so that a NaN pivot fails too, as a zero or negative one does.
        if (!(d > 0.0))
            return false;
        d = std::sqrt(d);
        a[size_t(j * n + j)] = d;
        for (int i = j + 1; i < n; ++i) {
            double v = a[size_t(i * n + j)];
            for (int k = 0; k < j; ++k)
                v -= a[size_t(i * n + k)] * a[size_t(j * n + k)];
            a[size_t(i * n + j)] = v / d;
        }
    }
    // Forward substitution L z = b, then back substitution L^T y = z reading L by columns; b ends
    // holding y.
    for (int i = 0; i < n; ++i) {
        double v = b[size_t(i)];
        for (int k = 0; k < i; ++k)
            v -= a[size_t(i * n + k)] * b[size_t(k)];
        b[size_t(i)] = v / a[size_t(i * n + i)];
    }
    for (int i = n - 1; i >= 0; --i) {
        double v = b[size_t(i)];
        for (int k = i + 1; k < n; ++k)
            v -= a[size_t(k * n + i)] * b[size_t(k)];
        b[size_t(i)] = v / a[size_t(i * n + i)];
    }
    return true;
}

// Stretches of a Jacobian column that hold non-zero values. The rows of a
// one-sided penalty are zero wherever it is not active, which is most of
// them; the products below skip what is zero.
struct Segment {
    int begin, end;
};

void FindSegments(const double *col, int m, std::vector<Segment> &out)
{
    out.clear();
    constexpr int kGap = 8;  // shorter runs of zeros are not worth a segment of their own
    int k = 0;
    while (k < m) {
        while (k < m && col[k] == 0.0)
            ++k;
        if (k == m)
            break;
        const int begin = k;
        int end = k;
        while (k < m) {
            if (col[k] != 0.0) {
                end = ++k;
                continue;
            }
            int z = k;
            while (z < m && col[z] == 0.0 && z - k < kGap)
                ++z;
            // A zero run that reaches the column's end or is kGap long closes the segment, and a
            // shorter one is bridged. With non-zeros at rows 0..2 and 6 of a 7-row column, the
            // result is one segment {0, 7}; with zeros at rows 3..10, the first segment is {0, 3}.
            if (z == m || z - k == kGap)
                break;
            k = z;
        }
        out.push_back({begin, end});
        k = std::max(k, end);
    }
}

// Both lists must be sorted and disjoint, as FindSegments makes them. They are merged, multiplying
// only where segments overlap, and the list whose segment ends first advances.
double SparseDot(const double *a, const std::vector<Segment> &sa, const double *b, const std::vector<Segment> &sb)
{
    double v = 0.0;
    size_t i = 0, j = 0;
    while (i < sa.size() && j < sb.size()) {
        const int lo = std::max(sa[i].begin, sb[j].begin);
        const int hi = std::min(sa[i].end, sb[j].end);
        for (int k = lo; k < hi; ++k)
            v += a[k] * b[k];
        if (sa[i].end < sb[j].end)
            ++i;
        else
            ++j;
    }
    return v;
}

} // namespace

// Halved so that this cost's gradient is exactly J^T r, the vector g below.
double HalfSquares(std::span<const double> r)
{
    double s = 0.0;
    for (double v : r)
        s += v * v;
    return 0.5 * s;
}

LmOutcome SolveBounded(LeastSquaresModel &model, std::span<double> x, std::span<const double> lower,
                       std::span<const double> upper, const LmOptions &options)
{
    const int p = int(x.size());
    const int m = model.Residuals();
    // Clamped first: the held-at-bound test and the clamped trials assume x lies in the box.
    for (int j = 0; j < p; ++j)
        x[size_t(j)] = std::clamp(x[size_t(j)], lower[size_t(j)], upper[size_t(j)]);

    const size_t um = static_cast<size_t>(m), up = static_cast<size_t>(p);
    std::vector<double> r(um), trialR(um), jac(um * up);
    std::vector<double> jtj(up * up), g(up), trial(up);
    std::vector<int> freeIdx;
    std::vector<std::vector<Segment>> segments(up);
    std::vector<double> a, b;

    model.Evaluate(x, r);
    LmOutcome out;
    out.cost = HalfSquares(r);
    // The damping carries over between iterations.
    double lambda = 1e-3;
    for (out.iterations = 0; out.iterations < options.maxIterations; ++out.iterations) {
        model.Jacobian(x, r, jac);
        for (int i = 0; i < p; ++i)
            FindSegments(&jac[size_t(i) * um], m, segments[size_t(i)]);
        // Column i starts at jac[i * m]; g = J^T r, and only the lower half of J^T J is computed,
        // then mirrored.
        for (int i = 0; i < p; ++i) {
            const double *ci = &jac[size_t(i) * um];
            const std::vector<Segment> &si = segments[size_t(i)];
            double gi = 0.0;
            for (const Segment &seg : si)
                for (int k = seg.begin; k < seg.end; ++k)
                    gi += ci[k] * r[size_t(k)];
            g[size_t(i)] = gi;
            for (int j = 0; j <= i; ++j) {
                const double v = SparseDot(ci, si, &jac[size_t(j) * um], segments[size_t(j)]);
                jtj[size_t(i * p + j)] = v;
                jtj[size_t(j * p + i)] = v;
            }
        }
        // A parameter held at a bound by a gradient pointing out of the box
        // is not part of this step.
        freeIdx.clear();
        for (int j = 0; j < p; ++j) {
            const double xj = x[size_t(j)], gj = g[size_t(j)];
            // At the lower bound, a positive gradient means descent (-g) points below it; at the
            // upper bound, a negative one points above it.
            const bool heldLow = xj <= lower[size_t(j)] && gj > 0.0;
            const bool heldHigh = xj >= upper[size_t(j)] && gj < 0.0;
            if (!heldLow && !heldHigh)
                freeIdx.push_back(j);
        }
        const int n = int(freeIdx.size());
        if (n == 0)
            break;

        bool improved = false;
        double newCost = out.cost;
        while (lambda < 1e12) {
            a.assign(size_t(n) * size_t(n), 0.0);
            b.assign(size_t(n), 0.0);
            for (int i = 0; i < n; ++i) {
                const int fi = freeIdx[size_t(i)];
                for (int j = 0; j < n; ++j)
                    a[size_t(i * n + j)] = jtj[size_t(fi * p + freeIdx[size_t(j)])];
                const double d = jtj[size_t(fi * p + fi)];
                // Marquardt scaling by the parameter's own diagonal. The 1e-9 floor still damps a
                // parameter whose column is all zeros.
                a[size_t(i * n + i)] += lambda * std::max(d, 1e-9);
                b[size_t(i)] = -g[size_t(fi)];
            }
            // A failed factorisation is retried with ten times the damping.
            if (!CholeskySolve(a, b, n)) {
                lambda *= 10.0;
                continue;
            }
            std::copy(x.begin(), x.end(), trial.begin());
            double stepMax = 0.0;
            for (int i = 0; i < n; ++i) {
                const int fi = freeIdx[size_t(i)];
                trial[size_t(fi)] = std::clamp(x[size_t(fi)] + b[size_t(i)], lower[size_t(fi)], upper[size_t(fi)]);
                stepMax = std::max(stepMax, std::fabs(trial[size_t(fi)] - x[size_t(fi)]));
            }
            // When clamps and damping leave no parameter moving by 1e-12, the search ends without
            // a move.
            if (stepMax < 1e-12)
                break;
            model.Evaluate(trial, trialR);
            newCost = HalfSquares(trialR);
            // Only a lower cost is accepted, and the damping then falls to a third, not below
            // 1e-9. A refused trial makes it four times larger, until past 1e12 the search gives
            // up.
            if (newCost < out.cost) {
                improved = true;
                lambda = std::max(lambda / 3.0, 1e-9);
                break;
            }
            lambda *= 4.0;
        }
        if (!improved)
            break;
        const double gain = out.cost - newCost;
        std::copy(trial.begin(), trial.end(), x.begin());
        // r now holds the residuals at the accepted x for the next Jacobian.
        r.swap(trialR);
        out.cost = newCost;
        // With a tolerance of 1e-10 and a remaining cost of 2.0, a gain of 1e-10 stops the search,
        // being below 2e-10.
        if (gain <= options.relativeTolerance * out.cost)
            break;
    }
    // The model's last evaluation may have been a refused trial; leave it at x.
    model.Evaluate(x, r);
    return out;
}

} // namespace kx::measure
