// det A against det(L U), from the residual.
//
// With R = A - L U exactly, det A = det(L U) det(I + M), M = (L U)^-1 R, and for ||M|| small
// det(I + M) = 1 + tr M + O(||M||^2). The a priori bound on tr M, n ||M|| with ||M|| from the
// condition and the factors' norms, is thousands of times the truth for a matrix that is not
// dominant; Hutchinson's estimator gets tr M itself: for v of independent random signs,
// E[v^T M v] = tr M, with variance 2 (||M||_F^2 - sum M_ii^2) <= 2 ||M||_F^2, and
// E ||M v||^2 = ||M||_F^2. Each v costs O(n^2): R v = A v - L (U v) in double-double (A v and
// U v are sums of +-entries, exact in two_sum steps; L (U v) takes exact products), then one
// solve with the factors in double, whose own error (about kappa u of a number of size u) does
// not matter. The signs come from a fixed sequence, so the verdict is the same everywhere.
#include "linalg/check/determinant_residual.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/progress.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/kernel_threads.h"
#include "platform/double_double.h"

namespace {

constexpr int kProbes = 6;

// The signs of probe p: a fixed linear congruential sequence, one bit per entry.
void signs(int p, int n, std::vector<double>& v) {
    std::uint64_t s = 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(p + 1);
    for (int i = 0; i < n; ++i) {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        v[i] = (s >> 63) ? -1.0 : 1.0;
    }
}

}  // namespace

double determinant_residual_estimate(const Matrix& a, const Matrix& lu, int n,
                                     const std::vector<int>* order) {
    std::vector<double> v(n), y(n);
    std::vector<DoubleDouble> w(n);
    double trace = 0, frobenius2 = 0;
    for (int p = 0; p < kProbes; ++p) {
        signs(p, n, v);
        // w = U v, then y = A v - L w (L unit lower): row by row, each row's sums in one
        // order whatever the parts.
        const int parts = parts_for(40.0 * n * n, n);
        auto rows = [&](int part, auto&& row) {
            const int i0 = static_cast<int>(static_cast<long long>(n) * part / parts);
            const int i1 = static_cast<int>(static_cast<long long>(n) * (part + 1) / parts);
            for (int i = i0; i < i1; ++i) row(i);
        };
        run_parts(parts, [&](int part) {
            rows(part, [&](int i) {
                const double* r = lu[i];
                DoubleDouble s{0.0, 0.0};
                for (int k = i; k < n; ++k) s = s + (v[k] > 0 ? r[k] : -r[k]);
                w[i] = s;
            });
        });
        run_parts(parts, [&](int part) {
            rows(part, [&](int i) {
                const double* r = lu[i];
                const double* ai = a[order ? (*order)[i] : i];
                DoubleDouble s{0.0, 0.0};
                for (int k = 0; k < n; ++k) s = s + (v[k] > 0 ? ai[k] : -ai[k]);
                s = s - w[i];
                for (int k = 0; k < i; ++k) s = s - w[k] * r[k];
                y[i] = s.hi + s.lo;
            });
        });
        progress_check();
        solve_with_factors(lu, n, y);
        double t = 0, f = 0;
        for (int i = 0; i < n; ++i) {
            t += v[i] * y[i];
            f += y[i] * y[i];
        }
        if (!std::isfinite(t) || !std::isfinite(f)) return HUGE_VAL;
        trace += t;
        frobenius2 += f;
    }
    trace /= kProbes;
    const double frobenius = std::sqrt(frobenius2 / kProbes);
    if (!(frobenius < 1e-6)) return HUGE_VAL;
    // Eight deviations of the mean of kProbes with the norm's own estimate taken twice over,
    // and the second order.
    return std::fabs(trace) + 8 * std::sqrt(2.0 / kProbes) * 2 * frobenius +
           n * 4 * frobenius * frobenius;
}
