// Short decimals: numbers that are, as typed, N 10^-places with N an integer and at most 8
// places, so that sums of their products can be formed exactly as integers.
#pragma once

#include <cmath>
#include <cstdint>

#include "linalg/check/decimal.h"

constexpr double kTens[9] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

// Brings `places` of a line up to the fewest (at most 8) that its next number x has as a
// decimal of at most 15 digits reading back as x, and `big` to the largest |x|; false where
// there are none. A line whose numbers all pass is a short decimal line: N = x 10^places, places
// the most any of them has, is an integer for each; with |N| <= big < 2^57 the exact sums of
// products of two such lines fit in 128 bits. The places found so far are tried first: each
// number takes one try in the common case. Rounding to an integer by adding and taking away 1.5 2^52, exact below
// 2^51 (ties to even, as nearbyint).
inline bool take_places(double x, int& places, double& big) {
    for (;; ++places) {
        if (places > 8) return false;
        const double v = x * kTens[places];
        if (std::fabs(v) < 1e15) {
            const double t = (v + 0x1.8p52) - 0x1.8p52;
            if (std::fabs(t) < 1e15 && t / kTens[places] == x) break;
        }
    }
    const double m = std::fabs(x);
    big = m > big ? m : big;
    return true;
}

// The Decimal s 10^-places.
inline Decimal decimal_of(__int128 s, int places) {
    Decimal d;
    d.negative = s < 0;
    unsigned __int128 m = s < 0 ? -static_cast<unsigned __int128>(s) : static_cast<unsigned __int128>(s);
    while (m) {
        d.digits.push_back(static_cast<std::uint32_t>(m % 1000000000u));
        m /= 1000000000u;
    }
    d.exponent = -places;
    return d;
}

// Whether x, printed with `decimals` (0 ... 17), is the exact value v 10^-places correctly
// rounded (either neighbour on an exact tie; a zero's sign aside), decided in 128-bit integers:
// N, the printed digits without the point, is x 10^decimals rounded half to even, as printf
// rounds a double's exact value. False where that cannot be decided so (x not finite, more
// than 30 places beyond the decimals, or decimals beyond a double's precision at
// x, where right means nine significant digits): the caller judges those entries otherwise.
inline bool prints_exact_value(__int128 v, int places, double x, int decimals) {
    if (!std::isfinite(x) || places - decimals > 30 || decimals > 17) return false;
    // Fewer places than decimals: v on the printed grid, brought to it where that stays small.
    for (; places < decimals; ++places) {
        if (v > (static_cast<__int128>(1) << 100) || v < -(static_cast<__int128>(1) << 100))
            return false;
        v *= 10;
    }
    __int128 ten_d = 1, m = 1;
    for (int k = 0; k < decimals; ++k) ten_d *= 10;
    for (int k = 0; k < places - decimals; ++k) m *= 10;
    if (std::fabs(x) * 0x1p-52 * static_cast<double>(ten_d) > 1) return false;
    // The correctly rounded digits of |v|: q, or q + 1, or either on a tie.
    const bool negative = v < 0;
    const __int128 magnitude = negative ? -v : v;
    const __int128 q = magnitude / m, r = magnitude % m;
    // |x| 10^d = M 2^e 10^d exactly, M below 2^53; rounded half to even.
    int e = 0;
    const double mantissa = std::frexp(std::fabs(x), &e);
    const __int128 whole = static_cast<__int128>(std::ldexp(mantissa, 53)) * ten_d;
    const int shift = 53 - e;
    __int128 n;
    if (shift <= 0) {
        n = whole << -shift;  // |x| 10^d below 2^52 (checked above): no overflow
    } else if (shift > 120) {
        n = 0;  // below 2^-10
    } else {
        n = whole >> shift;
        const __int128 rest = whole - (n << shift), half = static_cast<__int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (n & 1))) ++n;
    }
    const bool right_digits = 2 * r < m ? n == q : 2 * r > m ? n == q + 1 : n == q || n == q + 1;
    if (!right_digits) return false;
    // Digits that are all zero print alike whatever the signs.
    return n == 0 || std::signbit(x) == negative;
}
