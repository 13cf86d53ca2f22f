// The least-squares straight line through n points and its correlation coefficient.
#pragma once

#include <cmath>

// The decimals the line and r are printed with ("%.4f") and their check judges.
constexpr int kFitDecimals = 4;

// Main menu item 6: the least-squares line.
void statistics_menu();

// Prints the intercept a, the slope b, the correlation coefficient r and the line
// y = b x + a of the points (x[i], y[i]), then pauses.
void least_squares_fit(int n, const double* x, const double* y);

// The same line computed with care (see centred_fit.cpp): a, b and r of the typed points to
// far more digits than are printed. x_varies is false when every x is the same double (no
// line exists), y_varies when every y is (r does not exist); finite is false when the sums
// left the range of doubles.
struct CentredFit {
    double a = NAN, b = NAN, r = NAN;
    bool x_varies = false, y_varies = false, finite = false;
};
CentredFit centred_fit(int n, const double* x, const double* y);

// The cheap check: the same line from the deviations in double, each value with a bound on
// its error (NaN where none can be given). sxx and syy are the raw sums of squares.
struct FitEstimate {
    double a = NAN, b = NAN, r = NAN;
    double error_a = NAN, error_b = NAN, error_r = NAN;
};
FitEstimate centred_estimate(int n, const double* x, const double* y, double sxx, double syy);
