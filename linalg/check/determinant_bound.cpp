#include "linalg/check/determinant_bound.h"

#include <cmath>

#include <algorithm>

#include "console/progress.h"
#include "linalg/check/inverse_bound.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/kernel_threads.h"
#include "platform/double_double.h"

double determinant_ratio_bound(int n, double inverse_norm, double lu_norm, double a_norm,
                               double u_a) {
    if (n < 1 || !(inverse_norm < HUGE_VAL) || !(lu_norm < HUGE_VAL) || !(a_norm < HUGE_VAL))
        return HUGE_VAL;
    const double delta = (gamma_of(n) * lu_norm + u_a * a_norm + 4.0 * n * kEta) * kUp;
    const double md = inverse_norm * delta * kUp;
    if (!(md < 0.5)) return HUGE_VAL;
    const double phi = md / ((1 - md) * (1 - 2 * kUnit)) * kUp;
    // exp(x) - 1 <= x (1 + 0.52 x) for 0 <= x <= 0.1, with no library function whose last
    // bit might differ between systems.
    const double x = n * phi * kUp;
    if (!(x <= 0.1)) return HUGE_VAL;
    return x * (1 + 0.52 * x) * kUp;
}

double determinant_ratio_from_residual(const Matrix& a, int n, double u_a, const Matrix& lu,
                                       const std::vector<int>* order) {
    if (n < 1) return HUGE_VAL;
    // P A, a copy only where P moves rows.
    Matrix moved;
    if (order) {
        moved = Matrix::uncleared(n, n);
        for (int i = 0; i < n; ++i) {
            const double* r = a[(*order)[i]];
            std::copy(r, r + moved.stride, moved[i]);
        }
    }
    const Matrix& pa = order ? moved : a;
    const RowScan rows = scan_rows(pa, n, u_a);
    if (!rows.finite || !(rows.largest < 0x1p480)) return HUGE_VAL;
    const Matrix y = approximate_inverse(pa, n);
    if (y.rows != n) return HUGE_VAL;
    double beta = HUGE_VAL;
    const double mu = inverse_norm_from(pa, n, u_a, rows, y, n, &beta);
    if (!(mu < HUGE_VAL)) return HUGE_VAL;
    progress_check();
    // R = P A - L U entry by entry, compensated; per row: sum_j |R_ij| (and its error bound),
    // and sum_j Y_ji R_ij with its absolute sum.
    const double g = gamma_of(n + 4), g2 = 2 * g * g;
    const int parts = parts_for(10.0 * n * n * n / 3, n);
    struct Part {
        double r_norm = 0, r_err = 0, trace = 0, trace_abs = 0;
        bool finite = true;
    };
    std::vector<Part> part(parts);
    run_parts(parts, [&](int p) {
        Part f;
        // Row i of R a whole row at a time: each entry's sum over k in increasing order, as
        // one dot product would take it, with the rows of U read along (a column of U at a
        // time would miss the cache on every term).
        std::vector<double> sum(n), err(n), abs(n);
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            const double* l = lu[i];
            const double* t_row = pa[i];
            for (int j = 0; j < n; ++j) {
                sum[j] = t_row[j];
                err[j] = 0;
                abs[j] = std::fabs(t_row[j]);
            }
            // U_kj = 0 for k > j; L_ii = 1, U's row i subtracted last.
            for (int k = 0; k < i; ++k) {
                const double lk = l[k];
                const double* u = lu[k];
                for (int j = k; j < n; ++j) {
                    const DoubleDouble pr = two_prod(lk, u[j]);
                    const DoubleDouble q = two_sum(sum[j], -pr.hi);
                    sum[j] = q.hi;
                    err[j] += q.lo - pr.lo;
                    abs[j] += std::fabs(pr.hi);
                }
            }
            for (int j = i; j < n; ++j) {
                const DoubleDouble q = two_sum(sum[j], -l[j]);
                sum[j] = q.hi;
                err[j] += q.lo;
                abs[j] += std::fabs(l[j]);
            }
            double row = 0, row_err = 0;
            for (int j = 0; j < n; ++j) {
                const double r = sum[j] + err[j];
                const double e = 2 * kUnit * std::fabs(r) + g2 * abs[j] * (1 + g) + (n + 4) * 16 * kEta;
                row += std::fabs(r);
                row_err += e;
                // Y's column i of row j: (Y R)_jj takes Y_ji R_ij.
                const double t = y[j][n + i] * r;
                f.trace += t;
                f.trace_abs += std::fabs(t);
                f.finite &= std::fabs(r) < HUGE_VAL && e < HUGE_VAL;
            }
            f.r_norm = std::fmax(f.r_norm, row);
            f.r_err = std::fmax(f.r_err, row_err);
        }
        part[p] = f;
    });
    double r_norm = 0, r_err = 0, trace = 0, trace_abs = 0;
    for (const Part& f : part) {
        if (!f.finite) return HUGE_VAL;
        r_norm = std::fmax(r_norm, f.r_norm);
        r_err = std::fmax(r_err, f.r_err);
        trace += f.trace;
        trace_abs += f.trace_abs;
    }
    r_norm *= kUp;
    r_err = (r_err * kUp + u_a * rows.norm_inf) * kUp;  // with P D, the typed numbers' part
    const double r_typed = (r_norm + r_err) * kUp;       // ||R'||, R' = P T - L U
    // ||(L U)^-1|| from L U = P T - R'.
    const double md = mu * r_typed * kUp;
    if (!(md < 0.5)) return HUGE_VAL;
    const double z = mu / ((1 - md) * (1 - 2 * kUnit)) * kUp;
    const double f_norm = z * r_typed * kUp;
    const double s = n * f_norm * kUp;
    if (!(s <= 0.1)) return HUGE_VAL;
    // ||(L U)^-1 - Y|| <= ||(L U)^-1|| ||I - L U Y||, L U Y = P T Y - R' Y.
    double y_norm = 0;
    for (int i = 0; i < n; ++i) {
        double sum = 0;
        for (int k = 0; k < n; ++k) sum += std::fabs(y[i][n + k]);
        y_norm = std::fmax(y_norm, sum);
    }
    y_norm *= kUp;
    const double z_minus_y = z * (beta + r_typed * y_norm) * kUp;
    const double trace_err = gamma_of(static_cast<double>(n) * n) * trace_abs +
                             n * (z_minus_y * r_norm + z * r_err);
    const double first = std::fabs(trace) + trace_err * kUp;
    return (first + s * s * 0.52) * kUp;
}
