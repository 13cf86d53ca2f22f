// Newton iteration x <- x - p(x) / p'(x) on the program-wide polynomial.
//
// The start point moves to x0 + 1 when p'(x0) is exactly 0 and x0 is not already a root.
// A point is accepted when |p| and the last step are both within 1e-7, or when p is exactly
// 0. The iteration gives up (empty result) after kNewtonMaxSteps steps, at an iterate where
// p' is exactly 0 (the step would be infinite), and when it stops on a point that is not a
// finite number or where p is not a number: none of these is a root.
#include <cmath>

#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"

namespace {

constexpr double kTolerance = 1e-7;

std::optional<double> accept(double x) {
    if (!std::isfinite(x) || std::isnan(poly_value(x))) return std::nullopt;
    return x;
}

}  // namespace

std::optional<double> newton_root(double x0) {
    const double* c = poly_coeffs.data();
    if (poly_degree == 1) return -c[1] / c[0];

    double cur = x0;
    double prev = x0;
    if (poly_derivative(x0) == 0.0) {
        if (std::fabs(poly_value(x0)) < kTolerance) return x0;
        cur = prev = x0 + 1;
    }
    for (int step = 0;; ++step) {
        double value = poly_value(cur);
        // A value or difference that is not a number is never greater: it ends the loop.
        if (!(std::fabs(value) > kTolerance || std::fabs(cur - prev) > kTolerance))
            return accept(cur);
        if (step == kNewtonMaxSteps) return std::nullopt;
        prev = cur;
        if (value == 0.0) return cur;
        double slope = poly_derivative(prev);
        if (slope == 0.0) return std::nullopt;
        cur = prev - value / slope;
    }
}
