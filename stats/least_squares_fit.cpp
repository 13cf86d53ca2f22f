// The least-squares line y = b x + a and the correlation coefficient r, from raw sums:
//     lxy = Sxy - (n xbar) ybar,  lxx = Sxx - (n xbar) xbar,  lyy = Syy - (n ybar) ybar,
//     b = lxy / lxx,  a = ybar - b xbar,  r = lxy / sqrt(lxx lyy).
// Each sum runs over i = 0 ... n-1 in order. Nothing is guarded: equal X values or a single
// point give an infinity or NaN, printed as such.
#include <cmath>

#include "console/console.h"
#include "stats/least_squares.h"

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

    print("所以a=%.4f  b=%.4f  r=%.4f\n\ty=%.4fx+%.4f", a, b, r, b, a);
    pause_screen();
}
