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
