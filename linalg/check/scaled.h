// A value kept as a mantissa and a binary exponent, m 2^e with m in [0.5, 1) (or 0), m in
// double-double: the product of many pivots neither overflows nor underflows before its end,
// and only the final value() meets a double's range.
#pragma once

#include <cmath>

#include "platform/double_double.h"

struct Scaled {
    DoubleDouble m{1.0, 0.0};
    long e = 0;
    // Multiplies by x and brings m back into [0.5, 1) (exact: by a power of two).
    void times(DoubleDouble x) {
        m = m * x;
        if (m.hi == 0.0) return;
        int k;
        std::frexp(m.hi, &k);
        m.hi = std::ldexp(m.hi, -k);
        m.lo = std::ldexp(m.lo, -k);
        e += k;
    }
    // The value as a double: infinite or zero (with its sign) beyond the range.
    double value() const {
        if (m.hi == 0.0) return 0.0;
        if (e > 2000) return std::copysign(HUGE_VAL, m.hi);
        if (e < -2000) return std::copysign(0.0, m.hi);
        return std::ldexp(m.hi + m.lo, static_cast<int>(e));
    }
    double log10_abs() const { return std::log10(std::fabs(m.hi)) + e * std::log10(2.0); }
};
