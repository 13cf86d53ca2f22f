// Whether a printed number is right: the printf("%.<d>f") text of a value, judged against
// where the exact value may lie.
//
// A text of d decimals stands for every real that rounds to it, the interval of half a unit
// of its last decimal, 10^-d / 2, either side of its value T (an exact tie may go to either
// neighbour, so the ends count as inside). Shown at d decimals, a value is right for an exact
// value known to lie in [c - err, c + err] where |T - c| + err <= 10^-d / 2: no rounding
// boundary of the d-decimal print lies within reach. T - c is formed exactly where it
// matters: T = N 10^-d with N an integer below 2^53, and 10^d c is an exact product in
// double-double, so 10^d c - N is a difference of two close numbers.
//
// Where d decimals lie beyond a double's precision (|c| 2^-52 > 10^-d: the last decimals of
// any double there are noise of its binary rounding) the text shows the double itself, to
// half a unit of its last decimal, and right means nine significant digits: the text within
// half a unit of the ninth significant digit of every value in reach, |shown - c| + err +
// 10^-d / 2 <= 10^(e - 8) / 2, 10^e <= |c| - err < 10^(e + 1).
#pragma once

#include <string>

// 10^-decimals as the literal 1e-<decimals> reads (decimals 0 ... 17): a unit of the last
// printed decimal.
double decimal_unit(int decimals);

// The printf("%.<decimals>f") text of x, a minus before nothing but zeros dropped: -0.0000
// and 0.0000 say the same.
std::string printed_text(double x, int decimals);

// Whether x and y print alike at `decimals`, the sign of a printed zero aside.
bool print_alike(double x, double y, int decimals);

// Whether x prints as zero (or minus zero) at `decimals`.
bool prints_as_zero(double x, int decimals);

// Whether `shown`, printed at `decimals` (0 ... 17), is right for every exact value within err
// of centre + centre_low (centre_low, where given, the low part of a double-double centre).
// False for a non-finite shown or centre, or an err that is NaN or infinite.
bool prints_right(double shown, double centre, double err, int decimals, double centre_low = 0);
