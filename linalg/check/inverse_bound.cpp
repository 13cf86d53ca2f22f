/*
 * Bounds the infinity norm of a matrix's inverse from above, allowing for a relative error u_a in
 * each entry. scan_rows measures the rows in parallel, and its RowScan feeds both kinds of bound.
 * The cheap one is the reciprocal of the dominance margin; the other reduces [A | I] to an
 * approximate inverse and corrects its norm by the residual. HUGE_VAL means that no bound was
 * obtained.
 */
#include "linalg/check/inverse_bound.h"

#include <algorithm>
#include <cmath>

#include "linalg/check/residual_bounds.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/elimination.h"
#include "linalg/kernel_threads.h"

RowScan scan_rows(const Matrix& a, int n, double u_a) {
    RowScan s;
    s.diag.resize(n);
    s.off_sum.resize(n);
    s.off_max.resize(n);
    const int parts = parts_for(4.0 * n * n, n);
    struct Part {
        double norm = 0, largest = 0, margin = HUGE_VAL;
        bool finite = true;
    };
    std::vector<Part> part(parts);
    const double g = gamma_of(n);
    run_parts(parts, [&](int p) {
        Part f;
        const int i0 = part_start(n, parts, p);
        const int i1 = part_start(n, parts, p + 1);
        for (int i = i0; i < i1; ++i) {
            const double* r = a[i];
            double sum = 0, big = 0;
            bool finite = true;
            for (int k = 0; k < n; ++k) {
                const double v = std::fabs(r[k]);
                // False for a NaN as well as for an infinity; it stands before the skip so that
                // the diagonal is tested too.
                finite &= v < HUGE_VAL;
                if (k == i) continue;
                sum += v;
                big = v > big ? v : big;
            }
            const double d = std::fabs(r[i]);
            // The computed sum is within gamma_n of the exact one.
            const double off = sum * (1 + g);
            s.diag[i] = d;
            s.off_sum[i] = off;
            s.off_max[i] = big;
            f.finite &= finite;
            f.norm = std::fmax(f.norm, (off + d) * (1 + g));
            f.largest = std::fmax(f.largest, std::fmax(big, d));
            // Rounded down: each product and the difference lowered by a few u.
            const double low = d * (1 - u_a) * (1 - 2 * kUnit) - off * (1 + u_a) * (1 + 2 * kUnit);
            // The last rounding must also go down, so a positive low shrinks while a negative one
            // grows in size.
            f.margin = std::fmin(f.margin, low * (low > 0 ? 1 - 2 * kUnit : 1 + 2 * kUnit));
        }
        part[p] = f;
    });
    s.margin = n > 0 ? HUGE_VAL : 0;
    for (const Part& f : part) {
        s.finite &= f.finite;
        s.norm_inf = std::fmax(s.norm_inf, f.norm);
        s.largest = std::fmax(s.largest, f.largest);
        s.margin = std::fmin(s.margin, f.margin);
    }
    // fmax and fmin pass over a NaN, so the margin could still look positive; 0 rules out the
    // dominance bound.
    if (!s.finite) s.margin = 0;
    return s;
}

double inverse_norm_dominant(const RowScan& rows) {
    // The floor of 2^-1000 keeps the reciprocal within a double's range.
    if (!rows.finite || !(rows.margin > 0) || !(rows.margin > 0x1p-1000)) return HUGE_VAL;
    return kUp / rows.margin;
}

double inverse_norm_from(const Matrix& a, int n, double u_a, const RowScan& rows,
                         const Matrix& y, int y0, double* beta_out) {
    const ResidualBounds r = wide_residual_bounds(a, n, rows, nullptr, n, y, y0, u_a, 0.0);
    if (!r.ok) return HUGE_VAL;
    double beta = 0;
    // A NaN row is taken into beta and stays there, since later comparisons with it are false; the
    // test below then refuses the bound.
    for (double t : r.row) beta = t > beta || t != t ? t : beta;
    if (beta_out) *beta_out = beta;
    // Stricter than the beta < 1 the theory needs, so the correction at most about doubles the
    // norm: beta = 0.2 with norm 4 gives about 5.
    if (!(beta < 0.5)) return HUGE_VAL;
    // 1 - beta rounded down, the quotient up.
    return r.x_norm / ((1 - beta) * (1 - 2 * kUnit)) * kUp;
}

Matrix approximate_inverse(const Matrix& a, int n) {
    Matrix c(n, 2 * n);
    for (int i = 0; i < n; ++i) {
        std::copy(a[i], a[i] + n, c[i]);
        c[i][n + i] = 1.0;
    }
    if (!eliminate_forward(c, n, 2 * n) || diagonal_product(c, n) == 0.0) return Matrix();
    eliminate_backward(c, n, 2 * n);
    normalise_rows(c, n, 2 * n);
    return c;
}

double inverse_norm_by_elimination(const Matrix& a, int n, double u_a, const RowScan& rows,
                                   const std::vector<int>* order) {
    if (!rows.finite || n < 1) return HUGE_VAL;
    Matrix c(n, 2 * n);
    for (int i = 0; i < n; ++i) {
        const int from = order ? (*order)[i] : i;
        std::copy(a[from], a[from] + n, c[i]);
        // The 1 goes in the column of the row's original index, so the right half becomes A's own
        // inverse with no reordering afterwards. With n = 2 and order {1, 0}, row 0 holds A's row
        // 1 and a 1 in column 3.
        c[i][n + from] = 1.0;
    }
    if (!eliminate_forward(c, n, 2 * n) || diagonal_product(c, n) == 0.0) return HUGE_VAL;
    eliminate_backward(c, n, 2 * n);
    normalise_rows(c, n, 2 * n);
    return inverse_norm_from(a, n, u_a, rows, c, n);
}
