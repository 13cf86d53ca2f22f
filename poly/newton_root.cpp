// Newton iteration x <- x - p(x) / p'(x) on the polynomial c of degree n.
//
// The start point moves to x0 + 1 when p'(x0) is exactly 0 and x0 is not already a root.
// A point is accepted when |p| and the last step are both within 1e-7, or when p is exactly
// 0. The iteration gives up (empty result) after kNewtonMaxSteps steps, at an iterate where
// p' is exactly 0 (the step would be infinite), and when it stops on a point that is not a
// finite number or where p is not a number: none of these is a root. A point within both
// tolerances whose next step |p/p'| would still exceed kLargestPendingStep is not accepted:
// this happens at the start point (where the last step is 0 by construction) of a
// polynomial whose values are all small.
#include <cmath>

#include "console/progress.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"
#include "poly/root_check.h"

namespace {

constexpr double kTolerance = 1e-7;

// The polynomial made ready for the iteration, kept from one root to the next (one thread
// runs it). Made with the program and never destroyed: a thread's first touch of a
// thread_local vector, or a static one, registers its destructor, with memory that may fail
// to come (the C library then drops the registration without a word).
PreparedPolynomial& prepared = *new PreparedPolynomial;

std::optional<double> accept(const double* c, int n, double x) {
    if (!std::isfinite(x) || std::isnan(polynomial_value(c, n, x))) return std::nullopt;
    return x;
}

}  // namespace

std::optional<double> newton_root(double x0, bool past_flat_points, bool* passed_flat_point) {
    return newton_root(poly_coeffs.data(), poly_degree, x0, past_flat_points, passed_flat_point);
}

std::optional<double> newton_root(const double* c, int n, double x0, bool past_flat_points,
                                  bool* passed_flat_point) {
    if (n == 1) return -c[1] / c[0];

    // The polynomial stays as it is while the iteration runs: its value and slope at a
    // point come together (the same bits as poly_value and poly_derivative).
    PreparedPolynomial& p = prepared;
    prepare_polynomial(p, c, n);
    double cur = x0;
    double prev = x0;
    ValueAndSlope start = value_and_slope(p, x0);
    if (start.slope == 0.0) {
        if (std::fabs(start.value) < kTolerance) return x0;
        cur = prev = x0 + 1;
    }
    for (int step = 0;; ++step) {
        // A high degree takes long per step: Ctrl-C is looked at every few steps, and at
        // every step where one step alone is long.
        if (step % 64 == 63 || n >= 1024) progress_check();
        ValueAndSlope at = value_and_slope(p, cur);
        double value = at.value;
        // A value or difference that is not a number is never greater: it ends the loop.
        if (!(std::fabs(value) > kTolerance || std::fabs(cur - prev) > kTolerance)) {
            // Small values alone do not make a root when the whole polynomial is small: at a
            // point whose own step is long, the iteration goes on.
            double pending = value / at.slope;
            if (!past_flat_points || !(std::fabs(pending) > kLargestPendingStep) ||
                !std::isfinite(pending))
                return accept(c, n, cur);
            if (passed_flat_point) *passed_flat_point = true;
            if (step == kNewtonMaxSteps) return std::nullopt;
            prev = cur;
            cur = prev - pending;
            continue;
        }
        if (step == kNewtonMaxSteps) return std::nullopt;
        prev = cur;
        if (value == 0.0) return cur;
        double slope = at.slope;  // at prev, which is cur
        if (slope == 0.0) return std::nullopt;
        cur = prev - value / slope;
    }
}
