// The pivoted factorization and refinement of linalg/check/pivoted_lu.h.
#include "linalg/check/pivoted_lu.h"

#include <cmath>
#include <utility>

#include "console/progress.h"
#include "linalg/check/error_bound.h"
#include "linalg/check/matrix_scans.h"
#include "linalg/elimination.h"
#include "linalg/kernel_threads.h"
#include "platform/double_double.h"

// When the elimination fails, order stays empty and the multipliers are not formed. Test singular
// before calling lu_solve, which takes its n from order.
FastLU fast_lu(Matrix lu, int n, double largest_a) {
    FastLU f;
    f.swaps.resize(n);
    f.singular = !eliminate_forward_pivoting(lu, n, f.swaps.data());
    if (!f.singular) {
        // Dividing by the column's pivot turns each entry left below the diagonal into the
        // multiplier that lu_solve subtracts with.
        for (int j = 1; j < n; ++j)
            for (int i = 0; i < j; ++i) lu[j][i] /= lu[i][i];
        f.growth = largest_a > 0 ? largest_upper(lu, n, n) / largest_a : 1;
        f.order.resize(n);
        for (int i = 0; i < n; ++i) f.order[i] = i;
        // The swaps must be replayed in elimination order: with n = 3 and swaps 2, 2, 2, order
        // goes 0 1 2, then 2 1 0, then 2 0 1, so row 0 of P A is row 2 of A.
        for (int i = 0; i < n; ++i) std::swap(f.order[i], f.order[f.swaps[i]]);
    }
    f.lu = std::move(lu);
    return f;
}

void lu_solve(const Matrix& lu, const std::vector<int>& order, std::vector<double>& x) {
    const int n = static_cast<int>(order.size());
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = x[order[i]];
    // L's diagonal is an unstored 1, so nothing is divided here; r[i] is U's pivot.
    for (int i = 0; i < n; ++i) {
        const double* r = lu[i];
        double s = y[i];
        for (int k = 0; k < i; ++k) s -= r[k] * y[k];
        y[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double* r = lu[i];
        double s = y[i];
        for (int k = i + 1; k < n; ++k) s -= r[k] * y[k];
        y[i] = s / r[i];
    }
    x = std::move(y);
    progress_check();
}

void refine_column(const Matrix& a, const Matrix& lu, const std::vector<int>& order,
                   const Matrix& b, int c, double rel, Matrix& result, Matrix& bound) {
    const int n = a.rows;
    std::vector<double> x(n), d(n);
    for (int i = 0; i < n; ++i) x[i] = b[i][c];
    lu_solve(lu, order, x);
    double last = HUGE_VAL;
    for (int step = 0; step < 4; ++step) {
        const int parts = parts_for(20.0 * n * n, n);
        run_parts(parts, [&](int p) {
            for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
                // Near the solution b - A x cancels almost completely, and a residual in plain
                // double would be mostly rounding error.
                DoubleDouble r{b[i][c], 0.0};
                const double* ai = a[i];
                for (int k = 0; k < n; ++k) r = r - two_prod(ai[k], x[k]);
                d[i] = r.hi + r.lo;
            }
        });
        // d goes in with A's row order, since lu_solve applies P itself.
        lu_solve(lu, order, d);
        double d_norm = 0, x_norm = 0;
        for (int i = 0; i < n; ++i) {
            d_norm = std::fmax(d_norm, std::fabs(d[i]));
            x_norm = std::fmax(x_norm, std::fabs(x[i]));
        }
        // Leaving before the update keeps x and bound from the same earlier step.
        if (!(d_norm < last)) break;  // no longer converging: the last x stands
        last = d_norm;
        for (int i = 0; i < n; ++i) {
            // Uses x from before the correction, so it must precede the addition below.
            bound[i][c] = std::fabs(d[i]) + 2 * kDoubleU * std::fabs(x[i] + d[i]);
            x[i] += d[i];
        }
        if (d_norm <= kDoubleU * x_norm) break;
    }
    double x_norm = 0;
    for (int i = 0; i < n; ++i) {
        result[i][n + c] = x[i];
        x_norm = std::fmax(x_norm, std::fabs(x[i]));
    }
    // Without a correction taken, or without convergence, only the condition bounds it.
    if (!(rel < 0.1) || last == HUGE_VAL)
        for (int i = 0; i < n; ++i) bound[i][c] = std::fmax(bound[i][c], (rel + 1) * x_norm);
}

