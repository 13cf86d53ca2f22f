// Correctly rounded integer powers.
//
// x = m 2^e with m in [1, 2). m^i is formed in double-double, kept in [1, 2) by halving
// (exact) and counting the halvings, so no intermediate overflows or underflows: each
// product errs by at most 7 u^2 relative (u = 2^-53), so m^i by at most 8 i u^2. The
// approximation is then written as a 117-bit fixed-point integer M, and the bits below the
// result's last place (53 bits, or fewer where the result is subnormal) are compared with
// one half of that place. When the error bound reaches the half, the rounding direction is
// not known from M: the power is then formed exactly, as the integer m' ^ i (m' = m 2^52)
// in 32-bit limbs, and rounded from that. This happens with probability about 2^-39 at
// i = 600 for arbitrary x, and whenever the exact power lies on a rounding boundary (e.g.
// 1.5^34, 54 significant bits ending in 1).
#include "poly/integer_power.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "console/progress.h"
#include "platform/double_double.h"

namespace {

using u128 = unsigned __int128;

constexpr std::uint64_t kHidden = std::uint64_t{1} << 52;
constexpr double kUnitRoundoff = 0x1p-53;

// A finite non-zero double as m 2^e with m in [1, 2).
struct Unpacked {
    double m;
    long long e;
};

Unpacked unpack(double x) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x) & ~(std::uint64_t{1} << 63);
    long long e = static_cast<long long>(bits >> 52);
    if (e == 0) {  // subnormal: normalise the significand
        std::uint64_t frac = bits;
        int shift = std::countl_zero(frac) - 11;
        frac <<= shift;
        return {std::bit_cast<double>((std::uint64_t{1023} << 52) | (frac & (kHidden - 1))),
                -1022LL - shift};
    }
    return {std::bit_cast<double>((std::uint64_t{1023} << 52) | (bits & (kHidden - 1))),
            e - 1023};
}

// q 2^f, for q < 2^53 and either q >= 2^52 or f = -1074 (a subnormal or zero), signed.
double compose(bool negative, std::uint64_t q, long long f) {
    if (q == 2 * kHidden) {
        q = kHidden;
        ++f;
    }
    std::uint64_t sign = negative ? std::uint64_t{1} << 63 : 0;
    if (q < kHidden) return std::bit_cast<double>(sign | q);
    long long biased = f + 1075;
    if (biased >= 2047) return std::bit_cast<double>(sign | (std::uint64_t{2047} << 52));
    return std::bit_cast<double>(sign | (static_cast<std::uint64_t>(biased) << 52) |
                                 (q - kHidden));
}

// How far right a significand of `length` bits standing for value * 2^f must move so that
// its last kept bit has the place of the result's last bit; f grows by the same amount.
long long result_shift(long long length, long long& f) {
    long long s = length - 53;
    if (f + s < -1074) s = -1074 - f;
    f += s;
    return s;
}

// The exact power: (significand)^i as a little-endian array of 32-bit limbs.
using Limbs = std::vector<std::uint32_t>;

