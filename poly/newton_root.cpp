// Newton iteration x <- x - p(x) / p'(x) on the program-wide polynomial.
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

std::optional<double> accept(double x) {
    if (!std::isfinite(x) || std::isnan(poly_value(x))) return std::nullopt;
    return x;
}

}  // namespace

std::optional<double> newton_root(double x0, bool past_flat_points) {
    const double* c = poly_coeffs.data();
    if (poly_degree == 1) return -c[1] / c[0];

    double cur = x0;
    double prev = x0;
    if (poly_derivative(x0) == 0.0) {
        if (std::fabs(poly_value(x0)) < kTolerance) return x0;
        cur = prev = x0 + 1;
    }
    for (int step = 0;; ++step) {
        // A high degree takes long per step: Ctrl-C is looked at every few steps, and at
        // every step where one step alone is long.
        if (step % 64 == 63 || poly_degree >= 1024) progress_check();
        double value = poly_value(cur);
        // A value or difference that is not a number is never greater: it ends the loop.
        if (!(std::fabs(value) > kTolerance || std::fabs(cur - prev) > kTolerance)) {
            // Small values alone do not make a root when the whole polynomial is small: at a
            // point whose own step is long, the iteration goes on.
            double pending = value / poly_derivative(cur);
            if (!past_flat_points || !(std::fabs(pending) > kLargestPendingStep) ||
                !std::isfinite(pending))
                return accept(cur);
            if (step == kNewtonMaxSteps) return std::nullopt;
            prev = cur;
            cur = prev - pending;
            continue;
        }
        if (step == kNewtonMaxSteps) return std::nullopt;
        prev = cur;
        if (value == 0.0) return cur;
        double slope = poly_derivative(prev);
        if (slope == 0.0) return std::nullopt;
        cur = prev - value / slope;
    }
}
