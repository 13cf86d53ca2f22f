// The least-squares line y = b x + a and the correlation coefficient r, from raw sums:
//     lxy = Sxy - (n xbar) ybar,  lxx = Sxx - (n xbar) xbar,  lyy = Syy - (n ybar) ybar,
//     b = lxy / lxx,  a = ybar - b xbar,  r = lxy / sqrt(lxx lyy).
// Each sum runs over i = 0 ... n-1 in order. Nothing is guarded: equal X values or a single
// point give an infinity or NaN, printed as such.
//
// Where the data sit far from 0 the raw sums cancel (x near 1e8 leaves nothing of lxx). A
// cheap centred computation with error bounds (centred_estimate) vouches for the printed
// digits of nearly every plain fit; where it cannot, the line is computed again with care
// (centred_fit). Where that differs from the
// raw sums' in the printed digits, the careful a, b and r are printed, with a warning. Where
// no line exists (every x the same) what the raw sums give is printed, warned unless it is
// all NaN; so is an r where every y is the same, warned unless it reads NaN.
#include <cmath>

#include "console/console.h"
#include "console/printed_digits.h"
#include "stats/least_squares.h"

namespace {

const char kRecomputed[] = "\n警告：数据的原始和相消，结果已按离差重新计算！";
const char kUndetermined[] = "\n警告：部分结果无法确定，可能不正确！";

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

void least_squares_fit(int n, const double* x, const double* y) {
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

    const char* warning = "";
    FitEstimate check = centred_estimate(n, x, y, sxx, syy);
    if (vouched_for(a, check.a, check.error_a) && vouched_for(b, check.b, check.error_b) &&
        vouched_for(r, check.r, check.error_r)) {
        print_fit(a, b, r);
        pause_screen();
        return;
    }
    CentredFit fit = centred_fit(n, x, y);
    if (!fit.x_varies || !fit.finite) {
        if (!(std::isnan(a) && std::isnan(b) && std::isnan(r))) warning = kUndetermined;
    } else {
        bool r_exists = fit.y_varies;
        if (!right_as_printed(a, fit.a) || !right_as_printed(b, fit.b) ||
            (r_exists && !right_as_printed(r, fit.r))) {
            a = fit.a;
            b = fit.b;
            if (r_exists) r = fit.r;
            warning = kRecomputed;
        }
        // Equal y values: no r exists, and only NaN says so.
        if (!r_exists && !std::isnan(r)) warning = kUndetermined;
    }

    print_fit(a, b, r);
    print_text(warning);
    pause_screen();
}
