// An estimate of ||A^-1||_1 from the factors of P A = L U (Hager's method as refined by
// Higham): the largest column sum of A^-1 is max over x on the unit 1-ball of ||A^-1 x||_1, a
// convex function whose maximum sits at a vertex e_j; each step solves with A and with A^T
// once to move to a better vertex, for at most five steps, and the result is compared with
// A^-1 applied to a vector of alternating signs, which catches the cases the steps miss.
// Usually within a factor 3 of the truth, and never above it. A permutation of the rows of A
// permutes the columns of A^-1 and leaves the norm alone, so P is not needed.
//
// The solves read the factors once each, which at large orders is a pass over memory: the
// rows go in blocks of a fixed size, and the work of a block that does not depend on its own
// rows is split over the kernel threads. Every sum is taken in the same order whatever the
// thread count (eight partial sums of a fixed layout in a row's dot product; the updates of an
// entry in row order), so the estimate is the same bits on every machine.
#include "linalg/check/condition_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/progress.h"
#include "linalg/kernel_threads.h"

namespace {

// Rows per block of the solves.
constexpr int kBlock = 128;

// The sum of r[k] y[k] over k0 <= k < k1, in eight sums side by side.
double dot8(const double* r, const double* y, int k0, int k1) {
    double s[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = k0;
    for (; k + 8 <= k1; k += 8)
        for (int t = 0; t < 8; ++t) s[t] += r[k + t] * y[k + t];
    for (; k < k1; ++k) s[0] += r[k] * y[k];
    return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}

// For every row i of [i0, i1) and vector v: x_v[i] -= sum of r_i[k] x_v[k] over [k0, k1), in
// parallel parts of rows.
void subtract_dots(const Matrix& lu, std::vector<double>* const* x, int vectors, int i0, int i1,
                   int k0, int k1) {
    if (k0 >= k1 || i0 >= i1) return;
    const int rows = i1 - i0;
    // A pass over memory: counted as several operations an element (as one, a block's rows
    // stayed on one thread up to order 2048, where the factors no longer sit in any cache).
    const int parts = parts_for(8.0 * vectors * rows * (k1 - k0), rows);
    run_parts(parts, [&](int p) {
        for (int i = i0 + part_start(rows, parts, p); i < i0 + part_start(rows, parts, p + 1); ++i)
            for (int v = 0; v < vectors; ++v) {
                double* xv = x[v]->data();
                xv[i] -= dot8(lu[i], xv, k0, k1);
            }
    });
}

// x_v := (L U)^-1 x_v for each vector: L's rows top down, then U's bottom up, a block of rows
// at a time, each row's sum that of its part before its block, then of its block.
void solve(const Matrix& lu, int n, std::vector<double>* const* x, int vectors) {
    for (int b0 = 0; b0 < n; b0 += kBlock) {
        const int b1 = std::min(n, b0 + kBlock);
        subtract_dots(lu, x, vectors, b0, b1, 0, b0);
        for (int i = b0; i < b1; ++i)
            for (int v = 0; v < vectors; ++v) {
                double* xv = x[v]->data();
                xv[i] -= dot8(lu[i], xv, b0, i);
            }
    }
    for (int b1 = n; b1 > 0; b1 -= kBlock) {
        const int b0 = std::max(0, b1 - kBlock);
        subtract_dots(lu, x, vectors, b0, b1, b1, n);
        for (int i = b1 - 1; i >= b0; --i)
            for (int v = 0; v < vectors; ++v) {
                double* xv = x[v]->data();
                xv[i] = (xv[i] - dot8(lu[i], xv, i + 1, b1)) / lu[i][i];
            }
    }
    progress_check();
}

// x_v[k] -= r_i[k] x_v[i] over k in [k0, k1) for the rows i of [i0, i1) in order, for each
// vector, in parallel parts of the columns.
void subtract_rows(const Matrix& lu, std::vector<double>* const* x, int vectors, int i0, int i1,
                   int k0, int k1) {
    if (k0 >= k1 || i0 >= i1) return;
    const int columns = k1 - k0, units = (columns + 7) / 8;
    const int parts = parts_for(8.0 * vectors * (i1 - i0) * columns, units);
    run_parts(parts, [&](int p) {
        const int c0 = k0 + part_start(units, parts, p) * 8;
        const int c1 = std::min(k1, k0 + part_start(units, parts, p + 1) * 8);
        for (int v = 0; v < vectors; ++v) {
            double* xs = x[v]->data();
            for (int i = i0; i < i1; ++i) {
                const double* r = lu[i];
                const double xi = xs[i];
                for (int k = c0; k < c1; ++k) xs[k] -= r[k] * xi;
            }
        }
    });
}

// x_v := (L U)^-T x_v = L^-T U^-T x_v, by the rows: U's top down, then L's bottom up.
void solve_transposed(const Matrix& lu, int n, std::vector<double>* const* x, int vectors) {
    for (int b0 = 0; b0 < n; b0 += kBlock) {
        const int b1 = std::min(n, b0 + kBlock);
        for (int v = 0; v < vectors; ++v) {
            double* xs = x[v]->data();
            for (int i = b0; i < b1; ++i) {
                const double* r = lu[i];
                xs[i] /= r[i];
                const double xi = xs[i];
                for (int k = i + 1; k < b1; ++k) xs[k] -= r[k] * xi;
            }
        }
        subtract_rows(lu, x, vectors, b0, b1, b1, n);
    }
    for (int b1 = n; b1 > 0; b1 -= kBlock) {
        const int b0 = std::max(0, b1 - kBlock);
        for (int v = 0; v < vectors; ++v) {
            double* xs = x[v]->data();
            for (int i = b1 - 1; i >= b0; --i) {
                const double* r = lu[i];
                const double xi = xs[i];
                for (int k = b0; k < i; ++k) xs[k] -= r[k] * xi;
            }
        }
        subtract_rows(lu, x, vectors, b0, b1, 0, b0);
    }
    progress_check();
}

double norm1(const std::vector<double>& x) {
    double s = 0;
    for (double v : x) s += std::fabs(v);
    return s;
}

}  // namespace

double inverse_norm1_estimate(const Matrix& lu, int n) {
    std::vector<double> x(n, 1.0 / n), z(n), alt(n);
    std::vector<double>* const xs[2] = {&x, &alt};
    std::vector<double>* const zs[1] = {&z};
    for (int i = 0; i < n; ++i)
        alt[i] = (i % 2 ? -1.0 : 1.0) * (1.0 + (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0));
    double estimate = 0;
    int last = -1;
    for (int step = 0; step < 5; ++step) {
        // The first step's solve and the alternating vector's share one pass over the factors.
        solve(lu, n, xs, step == 0 ? 2 : 1);
        const double y_norm = norm1(x);
        if (step > 0 && y_norm <= estimate) break;
        estimate = y_norm;
        for (int i = 0; i < n; ++i) z[i] = x[i] >= 0 ? 1.0 : -1.0;
        solve_transposed(lu, n, zs, 1);
        int j = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs(z[i]) > std::fabs(z[j])) j = i;
        if (j == last) break;
        last = j;
        x.assign(n, 0.0);
        x[j] = 1.0;
    }
    const double other = 2.0 * norm1(alt) / (3.0 * n);
    return std::isfinite(estimate) && std::isfinite(other) ? std::fmax(estimate, other)
                                                           : HUGE_VAL;
}

double norm1(const Matrix& a, int n) {
    std::vector<double> col(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) col[k] += std::fabs(a[i][k]);
    double m = 0;
    for (double c : col) m = std::fmax(m, c);
    return m;
}
