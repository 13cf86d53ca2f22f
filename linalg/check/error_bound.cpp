// The error bound of linalg/check/error_bound.h.
#include "linalg/check/error_bound.h"

// Scales n u by the amplified condition: kappa = growth = 1 gives 11 n u, or 10 n u with rounding
// left out.
double error_bound(double kappa, double growth, int n, double u, Rounding rounding) {
    const double first_order = 10 * kappa * growth;
    if (rounding == Rounding::left_out) return first_order * n * u;
    return (first_order + 1) * n * u;
}
