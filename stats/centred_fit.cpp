// The least-squares line and r of the points as typed, from their deviations from the mean,
// in double-double:
//     xbar = (sum x) / n,  dx = x - xbar,  dy = y - ybar,
//     lxx = sum dx^2,  lxy = sum dx dy,  lyy = sum dy^2,
//     b = lxy / lxx,  a = ybar - b xbar,  r = lxy / (sqrt(lxx) sqrt(lyy)).
// The sums carry about 106 bits and no term cancels against another (dx^2 >= 0), so a, b and
// r are the exact fit of the typed doubles to far more digits than are printed, wherever x
// varies. The raw sums of the screen's own method lose everything that the offset of the data
// pushes below their last bit; this is how the screen tells.
#include <cmath>

#include "platform/double_double.h"
#include "stats/least_squares.h"

namespace {

DoubleDouble mean(int n, const double* v) {
    DoubleDouble s;
    for (int i = 0; i < n; ++i) s = s + v[i];
    return s / static_cast<double>(n);
}

// sqrt(v), v >= 0: one Newton step from the double root.
DoubleDouble root(DoubleDouble v) {
    if (v.hi <= 0) return {};
    double r0 = std::sqrt(v.hi);
    return fast_two_sum(r0, (v - two_prod(r0, r0)).hi / (2 * r0));
}

}  // namespace

CentredFit centred_fit(int n, const double* x, const double* y) {
    CentredFit fit;
    if (n < 1) return fit;
    DoubleDouble mx = mean(n, x), my = mean(n, y);
    DoubleDouble lxx, lxy, lyy;
    for (int i = 0; i < n; ++i) {
        DoubleDouble dx = two_sum(x[i], -mx.hi) + -mx.lo;
        DoubleDouble dy = two_sum(y[i], -my.hi) + -my.lo;
        lxx = lxx + dx * dx;
        lxy = lxy + dx * dy;
        lyy = lyy + dy * dy;
    }
    // Equal doubles, not a small sum: the mean itself is rounded.
    for (int i = 1; i < n; ++i) {
        fit.x_varies = fit.x_varies || x[i] != x[0];
        fit.y_varies = fit.y_varies || y[i] != y[0];
    }
    DoubleDouble b = lxy / lxx;
    fit.b = b.hi;
    fit.a = (my - b * mx).hi;
    double r = (lxy / (root(lxx) * root(lyy))).hi;
    // Rounding may leave |r| a last bit above 1.
    fit.r = r > 1 ? 1 : r < -1 ? -1 : r;
    fit.finite = std::isfinite(fit.a) && std::isfinite(fit.b) && std::isfinite(lxx.hi) &&
                 std::isfinite(lyy.hi);
    return fit;
}
