// The double-double factorization of linalg/check/dd_lu.h.
#include "linalg/check/dd_lu.h"

#include <algorithm>
#include <cmath>

#include "console/progress.h"
#include "linalg/check/condition_estimate.h"

// Scales a matrix by powers of two, eliminates it with row exchanges in double-double, and draws a
// condition number, a determinant and solutions of linear systems from the result. dd_lu has to
// run first, since the other functions read the factors, exponents and permutation it leaves in
// the DdLU. At a zero pivot column it returns with the elimination half done: dd_determinant tests
// singular for this, while kappa_of and dd_solve expect finished factors.
DdLU dd_lu(const Matrix& a, int n) {
    DdLU f;
    f.n = n;
    f.lu.resize(static_cast<std::size_t>(n) * n);
    f.perm.resize(n);
    f.row_exp.assign(n, 0);
    f.col_exp.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        f.perm[i] = i;
        double big = 0;
        for (int k = 0; k < n; ++k) big = std::fmax(big, std::fabs(a[i][k]));
        // frexp splits big into m 2^e with m in [0.5, 1): for a largest entry 6 = 0.75 * 2^3 the
        // row is multiplied by 2^-3. A zero row keeps exponent 0.
        if (big > 0) std::frexp(big, &f.row_exp[i]);
        for (int k = 0; k < n; ++k) f.at(i, k) = {std::ldexp(a[i][k], -f.row_exp[i]), 0.0};
    }
    double largest = 0;
    for (int k = 0; k < n; ++k) {
        double big = 0, sum = 0;
        for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(f.at(i, k).hi));
        if (big > 0) std::frexp(big, &f.col_exp[k]);
        for (int i = 0; i < n; ++i) {
            double& v = f.at(i, k).hi;
            v = std::ldexp(v, -f.col_exp[k]);
            sum += std::fabs(v);
            largest = std::fmax(largest, std::fabs(v));
        }
        f.norm1 = std::fmax(f.norm1, sum);
    }
    double biggest = largest;
    for (int i = 0; i < n; ++i) {
        progress_check();
        int p = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(f.at(j, i).hi) > std::fabs(f.at(p, i).hi)) p = j;
        if (f.at(p, i).hi == 0.0) {
            f.singular = true;
            return f;
        }
        if (p != i) {
            // Whole rows move, with the multipliers already stored left of column i, so L keeps
            // matching perm.
            for (int k = 0; k < n; ++k) std::swap(f.at(i, k), f.at(p, k));
            std::swap(f.perm[i], f.perm[p]);
            f.sign = -f.sign;
        }
        const DoubleDouble pivot = f.at(i, i);
        for (int j = i + 1; j < n; ++j) {
            const DoubleDouble l = f.at(j, i) / pivot;
            f.at(j, i) = l;
            if (l.hi == 0.0) continue;
            for (int k = i + 1; k < n; ++k) {
                f.at(j, k) = f.at(j, k) - l * f.at(i, k);
                biggest = std::fmax(biggest, std::fabs(f.at(j, k).hi));
            }
        }
    }
    f.growth = largest > 0 ? biggest / largest : 1;
    return f;
}

double kappa_of(DdLU& f) {
    Matrix lu(f.n, f.n);
    for (int i = 0; i < f.n; ++i)
        for (int k = 0; k < f.n; ++k) lu[i][k] = f.at(i, k).hi;
    // norm1 was summed before the elimination overwrote the scaled entries; it cannot be recovered
    // from lu here.
    return f.norm1 * inverse_norm1_estimate(lu, f.n);
}

Scaled dd_determinant(DdLU& f) {
    Scaled d;
    if (f.singular) {
        d.m = {0.0, 0.0};
        return d;
    }
    long exp = 0;
    for (int i = 0; i < f.n; ++i) {
        d.times(f.at(i, i));
        // The pivots belong to the scaled matrix, so the exponents taken out go back in: the 1 by
        // 1 matrix (6) has pivot 0.75 and row exponent 3.
        exp += f.row_exp[i] + f.col_exp[i];
    }
    d.e += exp;
    if (f.sign < 0) d.m = -d.m;
    return d;
}

// The column is brought to a largest entry in [0.5, 1) first, so no product leaves the range where it is exact; where A's row
// scales would then take an entry beyond 2^900 (1 in a row of A scaled by 2^1030), the column
// is scaled down further, just enough, as Dekker's splitting overflows from about 2^996.
void dd_solve(DdLU& f, const Matrix& b, int column, double rel, std::vector<double>& x,
              std::vector<double>& err) {
    const int n = f.n;
    double big = 0;
    for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(b[i][column]));
    int scale = 0;
    if (big > 0) std::frexp(big, &scale);
    for (int i = 0; i < n; ++i) {
        if (b[i][column] == 0.0 || !std::isfinite(b[i][column])) continue;
        int e;
        std::frexp(b[i][column], &e);
        // With b = 1 (e = 1) and row_exp = -1030 this asks for scale 131, and the entry becomes
        // 2^(1030 - 131) = 2^899.
        scale = std::max(scale, e - f.row_exp[i] - 900);
    }
    std::vector<DoubleDouble> y(n);
    // row_exp is indexed by A's own rows and was not exchanged with the factors' rows, hence
    // perm[i] in both places.
    for (int i = 0; i < n; ++i)
        y[i] = {std::ldexp(b[f.perm[i]][column], -f.row_exp[f.perm[i]] - scale), 0.0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < i; ++k) y[i] = y[i] - f.at(i, k) * y[k];
    for (int i = n - 1; i >= 0; --i) {
        for (int k = i + 1; k < n; ++k) y[i] = y[i] - f.at(i, k) * y[k];
        y[i] = y[i] / f.at(i, i);
    }
    // y solves (R A C) y = R b: x = C y, and y's error is within rel ||y||.
    double y_norm = 0;
    for (int i = 0; i < n; ++i) y_norm = std::fmax(y_norm, std::fabs(y[i].hi));
    x.resize(n);
    err.resize(n);
    for (int i = 0; i < n; ++i) {
        // Undoes the column scaling and the common scale in one step, so no intermediate value can
        // overflow.
        x[i] = std::ldexp(y[i].hi + y[i].lo, scale - f.col_exp[i]);
        err[i] = std::ldexp(rel * y_norm, scale - f.col_exp[i]);
    }
}

