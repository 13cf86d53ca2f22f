#include "platform/portable_math.h"

#include <cstdint>
#include <limits>

#include "platform/double_double.h"
#include "platform/power_of_two.h"

namespace {

// x - k c for c held in three doubles; k an integer below 2^31, so k c1 and k c2 are exact
// as two_prods.
DoubleDouble reduce(double x, double k, const double c[3]) {
    DoubleDouble r = DoubleDouble{x, 0} - two_prod(k, c[0]);
    r = r - two_prod(k, c[1]);
    return r + DoubleDouble{-k * c[2], 0};
}

// The integer nearest v (halves away from zero), for |v| < 2^31.
std::int64_t nearest_integer(double v) { return static_cast<std::int64_t>(v < 0 ? v - 0.5 : v + 0.5); }

constexpr double kHalfPi[3] = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110};
constexpr double kLn2[3] = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56, 0x1.7b57a079a1934p-111};

// The Taylor series of sin r (odd) or cos r (even) for |r| <= pi/4, to terms below 2^-110.
DoubleDouble sin_or_cos(DoubleDouble r, bool odd) {
    DoubleDouble r2 = r * r;
    DoubleDouble term = odd ? r : DoubleDouble{1, 0};
    DoubleDouble sum = term;
    for (int n = odd ? 1 : 0; n < 32; n += 2) {
        term = term * r2 / -static_cast<double>((n + 1) * (n + 2));
        sum = sum + term;
    }
    return sum;
}

}  // namespace

double portable_cos(double x) {
    // Outside its domain (NaN and the infinities included) the answer is NaN.
    if (!(x > -0x1p30 && x < 0x1p30)) return std::numeric_limits<double>::quiet_NaN();
    std::int64_t k = nearest_integer(x * 0x1.45f306dc9c883p-1);  // x / (pi/2)
    DoubleDouble r = reduce(x, static_cast<double>(k), kHalfPi);
    switch (k & 3) {
        case 0: return sin_or_cos(r, false).hi;
        case 1: return -sin_or_cos(r, true).hi;
        case 2: return -sin_or_cos(r, false).hi;
        default: return sin_or_cos(r, true).hi;
    }
}

double portable_exp(double x) {
    if (x != x) return x;
    if (x > 709.8) return std::numeric_limits<double>::infinity();
    if (x < -745.2) return 0;
    std::int64_t k = nearest_integer(x * 0x1.71547652b82fep+0);  // x / ln 2
    DoubleDouble r = reduce(x, static_cast<double>(k), kLn2);
    DoubleDouble term{1, 0}, sum{1, 0};
    for (int n = 1; n <= 27; ++n) {
        term = term * r / static_cast<double>(n);
        sum = sum + term;
    }
    // sum 2^k: only a subnormal result rounds a second time.
    return scale_by_power_of_two(sum.hi + sum.lo, k);
}
