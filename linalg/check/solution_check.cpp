// The solver's check of linalg/check/checks.h.
//
// Up to kSmallOrder (and n^2 m within kSmallOrder^3) the careful [I | X] comes from the
// double-double factors (dd_lu.h), each entry's error bounded by (10 kappa rho + 1) n 2^-104
// times its column's largest. Beyond, the stated result stands where its elimination showed
// no growth and its full residual, with the rounding of its own computation and of the typed
// numbers' conversion bounded, vouches for every entry (solution_bound.h);
// otherwise the pivoted factors on the fast kernels give it (pivoted_lu.h): refined column by
// column up to kRefinedColumns columns, or by reducing [P A | P B] again, each entry's error
// (10 kappa rho + 1) n u times its column's largest. Where no double computation can be
// trusted, the matrix's exact singularity (exact_singular.h) decides what is said.
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console/printed_digits.h"
#include "console/progress.h"
#include "linalg/check/checks.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/check/dd_lu.h"
#include "linalg/check/error_bound.h"
#include "linalg/check/exact_singular.h"
#include "linalg/check/pivoted_lu.h"
#include "linalg/check/solution_bound.h"
#include "linalg/check/warnings.h"
#include "linalg/elimination.h"

namespace {

// Whether x, printed, is right wherever within err of it the exact entry lies. Most entries
// lie far from a rounding boundary of their last decimal: the distance to the nearest one,
// from x in units of that decimal (its rounding, below 4 u of it, and a margin taken off),
// settles them without forming the text.
static_assert(kSolutionDecimals == 10, "the distance below is in units of the tenth decimal");
bool vouched(double x, double err) {
    const double s = std::fabs(x) * 1e10;
    if (s < 0x1p40 && err >= 0) {
        const double gap = std::fabs(s - std::floor(s) - 0.5) - s * 0x1p-51 - 1e-6;
        if (gap * 1e-10 > err * (1 + 0x1p-40)) return true;
    }
    return prints_right(x, x, err, kSolutionDecimals);
}

// Whether b (n x m) is the identity, as the inverse's is.
bool is_identity(const Matrix& b, int n, int m) {
    if (m != n || b.inexact) return false;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            if (b[i][k] != (i == k ? 1.0 : 0.0)) return false;
    return true;
}

// Whether [I | X] x and y print alike, entry by entry.
bool same_print(const Matrix& x, const Matrix& y, int n, int w) {
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < w; ++k)
            if (!print_alike(x[i][k], y[i][k], kSolutionDecimals)) return false;
    return true;
}

// The verdict on the careful [I | X] (its X part filled in, with a bound on each entry's
// error) against what the stated method printed.
void finish(CheckedSolution& out, int n, int m, const Matrix* stated, double kappa,
            bool singular, Matrix result, const Matrix& bound, const Matrix& a) {
    const int w = n + m;
    if (!singular) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) result[i][k] = i == k ? 1.0 : 0.0;
    }

    // Beyond a double's range no printed number can be right: print the careful result where
    // the stated one prints otherwise, and say so.
    bool beyond = false;
    for (int i = 0; i < n && !singular && !beyond; ++i)
        for (int c = 0; c < m && !beyond; ++c) beyond = !std::isfinite(result[i][n + c]);
    if (beyond) {
        // One line for all: the finite entries' bounds, normwise, mean little beside
        // entries this large (a diagonal matrix would get a condition warning).
        out.warning = kWarningBeyondRange;
        // The stated result stands unless an entry of the careful one, trusted, prints
        // otherwise (an untrusted one cannot contradict it).
        bool contradicted = !stated;
        for (int i = 0; i < n && !contradicted; ++i)
            for (int c = 0; c < m && !contradicted; ++c) {
                const double v = result[i][n + c];
                const bool sure = !std::isfinite(v) || vouched(v, bound[i][c]);
                contradicted = sure && !print_alike((*stated)[i][n + c], v, kSolutionDecimals);
            }
        if (contradicted) {
            out.replaced = true;
            out.result = std::move(result);
        }
        return;
    }

    bool good = !singular && std::isfinite(kappa);
    for (int c = 0; c < m && good; ++c)
        for (int i = 0; i < n && good; ++i)
            good = vouched(result[i][n + c], bound[i][c]);
    // Where no double computation can be trusted, whether A is singular decides.
    int exact = -1;
    if (!good && n <= kSmallOrder) exact = exactly_singular(a, n);
    if (exact == 1 || (singular && exact != 0)) {
        if (stated) {
            out.singular = true;
            out.warning = exact == 1 ? kWarningSingularCalledRegular : kWarningNearlySingular;
        }
        return;
    }
    if (singular) {
        // Regular, though the pivoted elimination met a zero: keep what was shown, warned.
        out.warning = kWarningNearlySingular;
        return;
    }
    if (!stated) {
        out.replaced = true;
        out.result = std::move(result);
        out.warning = good ? std::string(kWarningRegularCalledSingular) : ill_conditioned(kappa);
        return;
    }
    const bool same = same_print(*stated, result, n, w);
    if (good && same) return;
    out.replaced = true;
    out.result = std::move(result);
    out.warning = good ? std::string(kWarningReplaced) : ill_conditioned(kappa);
}

}  // namespace

