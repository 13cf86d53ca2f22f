// The leading minors of a Hurwitz matrix exactly, by residues.
//
// Every typed coefficient is an integer times a power of two, so with s the lowest power
// among them, A = 2^-s H is a matrix of integers and Dk(H) = 2^(s k) Dk(A). Dk(A) is found
// modulo primes p_0, p_1, ... just below 2^31 (elimination in the field of p, an exchange at a
// pivot that is 0 there, each leading block eliminated on its own beyond it), as many as make
// prod p_j > 2 |Dk(A)| by Hadamard's bound prod_i |row i|. Garner's mixed radix with digits
// in (-p/2, p/2] then gives Dk(A) = d_0 + p_0 (d_1 + p_1 (d_2 + ...)) itself: its sign is that
// of the highest non-zero digit, and the sum evaluated from the top in double-double gives
// its value with a bound carried step by step.
//
// The work grows as primes x n^3; beyond a budget nothing is computed and the caller is told.
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/progress.h"
#include "platform/double_double.h"
#include "platform/power_of_two.h"
#include "poly/hurwitz.h"

namespace {

using u64 = std::uint64_t;
using u32 = std::uint32_t;

u64 power_mod(u64 b, u64 e, u64 p) {
    u64 r = 1;
    b %= p;
    for (; e; e >>= 1, b = b * b % p)
        if (e & 1) r = r * b % p;
    return r;
}

bool is_prime(u32 n) {
    if (n < 2 || n % 2 == 0) return n == 2;
    u64 d = n - 1;
    int s = 0;
    while (d % 2 == 0) d /= 2, ++s;
    for (u64 a : {2u, 7u, 61u}) {  // enough for every n below 2^32
        if (a % n == 0) continue;
        u64 x = power_mod(a, d, n);
        if (x == 1 || x == n - 1) continue;
        bool composite = true;
        for (int r = 1; r < s && composite; ++r) {
            x = x * x % n;
            if (x == n - 1) composite = false;
        }
        if (composite) return false;
    }
    return true;
}

// The determinant modulo p of the leading k x k block of m (k x k or larger, row length w),
// with exchanges; m is changed.
u64 block_determinant(std::vector<u64>& m, int w, int k, u64 p) {
    u64 det = 1;
    for (int i = 0; i < k; ++i) {
        int r = i;
        while (r < k && m[static_cast<std::size_t>(r) * w + i] == 0) ++r;
        if (r == k) return 0;
        if (r != i) {
            for (int c = i; c < k; ++c)
                std::swap(m[static_cast<std::size_t>(r) * w + c],
                          m[static_cast<std::size_t>(i) * w + c]);
            det = (p - det) % p;
        }
        const u64* pi = &m[static_cast<std::size_t>(i) * w];
        det = det * pi[i] % p;
        u64 inv = power_mod(pi[i], p - 2, p);
        for (int j = i + 1; j < k; ++j) {
            u64* pj = &m[static_cast<std::size_t>(j) * w];
            if (pj[i] == 0) continue;
            u64 f = pj[i] * inv % p;
            for (int c = i + 1; c < k; ++c) pj[c] = (pj[c] + (p - f) * pi[c]) % p;
        }
    }
    return det;
}

}  // namespace

