#include "linalg/check/determinant_bound.h"

#include <cmath>

#include "linalg/check/rounding_bounds.h"

double determinant_ratio_bound(int n, double inverse_norm, double lu_norm, double a_norm,
                               double u_a) {
    if (n < 1 || !(inverse_norm < HUGE_VAL) || !(lu_norm < HUGE_VAL) || !(a_norm < HUGE_VAL))
        return HUGE_VAL;
    const double delta = (gamma_of(n) * lu_norm + u_a * a_norm + 4.0 * n * kEta) * kUp;
    const double md = inverse_norm * delta * kUp;
    if (!(md < 0.5)) return HUGE_VAL;
    const double phi = md / ((1 - md) * (1 - 2 * kUnit)) * kUp;
    // exp(x) - 1 <= x (1 + 0.52 x) for 0 <= x <= 0.1, with no library function whose last
    // bit might differ between systems.
    const double x = n * phi * kUp;
    if (!(x <= 0.1)) return HUGE_VAL;
    return x * (1 + 0.52 * x) * kUp;
}