double solution_check_doubles(double n) {
    return n > kSmallOrder ? matrix_doubles(n, n) + 2 * matrix_doubles(n, 256) : 0;
}

TypedLargest find_largest(const Matrix& a, int n, const Matrix& b, int m) {
    return {largest_entry(a, n, n), largest_entry(b, n, m)};
}

CheckedSolution check_solution(const Matrix& a, int n, const Matrix& b, int m,
                               const StatedReduction& reduction, const TypedLargest& largest) {
    CheckedSolution out;
    const Matrix* stated = reduction.regular ? &reduction.reduced : nullptr;
    const double largest_a = largest.a, largest_b = largest.b;
    const int w = n + m;
    const bool small = n <= kSmallOrder &&
                       static_cast<double>(n) * n * m <= 1.0 * kSmallOrder * kSmallOrder * kSmallOrder;
    if (n < 1 || std::isnan(largest_a) || std::isnan(largest_b)) return out;
    if (!small && stated && reduction.largest_u <= kGrowthLimit * largest_a &&
        stated_solution_vouched(a, n, is_identity(b, n, m) ? nullptr : &b, m, *stated, a.inexact,
                                b.inexact, vouched, reduction.identity_off)
            .vouched)
        return out;

    // The careful [I | X], its error bound per column, and its verdict.
    Matrix result(n, w);
    Matrix bound(n, m);  // a bound on the error of each entry of X
    double kappa = HUGE_VAL;
    bool singular = false;
    if (small) {
        DdLU f = dd_lu(a, n);
        singular = f.singular;
        if (!singular) {
            kappa = kappa_of(f);
            const double rel = error_bound(kappa, f.growth, n, kDoubleDoubleU);
            std::vector<double> x, err;
            for (int c = 0; c < m; ++c) {
                dd_solve(f, b, c, rel, x, err);
                for (int i = 0; i < n; ++i) {
                    result[i][n + c] = x[i];
                    bound[i][c] = err[i];
                }
            }
        }
    } else {
        FastLU f = fast_lu(a.copy(), n, largest_a);
        singular = f.singular;
        if (!singular) {
            kappa = norm1(a, n) * inverse_norm1_estimate(f.lu, n);
            const std::vector<int>& order = f.order;
            if (m <= kRefinedColumns) {
                const double rel = error_bound(kappa, f.growth, n, kDoubleU, Rounding::left_out);
                for (int c = 0; c < m; ++c) refine_column(a, f.lu, order, b, c, rel, result, bound);
                finish(out, n, m, stated, kappa, false, std::move(result), bound, a);
                return out;
            }
            // [P A | P B] meets the same pivots in order: no exchange, no zero pivot.
            f.lu = Matrix();
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < n; ++k) result[i][k] = a[order[i]][k];
                for (int k = 0; k < m; ++k) result[i][n + k] = b[order[i]][k];
            }
            {
                ProgressStage forward(0.0, 0.5);
                eliminate_forward(result, n, w);
            }
            ProgressStage backward(0.5, 1.0);
            eliminate_backward(result, n, w);
            normalise_rows(result, n, w);
            const double rel = error_bound(kappa, f.growth, n, kDoubleU);
            for (int c = 0; c < m; ++c) {
                double big = 0;
                for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(result[i][n + c]));
                for (int i = 0; i < n; ++i) bound[i][c] = rel * big;
            }
        }
    }
    finish(out, n, m, stated, kappa, singular, std::move(result), bound, a);
    return out;
}

