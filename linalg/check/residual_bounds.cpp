#include "linalg/check/residual_bounds.h"

#include <algorithm>
#include <cmath>

#include "console/progress.h"
#include "linalg/check/matrix_scans.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/kernel_threads.h"
#include "linalg/product.h"
#include "linalg/row_kernels.h"
#include "platform/double_double.h"

namespace {

// Within this the products of the kernel and Dekker's splitting neither overflow nor need
// more than the absolute eta terms below.
constexpr double kLargest = 0x1p480;

// Columns of X taken at once: their product is all the room the wide bound needs beside N.
constexpr int kBlock = 256;

double largest_of(const Matrix& x, int n, int x0, int m) {
    double big = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j) {
            const double v = std::fabs(x[i][x0 + j]);
            if (!(v <= big)) big = v;  // a NaN stays
        }
    return big;
}

}  // namespace

ResidualBounds wide_residual_bounds(const Matrix& a, int n, const RowScan& rows, const Matrix* b,
                                    int m, const Matrix& x, int x0, double u_a, double u_b) {
    ResidualBounds out;
    if (!rows.finite || !(rows.largest < kLargest)) return out;
    const double gamma = gamma_of(n + 2);
    // N: A without its diagonal, made in place and put back on every way out (a cancel
    // included): a copy of A would cost more than its product with X. The elements are the
    // block the matrix points to, not the const Matrix itself; nothing else reads them meanwhile.
    struct DiagonalAside {
        const Matrix& a;
        std::vector<double> diagonal;
        DiagonalAside(const Matrix& m, int n) : a(m), diagonal(n) {
            for (int i = 0; i < n; ++i) {
                diagonal[i] = a[i][i];
                const_cast<double*>(a[i])[i] = 0.0;
            }
        }
        ~DiagonalAside() {
            for (std::size_t i = 0; i < diagonal.size(); ++i)
                const_cast<double*>(a[static_cast<int>(i)])[i] = diagonal[i];
        }
    } aside(a, n);
    const Matrix& off = a;
    const std::vector<double>& diagonal = aside.diagonal;
    out.column.assign(m, 0.0);
    out.row.assign(n, 0.0);
    std::vector<double> x_row(n, 0.0);
    const int block = std::min(m, kBlock);
    Matrix pb = Matrix::uncleared(n, block);
    // The block's columns of X read where they are, through tables of rows.
    std::vector<const double*> off_rows(n), xb(n);
    std::vector<double*> p_rows(n);
    for (int i = 0; i < n; ++i) {
        off_rows[i] = off[i];
        p_rows[i] = pb[i];
    }
    std::vector<double> xi(block), sigma(block);
    bool in_range = true;
    for (int j0 = 0; j0 < m && in_range; j0 += block) {
        const int cb = std::min(block, m - j0);
        for (int i = 0; i < n; ++i) xb[i] = x[i] + x0 + j0;
        std::fill(xi.begin(), xi.end(), 0.0);
        std::fill(sigma.begin(), sigma.end(), 0.0);
        for (int i = 0; i < n; ++i) {
            const double* r = xb[i];
            double s = 0;
            for (int j = 0; j < cb; ++j) {
                const double v = std::fabs(r[j]);
                xi[j] = v > xi[j] ? v : xi[j];  // as fmax: xi never NaN
                sigma[j] += v;
                s += v;
                in_range &= v < kLargest;
            }
            x_row[i] += s;
        }
        if (!in_range) break;
        multiply_rows(off_rows.data(), n, n, xb.data(), cb, p_rows.data());
        progress_check();
        const int parts = parts_for(8.0 * n * cb, n);
        std::vector<std::vector<double>> part_rho(parts, std::vector<double>(cb, 0.0));
        run_parts(parts, [&](int p) {
            std::vector<double>& rho = part_rho[p];
            for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
                const double d = diagonal[i], ad = std::fabs(d);
                const double* xr = xb[i];
                const double* pr = pb[i];
                const double s = rows.off_sum[i], w = rows.off_max[i];
                double row_sum = 0;
                for (int j = 0; j < cb; ++j) {
                    const double bij = b ? (*b)[i][j0 + j] : (i == j0 + j ? 1.0 : 0.0);
                    const double r = (bij - d * xr[j]) - pr[j];
                    const double c = std::fmin(s * xi[j], w * sigma[j]);
                    const double t = (1 + 4 * kUnit) * std::fabs(r) +
                                     (kUnit + (b ? u_b : 0.0)) * std::fabs(bij) +
                                     (3 * kUnit + u_a) * ad * std::fabs(xr[j]) + (gamma + u_a) * c +
                                     (n + 4) * 4 * kEta;
                    rho[j] = t > rho[j] ? t : rho[j];
                    row_sum += t;
                    if (!(t < HUGE_VAL)) rho[j] = HUGE_VAL;
                }
                out.row[i] += row_sum;
            }
        });
        for (int j = 0; j < cb; ++j) {
            double r = 0;
            for (const auto& rho : part_rho) r = std::fmax(r, rho[j]);
            out.column[j0 + j] = r * kUp;
        }
    }
    if (!in_range) return out;
    for (double& r : out.row) r *= kUp;
    for (double s : x_row) out.x_norm = std::fmax(out.x_norm, s);
    out.x_norm *= kUp;
    out.ok = true;
    return out;
}

