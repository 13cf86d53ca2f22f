// The multimodular checks' primes and dyadic doubles (linalg/check/modular.h).
#include "linalg/check/modular.h"

#include <cmath>
#include <initializer_list>

namespace {

using u64 = std::uint64_t;

// Miller-Rabin with the bases that decide every 64-bit number, in Montgomery form (n odd,
// below 2^62).
bool is_prime(u64 n) {
    // Most candidates have a small factor: dividing is far cheaper than a strong test.
    for (u64 q = 3; q < 200; q += 2)
        if (n % q == 0) return n == q;
    const Mont mo(n);
    u64 d = n - 1;
    int s = 0;
    while (d % 2 == 0) {
        d /= 2;
        ++s;
    }
    const u64 one = mo.to(1), minus_one = mo.to(n - 1);
    for (u64 a : {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37}) {
        u64 x = one, base = mo.to(a);
        for (u64 e = d; e; e >>= 1) {
            if (e & 1) x = mo.mul(x, base);
            base = mo.mul(base, base);
        }
        if (x == one || x == minus_one) continue;
        bool composite = true;
        for (int r = 1; r < s && composite; ++r) {
            x = mo.mul(x, x);
            composite = x != minus_one;
        }
        if (composite) return false;
    }
    return true;
}

}  // namespace

// The largest `count` primes below 2^62, found once and kept (plain storage: nothing to run
// at the end of the process).
const u64* largest_primes(int count) {
    static u64 list[kMostPrimes];
    static int found = 0;
    u64 next = found == 0 ? (u64{1} << 62) - 1 : list[found - 1] - 2;
    while (found < count) {
        if (is_prime(next)) list[found++] = next;
        next -= 2;
    }
    return list;
}

Dyadic dyadic(double x) {
    Dyadic d;
    if (x == 0.0) return d;
    int e;
    const double m = std::frexp(x, &e);  // x = m 2^e, 0.5 <= |m| < 1
    d.odd = static_cast<std::int64_t>(std::ldexp(m, 53));
    d.exp = e - 53;
    while (d.odd % 2 == 0) {
        d.odd /= 2;
        ++d.exp;
    }
    return d;
}
