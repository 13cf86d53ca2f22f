// The least-squares line y = b x + a and the correlation coefficient r, from raw sums:
//     lxy = Sxy - (n xbar) ybar,  lxx = Sxx - (n xbar) xbar,  lyy = Syy - (n ybar) ybar,
//     b = lxy / lxx,  a = ybar - b xbar,  r = lxy / sqrt(lxx lyy).
// Each sum runs over i = 0 ... n-1 in order.
//
// Data whose largest |x| or |y| lies beyond 2^+-250 are first scaled by a power of two that
// brings it into [0.5, 1) (x by 2^px, y by 2^py), and the line is scaled back after: b by
// 2^(px - py), a by 2^-py, r as it is. Scaling by a power of two is exact, and so commutes with
// every operation above wherever nothing overflows or falls below the normal range, so the
// result is the same bits wherever the sums were in range, and the sums no longer overflow
// (x near 1e154) nor lose their digits below the normal range (x near 1e-160). What falls
// below 2^-1074 in the scaling is 2^-1074 of the largest value, too little to move a printed
// digit.
//
// Where the data sit far from 0 the raw sums cancel (x near 1e8 leaves nothing of lxx). A
// cheap centred computation with error bounds (centred_estimate) vouches for the printed
// digits of nearly every plain fit; where it cannot, the line is computed again with care
// (centred_fit). Where that differs from the
// raw sums' in the printed digits, the careful a, b and r are printed, with a warning. Where
// no line exists (every x the same, or fewer than two points) what the raw sums give is
// printed with a warning, and so is an r where every y is the same (no r exists).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "stats/least_squares.h"

namespace {

const char kRecomputed[] = "\n警告：数据的原始和相消，结果已按离差重新计算！";
const char kUndetermined[] = "\n警告：部分结果无法确定，可能不正确！";
const char kBeyondRange[] = "\n警告：部分结果超出了双精度数的范围，以上结果可能不准确！";

// Beyond these the raw sums of squares may overflow or leave the normal range.
constexpr int kPlainExponent = 250;

// The power of two that brings the largest finite |v[i]| into [0.5, 1) where it lies beyond
// 2^+-kPlainExponent; 0 otherwise (and for no finite value but 0).
int scale_exponent(int n, const double* v) {
    double largest = 0;
    for (int i = 0; i < n; ++i)
        if (std::isfinite(v[i])) largest = std::fmax(largest, std::fabs(v[i]));
    if (largest == 0) return 0;
    int e;
    std::frexp(largest, &e);
    return e > kPlainExponent || e < -kPlainExponent ? -e : 0;
}

// v scaled by 2^e into room, or v itself where e is 0.
const double* scaled(int n, const double* v, int e, std::vector<double>& room) {
    if (e == 0) return v;
    room.resize(n);
    for (int i = 0; i < n; ++i) room[i] = std::ldexp(v[i], e);
    return room.data();
}

// Whether "%.4f" of shown is right for the value exact: off by at most half the last printed
// decimal, or, where four decimals lie beyond a double's precision (|exact| >= 2^52 1e-4),
// right to nine significant digits.
bool right_as_printed(double shown, double exact) {
    char text[kFixedRoom], exact_text[kFixedRoom];
    *put_fixed(text, shown, 4) = '\0';
    *put_fixed(exact_text, exact, 4) = '\0';
    if (std::string_view(text) == exact_text) return true;
    double printed = std::strtod(text, nullptr);
    double tolerance = std::fabs(exact) >= 4.5e11 ? 5e-10 * std::fabs(exact) : 0.5e-4;
    return std::fabs(printed - exact) <= tolerance;
}

// Whether "%.4f" of shown is right for every value within error of estimate.
bool vouched_for(double shown, double estimate, double error) {
    if (!(error >= 0) || !std::isfinite(estimate) || !std::isfinite(shown)) return false;
    char text[kFixedRoom];
    *put_fixed(text, shown, 4) = '\0';
    double printed = std::strtod(text, nullptr);
    double low = std::fabs(estimate) - error;
    double tolerance = low >= 4.5e11 ? 5e-10 * low : 0.5e-4;
    return std::fabs(printed - estimate) + error <= tolerance;
}

}  // namespace

void least_squares_fit(int n, const double* typed_x, const double* typed_y) {
    const int px = scale_exponent(n, typed_x), py = scale_exponent(n, typed_y);
    std::vector<double> x_room, y_room;
    const double* x = scaled(n, typed_x, px, x_room);
    const double* y = scaled(n, typed_y, py, y_room);
    // The line of the scaled data, back at the data's own scale.
    auto unscale = [px, py](double& a, double& b) {
        a = std::ldexp(a, -py);
        b = std::ldexp(b, px - py);
    };

    double sx = 0.0, sy = 0.0;
    for (int i = 0; i < n; ++i) {
        sx = sx + x[i];
        sy = sy + y[i];
    }
    const double count = n;
    double mx = sx / count;
    double my = sy / count;

    double sxy = 0.0;
    for (int i = 0; i < n; ++i) sxy = sxy + x[i] * y[i];
    double sxx = 0.0;
    for (int i = 0; i < n; ++i) sxx = sxx + x[i] * x[i];
    double lxy = sxy - (count * mx) * my;
    double lxx = sxx - (count * mx) * mx;

    double b = lxy / lxx;
    double a = my - b * mx;

    double syy = 0.0;
    for (int i = 0; i < n; ++i) syy = syy + y[i] * y[i];
    double lyy = syy - (count * my) * my;
    double r = lxy / std::sqrt(lxx * lyy);

    unscale(a, b);

    const char* warning = "";
    FitEstimate check = centred_estimate(n, x, y, sxx, syy);
    unscale(check.a, check.b);
    unscale(check.error_a, check.error_b);
    if (vouched_for(a, check.a, check.error_a) && vouched_for(b, check.b, check.error_b) &&
        vouched_for(r, check.r, check.error_r)) {
        print("所以a=%.4f  b=%.4f  r=%.4f\n\ty=%.4fx+%.4f", a, b, r, b, a);
        pause_screen();
        return;
    }
    CentredFit fit = centred_fit(n, x, y);
    unscale(fit.a, fit.b);
    if (!fit.x_varies || !fit.finite) {
        warning = kUndetermined;
    } else if (!std::isfinite(fit.a) || !std::isfinite(fit.b)) {
        // The line of the scaled data exists, but its slope or intercept lies beyond a double.
        a = fit.a;
        b = fit.b;
        if (fit.y_varies) r = fit.r;
        warning = kBeyondRange;
    } else {
        bool r_exists = fit.y_varies;
        if (!right_as_printed(a, fit.a) || !right_as_printed(b, fit.b) ||
            (r_exists && !right_as_printed(r, fit.r))) {
            a = fit.a;
            b = fit.b;
            if (r_exists) r = fit.r;
            warning = kRecomputed;
        }
        // Equal y values: no r exists, whatever is printed for it.
        if (!r_exists) warning = kUndetermined;
    }

    print("所以a=%.4f  b=%.4f  r=%.4f\n\ty=%.4fx+%.4f", a, b, r, b, a);
    print_text(warning);
    pause_screen();
}
