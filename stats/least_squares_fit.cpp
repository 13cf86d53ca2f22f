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
#include <vector>

#include "console/console.h"
#include "console/printed_digits.h"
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

// Whether the printed a, b and r (or the one of them that is printed) stand: the text of
// shown, right for the value exact, or for every value within error of estimate.
bool right_as_printed(double shown, double exact) {
    return print_alike(shown, exact, kFitDecimals) || prints_right(shown, exact, 0, kFitDecimals);
}

bool vouched_for(double shown, double estimate, double error) {
    return prints_right(shown, estimate, error, kFitDecimals);
}

// The line and r as the screen prints them.
void print_fit(double a, double b, double r) {
    const int d = kFitDecimals;
    print("所以a=%.*f  b=%.*f  r=%.*f\n\ty=%.*fx+%.*f", d, a, d, b, d, r, d, b, d, a);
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
        print_fit(a, b, r);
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

    print_fit(a, b, r);
    print_text(warning);
    pause_screen();
}
