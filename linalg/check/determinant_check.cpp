// The determinant's check of linalg/check/checks.h.
//
// Up to kSmallOrder the careful value is the double-double determinant (dd_lu.h), its error
// (10 kappa rho + 1) n 2^-104. Beyond, the stated value stands where the stated elimination
// shows no growth and its error, bounded from the factors it left, leaves the printed digits
// right: by Varah's bound 1 / margin on ||A^-1||_inf where A is strictly dominant by rows,
// by the estimate on its factors, or by the residual A - L U through sign vectors
// (determinant_residual.h) with the rounding of its product of pivots; otherwise the careful
// value is the pivoted determinant on the fast kernels (pivoted_lu.h), held to its residual
// too up to kResidualOrder. An exactly singular matrix (exact_singular.h) prints 0.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "console/printed_digits.h"
#include "linalg/check/checks.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/check/dd_lu.h"
#include "linalg/check/determinant_residual.h"
#include "linalg/check/error_bound.h"
#include "linalg/check/exact_singular.h"
#include "linalg/check/pivoted_lu.h"
#include "linalg/check/scaled.h"
#include "linalg/check/warnings.h"

namespace {

// Orders up to this have a large determinant's careful value held to its residual too.
constexpr int kResidualOrder = 1000;

// Whether x, printed, is right wherever within err of it the exact determinant lies.
bool vouched(double x, double err) { return prints_right(x, x, err, kDeterminantDecimals); }

}  // namespace

CheckedValue check_determinant(KeptMatrix& kept, Matrix& eliminated, int n, double stated,
                               bool exchanged) {
    CheckedValue out;
    out.value = stated;
    Matrix& typed = kept.a;
    // Infinities and NaNs typed have no exact value to be right about.
    const double largest_a = n < 1 ? NAN : kept.largest;
    if (std::isnan(largest_a)) return out;
    Scaled careful;
    double error = 0;
    double kappa = 0;
    bool exact_zero = false;
    if (n <= kSmallOrder) {
        DdLU f = dd_lu(typed, n);
        careful = dd_determinant(f);
        if (f.singular) {
            exact_zero = exactly_singular(typed, n) == 1;
            kappa = HUGE_VAL;
        } else {
            kappa = kappa_of(f);
            error = error_bound(kappa, f.growth, n, kDoubleDoubleU);
        }
        if (!exact_zero && !(error < 1e-3)) {
            exact_zero = exactly_singular(typed, n) == 1;
        }
    } else {
        // The stated elimination's own diagonal, kept in range, tells a false overflow or
        // underflow of its product; its growth tells whether it lost digits.
        Scaled own;
        bool early = false;
        for (int i = 0; i < n && !early; ++i) {
            own.times({eliminated[i][i], 0.0});
            early = eliminated[i][i] == 0.0;
        }
        const FactorSums sums = factor_sums(eliminated, n);
        const double growth = largest_a > 0 ? sums.largest_u / largest_a : 1;
        const bool in_range = std::isfinite(stated) &&
                              (std::fabs(stated) >= 0x1p-1022 || own.log10_abs() < -300);
        if (!early && !exchanged && growth <= kGrowthLimit && in_range) {
            // Its error, from the factors it left and the condition: where the printed digits
            // hold within it, the stated value stands. ||A^-1|| comes from Varah's bound where
            // A is strictly dominant by rows (no pass over the factors), otherwise, or where
            // that bound is too coarse, from the estimate on the factors.
            const double lu_norm = sums.l_norm * sums.u_norm;
            auto holds_with = [&](double inverse_norm) {
                const double bound = error_bound(inverse_norm, lu_norm, n, kDoubleU);
                return bound < 0.1 && vouched(stated, bound * std::fabs(stated));
            };
            if (kept.margin > 0 && holds_with(1 / kept.margin)) return out;
            multipliers_in_place(eliminated, n);
            if (holds_with(inverse_norm_inf_estimate(eliminated, n))) return out;
            // That bound is far above the error where A is not dominant (thousands of times
            // for entries -9 ... 9): the residual A - L U through sign vectors estimates the
            // error itself. To it comes the rounding of the stated product of the pivots,
            // known exactly against their product in double-double.
            const double exact_product = own.value();
            const double product_error = std::fabs(stated - exact_product) / std::fabs(exact_product);
            const double residual = determinant_residual_estimate(typed, eliminated, n);
            const double bound = product_error + kDoubleU + residual * (1 + product_error);
            if (bound < 1e-3 && vouched(stated, bound * std::fabs(stated))) return out;
        }
        if (!early && growth <= kGrowthLimit && std::isinf(stated) && own.value() == stated) {
            // Out of range for a double, the value itself: nothing can print it.
            out.warning = overflowed(own);
            return out;
        }
        const double a_norm = norm1(typed, n);
        // The a priori bound below is far above the error where A is not dominant; the
        // residual of the pivoted factors needs the matrix as typed, which they take over.
        Matrix original;
        if (n <= kResidualOrder) {
            try {
                original = typed.copy();
            } catch (const std::bad_alloc&) {
                // Without room for it the bound alone decides.
            }
        }
        FastLU f = fast_lu(std::move(typed), n, largest_a);
        if (f.singular) {
            careful.m = {0.0, 0.0};
            kappa = HUGE_VAL;
        } else {
            int sign = 1;
            for (int i = 0; i < n; ++i) {
                careful.times({f.lu[i][i], 0.0});
                if (f.swaps[i] != i) sign = -sign;
            }
            if (sign < 0) careful.m = -careful.m;
            kappa = a_norm * inverse_norm1_estimate(f.lu, n);
            error = error_bound(kappa, f.growth, n, kDoubleU);
            if (original.rows == n) {
                // The pivots' product is kept in double-double: its rounding adds nothing.
                error = std::fmin(error, determinant_residual_estimate(original, f.lu, n, &f.order) +
                                             kDoubleDoubleU * n);
            }
        }
    }
    const double value = careful.value();
    const bool careful_zero = careful.m.hi == 0.0;
    if (exact_zero || careful_zero) {
        if (!prints_as_zero(stated, kDeterminantDecimals)) {
            out.value = 0.0;
            out.warning = exact_zero ? kWarningReplaced : kWarningNearlySingular;
        }
        return out;
    }
    if (std::isinf(value)) {
        out.value = value;
        out.warning = overflowed(careful);
        return out;
    }
    const bool good = vouched(value, error * std::fabs(value));
    // Where the decimals lie beyond a double's precision the stated value need not print as
    // the careful one: it is right where it is as close to the exact value as required.
    if (good && (print_alike(stated, value, kDeterminantDecimals) ||
                 vouched(stated, std::fabs(stated - value) + error * std::fabs(value))))
        return out;
    out.value = value;
    out.warning = good ? std::string(kWarningReplaced) : ill_conditioned(kappa);
    return out;
}

