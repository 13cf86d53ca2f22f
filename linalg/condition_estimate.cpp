// An estimate of ||A^-1||_1 from the factors of P A = L U (Hager's method as refined by
// Higham): the largest column sum of A^-1 is max over x on the unit 1-ball of ||A^-1 x||_1, a
// convex function whose maximum sits at a vertex e_j; each step solves with A and with A^T
// once to move to a better vertex, for at most five steps, and the result is compared with
// A^-1 applied to a vector of alternating signs, which catches the cases the steps miss.
// Usually within a factor 3 of the truth, and never above it. A permutation of the rows of A
// permutes the columns of A^-1 and leaves the norm alone, so P is not needed.
#include "linalg/condition_estimate.h"

#include <cmath>
#include <vector>

#include "console/progress.h"

namespace {

// x := (L U)^-1 x.
void solve(const Matrix& lu, int n, std::vector<double>& x) {
    for (int i = 0; i < n; ++i) {
        const double* r = lu[i];
        double s = x[i];
        for (int k = 0; k < i; ++k) s -= r[k] * x[k];
        x[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double* r = lu[i];
        double s = x[i];
        for (int k = i + 1; k < n; ++k) s -= r[k] * x[k];
        x[i] = s / r[i];
    }
    progress_check();
}

// x := (L U)^-T x = L^-T U^-T x, by columns of the rows.
void solve_transposed(const Matrix& lu, int n, std::vector<double>& x) {
    for (int i = 0; i < n; ++i) {
        const double* r = lu[i];
        x[i] /= r[i];
        const double xi = x[i];
        for (int k = i + 1; k < n; ++k) x[k] -= r[k] * xi;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double* r = lu[i];
        const double xi = x[i];
        for (int k = 0; k < i; ++k) x[k] -= r[k] * xi;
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
    std::vector<double> x(n, 1.0 / n), z(n);
    double estimate = 0;
    int last = -1;
    for (int step = 0; step < 5; ++step) {
        solve(lu, n, x);
        const double y_norm = norm1(x);
        if (step > 0 && y_norm <= estimate) break;
        estimate = y_norm;
        for (int i = 0; i < n; ++i) z[i] = x[i] >= 0 ? 1.0 : -1.0;
        solve_transposed(lu, n, z);
        int j = 0;
        for (int i = 1; i < n; ++i)
            if (std::fabs(z[i]) > std::fabs(z[j])) j = i;
        if (j == last) break;
        last = j;
        x.assign(n, 0.0);
        x[j] = 1.0;
    }
    std::vector<double> alt(n);
    for (int i = 0; i < n; ++i)
        alt[i] = (i % 2 ? -1.0 : 1.0) * (1.0 + (n > 1 ? static_cast<double>(i) / (n - 1) : 0.0));
    solve(lu, n, alt);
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
