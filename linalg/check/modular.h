// The integers of the multimodular checks (linalg/check/exact_rational.h,
// linalg/check/exact_singular.h): arithmetic modulo a prime p < 2^62 in Montgomery form, the
// primes themselves, and a double as an odd integer times a power of two.
//
// The primes are the largest below 2^62, falling, each found by trial division and the
// Miller-Rabin test with the bases 2 ... 37, which decide every number below 2^64.
#pragma once

#include <cstdint>

// The most primes largest_primes gives.
constexpr int kMostPrimes = 320;

// The largest `count` primes below 2^62, falling (count <= kMostPrimes); found once and kept.
const std::uint64_t* largest_primes(int count);

// Arithmetic modulo an odd p < 2^62 in Montgomery form (x R mod p, R = 2^64).
struct Mont {
    using u64 = std::uint64_t;
    using u128 = unsigned __int128;
    u64 p = 0, neg_inv = 0, r2 = 0;
    explicit Mont(u64 prime) : p(prime) {
        u64 inv = p;  // p^-1 mod 2^64 by Newton's iteration (each step doubles the bits)
        for (int i = 0; i < 6; ++i) inv *= 2 - p * inv;
        neg_inv = ~inv + 1;
        const u64 r = static_cast<u64>((static_cast<u128>(1) << 64) % p);
        r2 = static_cast<u64>(static_cast<u128>(r) * r % p);
    }
    // t R^-1 mod p for t < p 2^64.
    u64 redc(u128 t) const {
        const u64 m = static_cast<u64>(t) * neg_inv;
        const u64 r = static_cast<u64>((t + static_cast<u128>(m) * p) >> 64);
        return r >= p ? r - p : r;
    }
    u64 mul(u64 a, u64 b) const { return redc(static_cast<u128>(a) * b); }
    u64 to(u64 plain) const { return mul(plain % p, r2); }
    u64 from(u64 a) const { return redc(a); }
    u64 sub(u64 a, u64 b) const { return a >= b ? a - b : a + p - b; }
    // The inverse of a (Montgomery form, non-zero), by Euclid on its plain value.
    u64 inverse(u64 a) const {
        std::int64_t r0 = static_cast<std::int64_t>(p), r1 = static_cast<std::int64_t>(from(a));
        std::int64_t s0 = 0, s1 = 1;
        while (r1 != 0) {
            const std::int64_t q = r0 / r1;
            std::int64_t t = r0 - q * r1;
            r0 = r1;
            r1 = t;
            t = s0 - q * s1;
            s0 = s1;
            s1 = t;
        }
        if (s0 < 0) s0 += static_cast<std::int64_t>(p);
        return to(static_cast<u64>(s0));
    }
};

// A double as odd 2^exp (odd = 0 for 0.0).
struct Dyadic {
    std::int64_t odd = 0;
    int exp = 0;
};
Dyadic dyadic(double x);