bool narrow_residual_bounds(const Matrix& a, int n, const Matrix* b, const Matrix& x, int x0,
                            const std::vector<int>& columns, double u_a, double u_b,
                            std::vector<double>& column) {
    if (columns.empty()) return true;
    // On the kernel threads; NaN for a NaN or an infinity.
    const double big_a = largest_entry(a, n, n);
    if (!(big_a < kLargest)) return false;
    const double g = gamma_of(n + 4);
    const double g2 = 2 * g * g;
    std::vector<double> xv(n), x_hi(n), x_lo(n);
    const RowKernels& K = row_kernels();
    for (int c : columns) {
        for (int k = 0; k < n; ++k) xv[k] = x[k][x0 + c];
        if (!(largest_of(x, n, x0 + c, 1) < kLargest)) return false;
        for (int k = 0; k < n; ++k) {
            const DoubleDouble h = split(xv[k]);
            x_hi[k] = h.hi;
            x_lo[k] = h.lo;
        }
        const int parts = parts_for(30.0 * n * n, n);
        std::vector<double> part_rho(parts, 0.0);
        run_parts(parts, [&](int p) {
            double rho = 0;
            // Four compensated sums side by side a row (RowKernels::dot2), the sums of the
            // |products| beside them, a few rows at a time.
            constexpr int kRows = 8;
            const double* rows[kRows];
            double sum[4 * kRows], err[4 * kRows], abs[4 * kRows];
            const int end = part_start(n, parts, p + 1);
            for (int i0 = part_start(n, parts, p); i0 < end; i0 += kRows) {
                const int m = std::min(kRows, end - i0);
                for (int r = 0; r < m; ++r) {
                    const int i = i0 + r;
                    rows[r] = a[i];
                    for (int t = 0; t < 4; ++t) sum[4 * r + t] = err[4 * r + t] = abs[4 * r + t] = 0;
                    sum[4 * r] = b ? (*b)[i][c] : (i == c ? 1.0 : 0.0);
                }
                K.dot2(rows, m, n, xv.data(), x_hi.data(), x_lo.data(), nullptr, sum, err, abs);
                for (int r = 0; r < m; ++r) {
                    const int i = i0 + r;
                    const double bi = b ? (*b)[i][c] : (i == c ? 1.0 : 0.0);
                    const double* su = sum + 4 * r;
                    const double* er = err + 4 * r;
                    const double* ab = abs + 4 * r;
                    const DoubleDouble s = (two_sum(su[0], su[1]) + two_sum(su[2], su[3])) +
                                           ((er[0] + er[1]) + (er[2] + er[3]));
                    const double res = s.hi + s.lo;
                    // Each |product| errs by u, and the sum of n of them by gamma_n: S_i bound.
                    const double sa = ((ab[0] + ab[1]) + (ab[2] + ab[3])) * (1 + g);
                    const double t = (1 + 4 * kUnit) * std::fabs(res) +
                                     (g2 + (b ? u_b : 0.0)) * std::fabs(bi) + (g2 + u_a) * sa +
                                     (n + 4) * 16 * kEta;
                    rho = t > rho || t != t ? t : rho;
                }
            }
            part_rho[p] = rho;
        });
        double rho = 0;
        for (double r : part_rho) rho = r > rho || r != r ? r : rho;
        if (!(rho < HUGE_VAL)) return false;
        column[c] = rho * kUp;
        progress_check();
    }
    return true;
}
