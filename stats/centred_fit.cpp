// The least-squares line and r of the points as typed, from their deviations from the mean,
// in double-double:
//     xbar = (sum x) / n,  dx = x - xbar,  dy = y - ybar,
//     lxx = sum dx^2,  lxy = sum dx dy,  lyy = sum dy^2,
//     b = lxy / lxx,  a = ybar - b xbar,  r = lxy / (sqrt(lxx) sqrt(lyy)).
// The sums carry about 106 bits and no term cancels against another (dx^2 >= 0), so a, b and
// r are the exact fit of the typed doubles to far more digits than are printed, wherever x
// varies. The raw sums of the screen's own method lose everything that the offset of the data
// pushes below their last bit; this is how the screen tells.
//
// The cheap check does the same in double, with the mean's own error taken out again
// (Sxx = sum dx^2 - (sum dx)^2 / n, Bjorck's corrected two-pass sums), and bounds what it
// got: with g = 2 (n + 2) u, each centred sum is off by at most g times the sum of its terms'
// moduli (for lxy, g sqrt(lxx lyy) by Cauchy-Schwarz), the means by g times the mean modulus
// (sum |x| <= sqrt(n sum x^2)), and a, b and r by those errors carried through to first
// order, with a factor of four to spare.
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

FitEstimate centred_estimate(int n, const double* x, const double* y, double sxx,
                             double syy) {
    FitEstimate e;
    if (n < 2) return e;
    const double count = n;
    double sx = 0, sy = 0;
    for (int i = 0; i < n; ++i) {
        sx += x[i];
        sy += y[i];
    }
    double mx = sx / count, my = sy / count;
    double dxs = 0, dys = 0, lxx = 0, lxy = 0, lyy = 0;
    for (int i = 0; i < n; ++i) {
        double dx = x[i] - mx, dy = y[i] - my;
        dxs += dx;
        dys += dy;
        lxx += dx * dx;
        lxy += dx * dy;
        lyy += dy * dy;
    }
    const double u = 0x1p-53, g = 2 * (count + 2) * u;
    double error_xx = g * lxx + dxs * dxs / count, error_yy = g * lyy + dys * dys / count;
    double error_xy = g * std::sqrt(lxx * lyy) + std::fabs(dxs * dys) / count;
    lxx -= dxs * dxs / count;
    lyy -= dys * dys / count;
    lxy -= dxs * dys / count;
    e.b = lxy / lxx;
    e.a = my - e.b * mx;
    e.r = lxy / (std::sqrt(lxx) * std::sqrt(lyy));
    double error_mx = g * std::sqrt(sxx / count), error_my = g * std::sqrt(syy / count);
    double b = std::fabs(e.b);
    e.error_b = 4 * ((error_xy + b * error_xx) / lxx + u * b);
    e.error_a = 4 * (error_my + b * error_mx + std::fabs(mx) * e.error_b / 4 +
                     2 * u * (std::fabs(my) + std::fabs(e.b * mx)));
    e.error_r = 4 * (error_xy / std::sqrt(lxx * lyy) +
                     std::fabs(e.r) * (error_xx / lxx + error_yy / lyy) / 2 + 2 * u);
    // Where the centred sums themselves are in doubt, nothing is vouched for.
    if (!(error_xx < lxx / 4 && error_yy < lyy / 4)) e.error_a = e.error_b = e.error_r = NAN;
    return e;
}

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
