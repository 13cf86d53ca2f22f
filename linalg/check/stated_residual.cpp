// The residual check of linalg/check/stated_residual.h.
#include "linalg/check/stated_residual.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/printed_digits.h"
#include "linalg/check/checks.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/check/pivoted_lu.h"
#include "linalg/kernel_threads.h"
#include "platform/double_double.h"

namespace {

// The sum of r[k] y[k] over k0 <= k < k1, in four sums side by side.
double dot(const double* r, const double* y, int k0, int k1) {
    double s[4] = {0, 0, 0, 0};
    int k = k0;
    for (; k + 4 <= k1; k += 4)
        for (int t = 0; t < 4; ++t) s[t] += r[k + t] * y[k + t];
    for (; k < k1; ++k) s[0] += r[k] * y[k];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// x := (L U)^-1 x, for the check's corrections only (their rounding is bounded there, not
// their bits).
void quick_solve(const Matrix& lu, std::vector<double>& x) {
    solve_with_factors(lu, static_cast<int>(x.size()), x);
}

// d := (L U)^-1 (rhs - A x), the residual in double-double from the typed A.
void correction(const Matrix& a, const Matrix& lu, const std::vector<DoubleDouble>& rhs,
                const std::vector<DoubleDouble>& x, std::vector<DoubleDouble>& residual,
                std::vector<double>& d) {
    const int n = a.rows;
    d.resize(n);
    residual.resize(n);
    // x's halves for the exact products, split once for every row.
    std::vector<DoubleDouble> halves(n);
    for (int k = 0; k < n; ++k) halves[k] = split(x[k].hi);
    const int parts = parts_for(20.0 * n * n, n);
    run_parts(parts, [&](int p) {
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            // Four compensated sums side by side (Ogita, Rump and Oishi's Dot2: as accurate
            // as in twice the precision), so no one chain of additions sets the pace.
            double sum[4] = {rhs[i].hi, 0, 0, 0}, err[4] = {rhs[i].lo, 0, 0, 0};
            const double* ai = a[i];
            auto add = [&](int t, int k) {
                const double av = ai[k];
                const double p = av * x[k].hi;
                const DoubleDouble as = split(av), xk = halves[k];
                const double e = ((as.hi * xk.hi - p) + as.hi * xk.lo + as.lo * xk.hi) +
                                 as.lo * xk.lo;
                const DoubleDouble q = two_sum(sum[t], -p);
                sum[t] = q.hi;
                err[t] += q.lo - e - av * x[k].lo;
            };
            int k = 0;
            for (; k + 4 <= n; k += 4)
                for (int t = 0; t < 4; ++t) add(t, k + t);
            for (; k < n; ++k) add(0, k);
            residual[i] = (two_sum(sum[0], sum[1]) + two_sum(sum[2], sum[3])) +
                          ((err[0] + err[1]) + (err[2] + err[3]));
            d[i] = residual[i].hi + residual[i].lo;
        }
    });
    quick_solve(lu, d);
}

// d2 := (L U)^-1 (r - A d1), the residual left after the correction d1 of the residual r.
// A d1 in double errs by about n u |A| |d1|, which is no more than what d2 is to measure (the
// error of d1, some kappa u |d1|), so d2 can only come out larger for it.
void second_correction(const Matrix& a, const Matrix& lu, const std::vector<DoubleDouble>& r,
                       const std::vector<double>& d1, std::vector<double>& d2) {
    const int n = a.rows;
    d2.resize(n);
    const int parts = parts_for(2.0 * n * n, n);
    run_parts(parts, [&](int p) {
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            const DoubleDouble left = r[i] + -dot(a[i], d1.data(), 0, n);
            d2[i] = left.hi + left.lo;
        }
    });
    quick_solve(lu, d2);
}

double largest_of(const std::vector<double>& v) {
    double m = 0;
    for (double e : v) m = std::fmax(m, std::fabs(e));
    return m;
}

}  // namespace

bool stated_holds(const Matrix& a, int n, const Matrix& b, int m, const Matrix& stated,
                  const Matrix& lu) {
    // The "I" printed must be the identity's digits (within 0.4 of the last decimal's unit).
    const int parts = parts_for(2.0 * n * n, n);
    std::vector<char> off(parts, 0);
    run_parts(parts, [&](int p) {
        double worst = 0;
        bool nan = false;
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            const double* r = stated[i];
            for (int k = 0; k < n; ++k) {
                const double v = std::fabs(r[k] - (i == k ? 1.0 : 0.0));
                worst = v > worst ? v : worst;
                nan |= v != v;
            }
        }
        off[p] = nan || !(worst < 0.4e-10);
    });
    for (char o : off)
        if (o) return false;
    const bool by_column = m <= kRefinedColumns;
    const int vectors = by_column ? m : kCombinations;
    std::vector<DoubleDouble> rhs(n), x(n);
    std::vector<DoubleDouble> residual;
    std::vector<double> d1, d2, row_err(n, 0.0);
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<double> v(m);
    for (int t = 0; t < vectors; ++t) {
        if (by_column) {
            for (int i = 0; i < n; ++i) {
                rhs[i] = {b[i][t], 0.0};
                x[i] = {stated[i][n + t], 0.0};
            }
        } else {
            for (int k = 0; k < m; ++k) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                v[k] = (seed >> 63) ? 1.0 : -1.0;
            }
            const int parts = parts_for(8.0 * n * m, n);
            run_parts(parts, [&](int p) {
                for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
                    DoubleDouble y{0.0, 0.0}, c{0.0, 0.0};
                    const double* si = stated[i] + n;
                    const double* bi = b[i];
                    for (int k = 0; k < m; ++k) {
                        y = y + v[k] * si[k];
                        c = c + v[k] * bi[k];
                    }
                    x[i] = y;
                    rhs[i] = c;
                }
            });
        }
        correction(a, lu, rhs, x, residual, d1);
        second_correction(a, lu, residual, d1, d2);
        const double n1 = largest_of(d1), n2 = largest_of(d2);
        if (!std::isfinite(n1) || !std::isfinite(n2) || !(n2 <= 0.1 * n1 || n2 == 0.0))
            return false;
        if (by_column) {
            for (int i = 0; i < n; ++i)
                if (!prints_right(stated[i][n + t], stated[i][n + t], std::fabs(d1[i]) + 10 * n2,
                                  kSolutionDecimals)) return false;
        } else {
            for (int i = 0; i < n; ++i)
                row_err[i] = std::fmax(row_err[i], std::fabs(d1[i]) + 10 * n2);
        }
    }
    if (!by_column)
        for (int i = 0; i < n; ++i) {
            const double err = kCombinations * row_err[i];
            const double* si = stated[i] + n;
            for (int k = 0; k < m; ++k)
                if (!prints_right(si[k], si[k], err, kSolutionDecimals)) return false;
        }
    return true;
}

