// |re + im i| in double-double: s = re^2 + im^2 from exact products, then one Newton step
// on the square root, r = r0 + (s - r0^2) / (2 r0) with r0 = sqrt(s.hi), which leaves an
// error near 2^-100 relative before the one rounding. The larger part is scaled near 1 by a
// power of two first, so the products neither overflow nor underflow.
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#include "platform/double_double.h"
#include "platform/portable_math.h"
#include "platform/power_of_two.h"

double modulus(double re, double im) {
    double a = std::fabs(re), b = std::fabs(im);
    if (a == INFINITY || b == INFINITY) return INFINITY;
    if (a != a || b != b) return a + b;
    if (a < b) std::swap(a, b);
    if (a == 0) return 0;
    // a = m 2^e: divide both by 2^e (exact for a; b may lose bits far below a's last one).
    long long e = static_cast<long long>(std::bit_cast<std::uint64_t>(a) >> 52) - 1023;
    if (e == -1023) e = -1022 - 52;  // a subnormal: a coarse scale suffices
    a = scale_by_power_of_two(a, -e);
    b = scale_by_power_of_two(b, -e);
    DoubleDouble s = two_prod(a, a) + two_prod(b, b);
    double r0 = std::sqrt(s.hi);
    DoubleDouble r = fast_two_sum(r0, (s - two_prod(r0, r0)).hi / (2 * r0));
    return scale_by_power_of_two(r.hi + r.lo, e);
}
