// Exact rationals as the screens print numbers: printf's "%.<d>f" and "%.<d>e" texts of the
// exact value, correctly rounded (an exact tie to the even last digit, the neighbour given).
#pragma once

#include <string>

#include "linalg/check/exact_rational.h"

// The "%.<decimals>f" text of x rounded correctly, "-" before a negative value even where
// its digits are all 0 (as printf does). On an exact tie *other, when given, receives the
// other neighbour's text; otherwise it is made empty.
std::string exact_fixed(const ExactRational& x, int decimals, std::string* other = nullptr);

// The "%.<digits>e" text of x (x != 0), e.g. "-1.234568e-09".
std::string exact_scientific(const ExactRational& x, int digits);

// floor(log10 |x|), x != 0.
long exact_exponent10(const ExactRational& x);

// |x| > limit for a positive double limit.
bool exact_above(const ExactRational& x, double limit);

// Whether the double y is within a quarter unit of x's ninth significant digit (x != 0).
bool within_nine_digits(double y, const ExactRational& x);

// Whether a printed number shows nothing but zeros (either sign).
bool zero_text(const std::string& text);
