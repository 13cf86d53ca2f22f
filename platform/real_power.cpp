// y^t = exp(t ln y) in double-double.
//
// ln y: y = m 2^e with m in [1/sqrt 2, sqrt 2), ln m = 2 atanh s = 2 (s + s^3/3 + s^5/5 ...)
// with s = (m - 1) / (m + 1), |s| < 0.172, so 24 terms reach 2^-110; ln y = e ln 2 + ln m.
// exp a: a = k ln 2 + r with |r| <= ln 2 / 2, exp r = (exp (r / 2^10))^(2^10), the inner
// exponential by its Taylor series to the 12th power (|r / 2^10| < 3.4e-4), then squared ten
// times; the result is 2^k exp r, put together from its bits.
#include <bit>
#include <cstdint>
#include <limits>

#include "platform/double_double.h"
#include "platform/portable_math.h"
#include "platform/power_of_two.h"

namespace {

// ln 2 to 160 bits, in three parts.
constexpr DoubleDouble kLn2{0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kLn2Third = 0x1.7b57a079a1934p-111;

DoubleDouble times_ln2(double k) {
    // k ln 2 for |k| < 2^12: each part's product formed exactly, summed in double-double.
    return two_prod(kLn2.hi, k) + two_prod(kLn2.lo, k) + kLn2Third * k;
}

DoubleDouble log_dd(double y) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(y);
    long long e = static_cast<long long>(bits >> 52);
    if (e == 0) {  // subnormal: bring into the normal range first
        y *= 0x1p64;
        bits = std::bit_cast<std::uint64_t>(y);
        e = static_cast<long long>(bits >> 52) - 64;
    }
    e -= 1023;
    double m = std::bit_cast<double>((bits & ((std::uint64_t{1} << 52) - 1)) |
                                     (std::uint64_t{1023} << 52));
    if (m > 1.4142135623730951) {
        m *= 0.5;
        ++e;
    }
    DoubleDouble s = two_sum(m, -1.0) / two_sum(m, 1.0);
    DoubleDouble s2 = s * s;
    DoubleDouble term = s, sum{0, 0};
    for (int k = 0; k < 24; ++k) {
        sum = sum + term / DoubleDouble{2.0 * k + 1, 0};
        term = term * s2;
    }
    return times_ln2(static_cast<double>(e)) + sum * 2.0;
}

DoubleDouble exp_dd(DoubleDouble a, long long& k) {
    double kk = a.hi * 1.4426950408889634;  // / ln 2
    kk = kk >= 0 ? static_cast<double>(static_cast<long long>(kk + 0.5))
                 : -static_cast<double>(static_cast<long long>(-kk + 0.5));
    k = static_cast<long long>(kk);
    DoubleDouble r = a - times_ln2(kk);
    r = r * 0x1p-10;
    // Taylor series, highest term first.
    DoubleDouble sum{1, 0};
    for (int n = 12; n >= 1; --n) sum = sum * r / DoubleDouble{static_cast<double>(n), 0} + 1.0;
    for (int n = 0; n < 10; ++n) sum = sum * sum;
    return sum;
}

}  // namespace

double real_power(double y, double t) {
    if (!(y > 0) || !(y <= 0x1.fffffffffffffp1023) || !(t >= -1 && t <= 1))
        return std::numeric_limits<double>::quiet_NaN();
    if (t == 0 || y == 1) return 1;
    if (t == 1) return y;
    long long k = 0;
    DoubleDouble v = exp_dd(log_dd(y) * t, k);
    // (v.hi + v.lo) 2^k, with the sum in about [0.7, 1.5]: exact but for a subnormal result
    // (a subnormal y, t near 1), which is rounded twice.
    return scale_by_power_of_two(v.hi + v.lo, k);
}

double real_log(double y) {
    if (!(y > 0) || !(y <= 0x1.fffffffffffffp1023)) return std::numeric_limits<double>::quiet_NaN();
    DoubleDouble v = log_dd(y);
    return v.hi + v.lo;
}