Limbs multiply(const Limbs& a, const Limbs& b) {
    Limbs c(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The exact power of a high degree has millions of limbs, its last products take
        // hours: Ctrl-C is looked at for each row.
        progress_check();
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            std::uint64_t t = std::uint64_t{a[i]} * b[j] + c[i + j] + carry;
            c[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        c[i + b.size()] = static_cast<std::uint32_t>(carry);
    }
    while (c.size() > 1 && c.back() == 0) c.pop_back();
    return c;
}

bool bit(const Limbs& a, long long k) {
    return k >= 0 && static_cast<std::size_t>(k / 32) < a.size() && (a[k / 32] >> (k % 32)) & 1;
}

double exact_power(bool negative, Unpacked u, long long i) {
    // m 2^e = s 2^(e-52) with the integer s = m 2^52, odd factors only.
    std::uint64_t s = static_cast<std::uint64_t>(u.m * 0x1p52);
    long long e = u.e - 52;
    while ((s & 1) == 0) {
        s >>= 1;
        ++e;
    }
    Limbs base{static_cast<std::uint32_t>(s), static_cast<std::uint32_t>(s >> 32)};
    if (base.back() == 0) base.pop_back();
    Limbs power{1};
    for (long long k = i;;) {
        if (k & 1) power = multiply(power, base);
        k >>= 1;
        if (k == 0) break;
        base = multiply(base, base);
    }
    long long length = 32 * static_cast<long long>(power.size()) - std::countl_zero(power.back());
    long long f = e * i;
    long long shift = result_shift(length, f);
    if (shift <= 0) {  // fits in 53 bits: exact (small powers of small integers)
        std::uint64_t q = 0;
        for (long long k = length - 1; k >= 0; --k) q = (q << 1) | bit(power, k);
        return compose(negative, q << -shift, f);
    }
    std::uint64_t q = 0;
    for (long long k = length - 1; k >= shift; --k) q = (q << 1) | bit(power, k);
    bool half = bit(power, shift - 1);
    bool below = false;
    for (long long k = 0; k < shift - 1 && k < length && !below; ++k) below = bit(power, k);
    if (half && (below || (q & 1))) ++q;
    return compose(negative, q, f);
}

// Rounds (hi + lo) 2^e, hi in [1, 2), known to relative error bound, to the nearest double;
// falls back to the exact power when the bound leaves the direction open.
double round_power_slowly(bool negative, DoubleDouble p, long long e, double bound,
                          Unpacked u, long long i) {
    // M = (hi + lo) 2^115: hi's 53 bits shifted up, lo's contribution truncated (< 1 unit).
    std::uint64_t hi_int = static_cast<std::uint64_t>(p.hi * 0x1p52);
    auto lo_int = static_cast<std::int64_t>(p.lo * 0x1p115);
    u128 m = (static_cast<u128>(hi_int) << 63) + static_cast<u128>(static_cast<__int128>(lo_int));
    long long length = 128 - (m >> 64 ? std::countl_zero(static_cast<std::uint64_t>(m >> 64))
                                      : 64 + std::countl_zero(static_cast<std::uint64_t>(m)));
    long long f = e - 115;
    long long s = result_shift(length, f);
    if (s >= 120) return compose(negative, 0, -1074);  // below a quarter of 2^-1074
    u128 one = 1;
    u128 q = m >> s;
    u128 rem = m & ((one << s) - 1);
    u128 half = one << (s - 1);
    u128 slack = static_cast<u128>(bound * 0x1p117) + 4;
    u128 distance = rem > half ? rem - half : half - rem;
    if (distance <= slack) return exact_power(negative, u, i);
    if (rem > half) ++q;
    return compose(negative, static_cast<std::uint64_t>(q), f);
}

// The usual case first: |lo| is at most half of hi's last place (2^-53) by construction,
// so hi is the nearest double unless |lo| comes within the error of that half, or hi = 1
// (whose place below is half as large), or the result leaves the normal range.
inline double round_power(bool negative, DoubleDouble p, long long e, double bound, Unpacked u,
                          long long i) {
    double slack = 2 * bound;
    double lo = p.lo < 0 ? -p.lo : p.lo;
    if (lo < 0x1p-53 - slack && p.hi != 1 && e > -1022 && e < 1024) {
        std::uint64_t bits = std::bit_cast<std::uint64_t>(p.hi) +
                             (static_cast<std::uint64_t>(e) << 52) +
                             (negative ? std::uint64_t{1} << 63 : 0);
        return std::bit_cast<double>(bits);
    }
    return round_power_slowly(negative, p, e, bound, u, i);
}

// Signs and values that need no arithmetic; true when *out holds x^i.
bool special_power(double x, long long i, double& out) {
    bool negative = std::signbit(x) && (i & 1);
    if (i == 0) {
        out = 1;
        return true;
    }
    if (x != x) {
        out = x;
        return true;
    }
    double magnitude = std::fabs(x);
    if (magnitude == 0 || magnitude > 0x1.fffffffffffffp1023) {
        out = negative ? -magnitude : magnitude;
        return true;
    }
    if (i == 1) {
        out = x;
        return true;
    }
    return false;
}

}  // namespace

double integer_power(double x, long long i) {
    double out;
    if (special_power(x, i, out)) return out;
    bool negative = std::signbit(x) && (i & 1);
    Unpacked u = unpack(x);
    // Binary powering of m; every partial product is brought back into [1, 2).
    DoubleDouble result{1, 0}, base{u.m, 0};
    long long halvings = 0, base_halvings = 0;
    auto normalise = [](DoubleDouble& v, long long& count) {
        if (v.hi >= 2) {
            v.hi *= 0.5;
            v.lo *= 0.5;
            ++count;
        }
    };
    for (long long k = i;;) {
        if (k & 1) {
            result = result * base;
            halvings += base_halvings;
            normalise(result, halvings);
        }
        k >>= 1;
        if (k == 0) break;
        base = base * base;
        base_halvings *= 2;
        normalise(base, base_halvings);
    }
    double bound = 8 * static_cast<double>(i) * kUnitRoundoff * kUnitRoundoff;
    return round_power(negative, result, u.e * i + halvings, bound, u, i);
}

void integer_powers(double x, int n, std::vector<double>& powers) {
    powers.resize(n + 1);
    powers[0] = 1;
    if (n == 0) return;
    double out;
    if (special_power(x, 2, out)) {
        for (int i = 1; i <= n; ++i) special_power(x, i, powers[i]);
        return;
    }
    powers[1] = x;
    Unpacked u = unpack(x);
    bool negative_base = std::signbit(x);
    // Two chains, the even and the odd powers, each multiplied by m^2 (exact as a
    // double-double): they do not wait on each other, so the processor runs them side by side.
    DoubleDouble m2 = two_prod(u.m, u.m);
    long long m2_halvings = 0;
    if (m2.hi >= 2) {
        m2 = {m2.hi * 0.5, m2.lo * 0.5};
        m2_halvings = 1;
    }
    DoubleDouble even{1, 0}, odd{u.m, 0};
    long long even_halvings = 0, odd_halvings = 0;
    auto step = [&](DoubleDouble& p, long long& h, int i) {
        p = p * m2;
        bool twice = p.hi >= 2;  // a halving, without a branch the processor would mispredict
        double factor = twice ? 0.5 : 1.0;
        p.hi *= factor;
        p.lo *= factor;
        h += m2_halvings + twice;
        double bound = 8 * static_cast<double>(i) * kUnitRoundoff * kUnitRoundoff;
        powers[i] = round_power(negative_base && (i & 1), p, u.e * i + h, bound, u, i);
    };
    int i = 2;
    // Millions of powers take a good part of a second: Ctrl-C is looked at between blocks.
    while (i + 1 <= n) {
        progress_check();
        const int block_end = n - i > (1 << 16) ? i + (1 << 16) : n;
        for (; i + 1 <= block_end; i += 2) {
            step(even, even_halvings, i);
            step(odd, odd_halvings, i + 1);
        }
    }
    if (i <= n) step(even, even_halvings, i);
}
