#include "linalg/check/solution_bound.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/check/inverse_bound.h"
#include "linalg/check/residual_bounds.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/kernel_threads.h"

namespace {

// Wide columns taken again compensated, at most: beyond, the bound is too coarse for this X.
int retake_limit(int n) { return std::max(kNarrowColumns, n / 32); }

// Whether the printed I of [I | X] is the identity's digits.
bool identity_prints(const Matrix& stated, int n) {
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
    return std::find(off.begin(), off.end(), 1) == off.end();
}

// The columns j with an entry that err_j = mu rho_j does not vouch for.
std::vector<int> columns_in_doubt(const Matrix& stated, int n, int m, double mu,
                                  const std::vector<double>& rho, PrintsRight prints_right) {
    const int parts = parts_for(20.0 * n * m, n);
    std::vector<std::vector<char>> doubt(parts, std::vector<char>(m, 0));
    std::vector<double> err(m);
    for (int j = 0; j < m; ++j) err[j] = mu * rho[j] * kUp;
    run_parts(parts, [&](int p) {
        std::vector<char>& d = doubt[p];
        for (int i = part_start(n, parts, p); i < part_start(n, parts, p + 1); ++i) {
            const double* x = stated[i] + n;
            for (int j = 0; j < m; ++j)
                if (!d[j] && !prints_right(x[j], err[j])) d[j] = 1;
        }
    });
    std::vector<int> out;
    for (int j = 0; j < m; ++j) {
        bool any = false;
        for (const auto& d : doubt) any |= d[j] != 0;
        if (any) out.push_back(j);
    }
    return out;
}

}  // namespace

SolutionVerdict stated_solution_vouched(const Matrix& a, int n, const Matrix* b, int m,
                                        const Matrix& stated, bool a_inexact, bool b_inexact,
                                        PrintsRight prints_right, double identity_off) {
    SolutionVerdict out;
    // The "I" printed must be the identity's digits (within 0.4 of the last decimal's unit).
    const bool found = identity_off >= 0 || std::isnan(identity_off);
    if (n < 1 || m < 1 || !(found ? identity_off < 0.4e-10 : identity_prints(stated, n)))
        return out;
    const double u_a = typed_unit(a_inexact), u_b = typed_unit(b_inexact && b);
    const RowScan rows = scan_rows(a, n, u_a);
    if (!rows.finite) return out;
    double mu = inverse_norm_dominant(rows);
    std::vector<double> rho(m, HUGE_VAL);
    const bool narrow = m <= kNarrowColumns;
    if (narrow) {
        std::vector<int> all(m);
        for (int j = 0; j < m; ++j) all[j] = j;
        if (!narrow_residual_bounds(a, n, b, stated, n, all, u_a, u_b, rho)) return out;
    } else {
        const ResidualBounds r = wide_residual_bounds(a, n, rows, b, m, stated, n, u_a, u_b);
        if (!r.ok) return out;
        rho = r.column;
        if (!(mu < HUGE_VAL) && !b) {
            // X is meant to be A^-1: it is its own approximate inverse.
            double beta = 0;
            for (double t : r.row) beta = t > beta || t != t ? t : beta;
            if (beta < 0.5) mu = r.x_norm / ((1 - beta) * (1 - 2 * kUnit)) * kUp;
        }
    }
    if (!(mu < HUGE_VAL)) {
        mu = inverse_norm_by_elimination(a, n, u_a, rows);
    }
    out.inverse_norm = mu;
    if (!(mu < HUGE_VAL)) return out;
    std::vector<int> doubt = columns_in_doubt(stated, n, m, mu, rho, prints_right);
    if (doubt.empty()) {
        out.vouched = true;
        return out;
    }
    if (narrow || static_cast<int>(doubt.size()) > retake_limit(n)) return out;
    // The product's rounding, n u on the off-diagonal terms, is far above the residual
    // itself: these columns' residuals compensated decide.
    if (!narrow_residual_bounds(a, n, b, stated, n, doubt, u_a, u_b, rho)) return out;
    out.retaken = static_cast<int>(doubt.size());
    out.vouched = columns_in_doubt(stated, n, m, mu, rho, prints_right).empty();
    return out;
}