bool hurwitz_minors_exact(const double* a, int n, std::vector<MinorBound>& out, double budget) {
    out.assign(n, MinorBound{});
    // a_i = m_i 2^e_i with m_i an integer of at most 53 bits; s the lowest e_i.
    std::vector<double> mant(n + 1);
    std::vector<int> expo(n + 1);
    int s = 0;
    bool any = false;
    for (int i = 0; i <= n; ++i) {
        if (!std::isfinite(a[i])) return false;
        if (a[i] == 0) continue;
        int e;
        mant[i] = scale_by_power_of_two(std::frexp(a[i], &e), 53);
        expo[i] = e - 53;
        if (!any || expo[i] < s) s = expo[i];
        any = true;
    }
    // log2 of each row's length in A, row i holding a[2j + 1 - i].
    std::vector<double> row_bits(n, 0.0);
    for (int i = 0; i < n; ++i) {
        double top = -1e300;
        for (int j = 0; j < n; ++j) {
            long idx = 2L * j + 1 - i;
            if (idx >= 0 && idx <= n && a[idx] != 0)
                top = std::fmax(top, std::log2(std::fabs(mant[idx])) + (expo[idx] - s));
        }
        row_bits[i] = top + 0.5 * std::log2(n) + 1e-9 * n;
    }
    // Primes needed for Dk: 31 bits less a margin each, against Hadamard's bound plus 2 bits.
    std::vector<int> primes_for(n);
    double bits = 2;
    for (int k = 0; k < n; ++k) {
        bits += std::fmax(row_bits[k], 0.0);
        primes_for[k] = static_cast<int>(std::ceil(bits / 30.9)) + 1;
    }
    const int r = primes_for[n - 1];
    if (1.0 * r * n * n * n / 3 + 1.0 * n * r * r > budget) return false;

    std::vector<u64> primes;
    for (u32 c = 2147483647u; static_cast<int>(primes.size()) < r; c -= 2)
        if (is_prime(c)) primes.push_back(c);

    // residue[j][k]: Dk+1 mod p_j.
    std::vector<std::vector<u64>> residue(r, std::vector<u64>(n, 0));
    std::vector<u64> m(static_cast<std::size_t>(n) * n), work;
    for (int j = 0; j < r; ++j) {
        progress_check();
        const u64 p = primes[j];
        std::vector<u64> coeff(n + 1, 0);
        for (int i = 0; i <= n; ++i) {
            if (a[i] == 0) continue;
            u64 v = static_cast<u64>(std::fabs(mant[i])) % p * power_mod(2, expo[i] - s, p) % p;
            coeff[i] = a[i] < 0 ? (p - v) % p : v;
        }
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < n; ++c) {
                long idx = 2L * c + 1 - i;
                m[static_cast<std::size_t>(i) * n + c] = idx >= 0 && idx <= n ? coeff[idx] : 0;
            }
        // One elimination while the pivots are non-zero modulo p; blocks beyond.
        u64 det = 1;
        int k = 0;
        for (; k < n; ++k) {
            const u64* pk = &m[static_cast<std::size_t>(k) * n];
            det = det * pk[k] % p;
            residue[j][k] = det;
            if (pk[k] == 0) break;
            u64 inv = power_mod(pk[k], p - 2, p);
            for (int row = k + 1; row < n; ++row) {
                u64* pr = &m[static_cast<std::size_t>(row) * n];
                if (pr[k] == 0) continue;
                u64 f = pr[k] * inv % p;
                for (int c = k + 1; c < n; ++c) pr[c] = (pr[c] + (p - f) * pk[c]) % p;
            }
        }
        for (int b = k + 2; b <= n; ++b) {
            progress_check();
            work.assign(static_cast<std::size_t>(b) * b, 0);
            for (int i = 0; i < b; ++i)
                for (int c = 0; c < b; ++c) {
                    long idx = 2L * c + 1 - i;
                    work[static_cast<std::size_t>(i) * b + c] =
                        idx >= 0 && idx <= n ? coeff[idx] : 0;
                }
            residue[j][b - 1] = block_determinant(work, b, b, p);
        }
    }

    // Garner: Dk(A) = sum_t d_t prod_{u<t} p_u, then Dk(H) = 2^(s k) Dk(A).
    std::vector<long long> digit(r);
    for (int k = 0; k < n; ++k) {
        progress_check();
        const int q = primes_for[k];
        for (int t = 0; t < q; ++t) {
            const u64 p = primes[t];
            // x = (residue - sum_{u<t} d_u P_u) / P_t mod p, with P_u = prod_{v<u} p_v.
            u64 x = residue[t][k], scale = 1;
            u64 acc = 0;
            for (int u = 0; u < t; ++u) {
                const long long sp = static_cast<long long>(p);
                u64 du = static_cast<u64>(digit[u] % sp + sp) % p;
                acc = (acc + du * scale) % p;
                scale = scale * (primes[u] % p) % p;
            }
            x = (x + p - acc) % p * power_mod(scale, p - 2, p) % p;
            digit[t] = static_cast<long long>(x) - (x > p / 2 ? static_cast<long long>(p) : 0);
        }
        int top = q - 1;
        while (top >= 0 && digit[top] == 0) --top;
        MinorBound& mb = out[k];
        mb.known = true;
        if (top < 0) continue;  // exactly 0
        mb.sign = digit[top] > 0 ? 1 : -1;
        // From the top: V = d_t + p_t V, a double-double mantissa and a power of two, with a
        // relative bound that grows by the cancellation each step shows.
        DoubleDouble v{static_cast<double>(digit[top]), 0};
        long e2 = 0;
        double relative = 0;
        for (int t = top - 1; t >= 0; --t) {
            DoubleDouble scaled = v * static_cast<double>(primes[t]);
            double before = std::fabs(scaled.hi);
            DoubleDouble sum =
                scaled + scale_by_power_of_two(static_cast<double>(digit[t]), -e2);
            relative = (relative * before / std::fabs(sum.hi) + 0x1p-100) * (1 + 0x1p-50);
            int shift;
            double f = std::frexp(sum.hi, &shift);
            v = {f, scale_by_power_of_two(sum.lo, -shift)};
            e2 += shift;
        }
        e2 += static_cast<long>(s) * (k + 1);
        double rounded = v.hi + v.lo;
        int scale = static_cast<int>(e2 < -1200 ? -1200 : e2 > 1200 ? 1200 : e2);
        mb.value = scale_by_power_of_two(rounded, scale);
        mb.low = scale_by_power_of_two((v.hi - rounded) + v.lo, scale);
        mb.error =
            scale_by_power_of_two(relative * std::fabs(rounded) * (1 + 0x1p-50), scale) + 0x1p-1070;
        int top_shift;
        std::frexp(rounded, &top_shift);
        mb.beyond_range = e2 + top_shift > 1024;
    }
    return true;
}
