// Exact singularity of a matrix of doubles, by its determinant modulo primes.
//
// Every double is an odd integer times a power of two. Multiplying row i by 2^-e_i, e_i the
// smallest exponent in the row, makes every entry an integer and leaves the determinant zero
// or not zero as it was. That integer determinant D is bounded by Hadamard's product of the
// rows' lengths H; D mod p is found by elimination modulo p. If D mod p is 0 for primes whose
// product exceeds H, D is 0; if it is not 0 for one of them, D is not 0. The primes are the
// largest below 2^62 (linalg/check/modular.h).
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/progress.h"
#include "linalg/check/exact_singular.h"
#include "linalg/check/modular.h"

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// More primes than this mean a bound of over 12,000 bits: the answer is left undecided.
constexpr int kMaxPrimes = 200;

u64 mul_mod(u64 a, u64 b, u64 p) { return static_cast<u64>(static_cast<u128>(a) * b % p); }

u64 pow_mod(u64 a, u64 e, u64 p) {
    u64 r = 1;
    for (a %= p; e; e >>= 1) {
        if (e & 1) r = mul_mod(r, a, p);
        a = mul_mod(a, a, p);
    }
    return r;
}

// D mod p, with entries[i][k] = odd * 2^shift.
u64 determinant_mod(const std::vector<Dyadic>& e, const std::vector<int>& row_min, int n, u64 p) {
    std::vector<u64> m(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            const Dyadic& d = e[i * n + k];
            if (d.odd == 0) continue;
            u64 v = static_cast<u64>(d.odd < 0 ? -d.odd : d.odd) % p;
            v = mul_mod(v, pow_mod(2, static_cast<u64>(d.exp - row_min[i]), p), p);
            m[i * n + k] = d.odd < 0 ? (p - v) % p : v;
        }
    for (int i = 0; i < n; ++i) {
        progress_check();
        int r = i;
        while (r < n && m[r * n + i] == 0) ++r;
        if (r == n) return 0;
        if (r != i)
            for (int k = 0; k < n; ++k) std::swap(m[i * n + k], m[r * n + k]);
        const u64 inv = pow_mod(m[i * n + i], p - 2, p);
        for (int j = i + 1; j < n; ++j) {
            const u64 f = mul_mod(m[j * n + i], inv, p);
            if (f == 0) continue;
            for (int k = i; k < n; ++k)
                m[j * n + k] = (m[j * n + k] + p - mul_mod(f, m[i * n + k], p)) % p;
        }
    }
    return 1;  // not zero (its value is not needed)
}

}  // namespace

int exactly_singular(const Matrix& a, int n) {
    std::vector<Dyadic> e(static_cast<std::size_t>(n) * n);
    std::vector<int> row_min(n, 0);
    double bound_bits = 0;
    for (int i = 0; i < n; ++i) {
        bool any = false;
        for (int k = 0; k < n; ++k) {
            if (!std::isfinite(a[i][k])) return -1;
            e[i * n + k] = dyadic(a[i][k]);
            if (e[i * n + k].odd == 0) continue;
            row_min[i] = any ? std::min(row_min[i], e[i * n + k].exp) : e[i * n + k].exp;
            any = true;
        }
        if (!any) return 1;  // a zero row
        int widest = 0;
        for (int k = 0; k < n; ++k)
            if (e[i * n + k].odd != 0)
                widest = std::max(widest, 54 + e[i * n + k].exp - row_min[i]);
        bound_bits += widest + 0.5 * std::log2(static_cast<double>(n));
    }
    const int count = static_cast<int>(bound_bits / 61) + 1;
    if (count > kMaxPrimes) return -1;
    const u64* ps = largest_primes(count);
    for (int t = 0; t < count; ++t)
        if (determinant_mod(e, row_min, n, ps[t]) != 0) return 0;
    return 1;
}
