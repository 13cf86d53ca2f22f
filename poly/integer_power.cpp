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
#include "linalg/kernel_sizes.h"
#include "platform/cpu.h"
#include "platform/double_double.h"
#include "poly/power_lanes.h"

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

// m^i in double-double by binary powering, every partial product brought back into [1, 2):
// m^i = p 2^halvings. Its error is at most 7 (i - 1) u^2: a squaring doubles the error of
// its factor and adds its own 7 u^2.
DoubleDouble binary_power(double m, long long i, long long& halvings) {
    DoubleDouble result{1, 0}, base{m, 0};
    long long base_halvings = 0;
    halvings = 0;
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
    return result;
}

// What a lane of a PowerLanes run needs to round as integer_power does.
struct LaneContext {
    Unpacked u;
    bool negative_base;
};

double round_lane(const void* context, double hi, double lo, long long e, long long i) {
    const LaneContext& c = *static_cast<const LaneContext*>(context);
    double bound = 8 * static_cast<double>(i) * kUnitRoundoff * kUnitRoundoff;
    return round_power(c.negative_base && (i & 1), {hi, lo}, e, bound, c.u, i);
}

// x^first ... x^to by the kernel's chains side by side (power_lanes_impl.h has the error
// bound), x^first among them.
void power_run_by_lanes(const PowerLanesKernel& kernel, Unpacked u, bool negative_base,
                        int first, int to, double* out) {
    PowerLanes run;
    run.m = u.m;
    run.e = u.e;
    run.negative_base = negative_base;
    run.first = first;
    run.to = to;
    run.out = out;
    LaneContext context{u, negative_base};
    run.round_slowly = round_lane;
    run.context = &context;
    kernel.run(run);
}

}  // namespace

const PowerLanesKernel& power_lanes_kernel() {
    // Looked up each time (a run, not a power), so a pinned processor takes effect.
    const CpuInfo& cpu = kernel_cpu();
    if (cpu.avx512f && cpu_info().avx512f) return power_lanes_avx512;
    if (cpu.avx2 && cpu_info().avx2)
        return cpu.fma && cpu_info().fma ? power_lanes_avx2_fma : power_lanes_avx2;
    return power_lanes_portable;
}

double integer_power(double x, long long i) {
    double out;
    if (special_power(x, i, out)) return out;
    bool negative = std::signbit(x) && (i & 1);
    Unpacked u = unpack(x);
    long long halvings;
    DoubleDouble result = binary_power(u.m, i, halvings);
    double bound = 8 * static_cast<double>(i) * kUnitRoundoff * kUnitRoundoff;
    return round_power(negative, result, u.e * i + halvings, bound, u, i);
}

void integer_powers(double x, int n, std::vector<double>& powers) {
    powers.resize(n + 1);
    integer_power_run(x, 0, n, powers.data());
}

void integer_power_run(double x, int from, int to, double* powers) {
    if (from > to) return;
    double* out = powers - from;  // out[i] = x^i
    double special;
    if (special_power(x, 2, special)) {
        for (int i = from; i <= to; ++i) special_power(x, i, out[i]);
        return;
    }
    if (from == 0) out[0] = 1;
    if (from <= 1 && to >= 1) out[1] = x;
    const int first = from < 2 ? 2 : from;
    if (first > to) return;
    Unpacked u = unpack(x);
    bool negative_base = std::signbit(x);
    const PowerLanesKernel& kernel = power_lanes_kernel();
    // The lanes form a group of powers in about the time a few scalar products take, and
    // their start needs no binary powering: a run of a quarter of the lanes pays for them.
    if (4 * (to - first + 1) >= kernel.lanes) {
        // Millions of powers take a good part of a second: Ctrl-C is looked at between
        // blocks. Each power is rounded correctly, so where a block starts changes no bit;
        // the last block takes the remainder.
        constexpr int kBlock = 1 << 16;
        for (int begin = first; begin <= to;) {
            progress_check();
            const int end = to - begin + 1 >= 2 * kBlock ? begin + kBlock - 1 : to;
            power_run_by_lanes(kernel, u, negative_base, begin, end, out);
            begin = end + 1;
        }
        return;
    }
    // Two chains, x^first, x^(first+2), ... and x^(first+1), x^(first+3), ..., each
    // multiplied by m^2 (exact as a double-double): they do not wait on each other, so the
    // processor runs them side by side. Their starts come from binary powering. m^i then errs
    // by at most 7 (first - 1) u^2 + 7 u^2 for the odd start, plus 7 u^2 a step of two: below
    // 8 i u^2, as for a single power.
    DoubleDouble m2 = two_prod(u.m, u.m);
    long long m2_halvings = 0;
    if (m2.hi >= 2) {
        m2 = {m2.hi * 0.5, m2.lo * 0.5};
        m2_halvings = 1;
    }
    long long even_halvings, odd_halvings;
    DoubleDouble even = binary_power(u.m, first - 2, even_halvings);
    DoubleDouble odd = even * DoubleDouble{u.m, 0};
    odd_halvings = even_halvings;
    if (odd.hi >= 2) {
        odd = {odd.hi * 0.5, odd.lo * 0.5};
        ++odd_halvings;
    }
    // even and odd stand one step before x^first and x^(first+1): the first step makes them.
    auto step = [&](DoubleDouble& p, long long& h, int i) {
        p = p * m2;
        bool twice = p.hi >= 2;  // a halving, without a branch the processor would mispredict
        double factor = twice ? 0.5 : 1.0;
        p.hi *= factor;
        p.lo *= factor;
        h += m2_halvings + twice;
        double bound = 8 * static_cast<double>(i) * kUnitRoundoff * kUnitRoundoff;
        out[i] = round_power(negative_base && (i & 1), p, u.e * i + h, bound, u, i);
    };
    int i = first;
    for (; i + 1 <= to; i += 2) {
        step(even, even_halvings, i);
        step(odd, odd_halvings, i + 1);
    }
    if (i <= to) step(even, even_halvings, i);
}
