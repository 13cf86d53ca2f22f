// The determinant's check of linalg/check/checks.h.
//
// Up to kSmallOrder the careful value is the double-double determinant (dd_lu.h), its error
// (10 kappa rho + 1) n 2^-104. Beyond, the stated value stands where the stated elimination
// shows no growth and its error, bounded for every input from the factors it left
// (determinant_bound.h) with Varah's bound 1 / margin on ||T^-1||_inf where A is strictly
// dominant by rows and an approximate inverse otherwise (inverse_bound.h), the typed
// numbers' conversion and the rounding of its product of pivots counted, leaves the printed
// digits right; otherwise the careful value is the pivoted determinant on the fast kernels
// (pivoted_lu.h), held to the same bound on its own factors. An exactly singular matrix
// (exact_singular.h) prints 0.
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "console/printed_digits.h"
#include "linalg/check/checks.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/check/dd_lu.h"
#include "linalg/check/determinant_bound.h"
#include "linalg/check/inverse_bound.h"
#include "linalg/check/error_bound.h"
#include "linalg/check/exact_singular.h"
#include "linalg/check/pivoted_lu.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/check/scaled.h"
#include "linalg/check/warnings.h"

namespace {

// Whether x, printed, is right wherever within err of it the exact determinant lies.
bool vouched(double x, double err) { return prints_right(x, x, err, kDeterminantDecimals); }

// Orders up to which a determinant the a priori bound cannot vouch for is held to its residual
// (O(n^3) more).
constexpr int kResidualOrder = 1000;

// A bound on |stated - det T|: the stated product of the pivots against their product in
// double-double (within 8 n u^2 of the exact one, own.value() within u of that), and the
// exact one within rel of det T.
double held_to(double stated, const Scaled& own, int n, double rel) {
    const double product = own.value();
    return (std::fabs(stated - product) +
            (kUnit + 8.0 * n * kDoubleDoubleU + rel) * (1 + 4 * kUnit) * std::fabs(product) +
            4 * kEta) *
           kUp;
}

// ||L||_inf ||U||_inf of pivoted factors (L's unit diagonal unstored), rounded up.
double factor_norms(const Matrix& lu, int n) {
    double l = 0, u = 0;
    for (int i = 0; i < n; ++i) {
        double sl = 1, su = 0;
        const double* r = lu[i];
        for (int k = 0; k < i; ++k) sl += std::fabs(r[k]);
        for (int k = i; k < n; ++k) su += std::fabs(r[k]);
        l = std::fmax(l, sl);
        u = std::fmax(u, su);
    }
    return l * u * kUp;
}

}  // namespace

CheckedValue check_determinant(KeptMatrix& kept, Matrix& eliminated, int n, double stated,
                               bool exchanged) {
    CheckedValue out;
    out.value = stated;
    Matrix& typed = kept.a;
    // Infinities and NaNs typed have no exact value to be right about.
    const double largest_a = n < 1 ? NAN : kept.largest;
    const double u_a = typed_unit(typed.inexact);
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
            // Its error, bounded for every input: the stated value against the product of the
            // pivots kept in double-double, that against the typed matrix's determinant from
            // the factors' norms and a bound on ||T^-1|| (determinant_bound.h): Varah's where A
            // is strictly dominant by rows, otherwise from an approximate inverse.
            const RowScan rows = scan_rows(typed, n, u_a);
            const double lu_norm = sums.l_norm * sums.u_norm * kUp;
            auto holds_with = [&](double inverse_norm) {
                const double rel = determinant_ratio_bound(n, inverse_norm, lu_norm, rows.norm_inf, u_a);
                return rel < HUGE_VAL && vouched(stated, held_to(stated, own, n, rel));
            };
            const double dominant = inverse_norm_dominant(rows);
            if (dominant < HUGE_VAL && holds_with(dominant)) return out;
            // That bound is far above the error where A is not dominant (thousands of times
            // for entries -9 ... 9): the residual itself bounds it there. Beyond
            // kResidualOrder only a dominant matrix takes it, whose bound fell short only for
            // a value near a rounding boundary (a few sessions in a thousand): the rest would
            // warn on what is most likely right.
            if (n <= kResidualOrder || dominant < HUGE_VAL) {
                multipliers_in_place(eliminated, n);
                const double rel = determinant_ratio_from_residual(typed, n, u_a, eliminated, nullptr);
                if (rel < HUGE_VAL && vouched(stated, held_to(stated, own, n, rel))) return out;
            }
        }
        if (!early && growth <= kGrowthLimit && std::isinf(stated) && own.value() == stated) {
            // Out of range for a double, the value itself: nothing can print it.
            out.warning = overflowed(own);
            return out;
        }
        const double a_norm = norm1(typed, n);
        const RowScan rows = scan_rows(typed, n, u_a);
        // The bound on the pivoted factors' error needs the matrix as typed, which they take
        // over, where it is not dominant or the order allows the residual's.
        Matrix original;
        if (!(inverse_norm_dominant(rows) < HUGE_VAL) || n <= kResidualOrder) {
            try {
                original = typed.copy();
            } catch (const std::bad_alloc&) {
                // Without room for it nothing vouches for the careful value.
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
            // The pivots' product is kept in double-double: its rounding adds 8 n u^2.
            double mu = inverse_norm_dominant(rows);
            if (!(mu < HUGE_VAL) && original.rows == n)
                mu = inverse_norm_by_elimination(original, n, u_a, rows, &f.order);
            double rel = determinant_ratio_bound(n, mu, factor_norms(f.lu, n), rows.norm_inf, u_a);
            if (original.rows == n && n <= kResidualOrder)
                rel = std::fmin(rel, determinant_ratio_from_residual(original, n, u_a, f.lu, &f.order));
            error = rel + 8.0 * n * kDoubleDoubleU;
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

