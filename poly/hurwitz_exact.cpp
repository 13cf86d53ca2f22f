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
// The primes are independent of each other: they are split over the kernel threads, each
// with a matrix of its own. Row i of H is zero left of column (i - 1) / 2 and right of
// (n - 1 + i) / 2, and the elimination keeps that shape (a pivot row reaches no further right
// than the rows below it), so each row update stops at its pivot row's last column: half the
// work of the whole square. A product modulo p by a fixed multiplier w goes by Shoup's
// method: with w' = floor(w 2^32 / p), x w - floor(x w' / 2^32) p lies in [0, 2p), in 32 bits
// for p below 2^31 and with no division, so the row update vectorizes.
//
// Garner's digits for Dk come from prod_{u<t} p_u modulo p_t and its inverse, the same for
// every k, formed once; the minors are then split over the threads too.
//
// The work grows as primes x n^3; beyond a budget nothing is computed and the caller is told.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/progress.h"
#include "linalg/kernel_threads.h"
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

// dst[c] = dst[c] - w src[c] mod p for c0 <= c < c1, everything in [0, p), p < 2^31;
// w_shoup = floor(w 2^32 / p).
void sub_multiple(u32* dst, const u32* src, u32 w, u32 w_shoup, u32 p, int c0, int c1) {
    for (int c = c0; c < c1; ++c) {
        const u32 x = src[c];
        const u32 q = static_cast<u32>((static_cast<u64>(w_shoup) * x) >> 32);
        u32 t = w * x - q * p;  // w x mod p, or that plus p
        t = t >= p ? t - p : t;
        const u32 v = dst[c] + (p - t);
        dst[c] = v >= p ? v - p : v;
    }
}

u32 shoup(u32 w, u32 p) { return static_cast<u32>((static_cast<u64>(w) << 32) / p); }

// The determinant modulo p of the leading k x k block of m (k x k or larger, row length w),
// with exchanges; m is changed.
u32 block_determinant(u32* m, int w, int k, u32 p) {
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
        const u32* pi = &m[static_cast<std::size_t>(i) * w];
        det = det * pi[i] % p;
        const u64 inv = power_mod(pi[i], p - 2, p);
        for (int j = i + 1; j < k; ++j) {
            u32* pj = &m[static_cast<std::size_t>(j) * w];
            if (pj[i] == 0) continue;
            const u32 f = static_cast<u32>(pj[i] * inv % p);
            sub_multiple(pj, pi, f, shoup(f, p), p, i + 1, k);
        }
    }
    return static_cast<u32>(det);
}

// The Hurwitz matrix of coeff (residues modulo p) into m, rows of length w, its top-left
// b x b block.
void fill_block(u32* m, int w, int b, int n, const u32* coeff) {
    for (int i = 0; i < b; ++i)
        for (int c = 0; c < b; ++c) {
            long idx = 2L * c + 1 - i;
            m[static_cast<std::size_t>(i) * w + c] = idx >= 0 && idx <= n ? coeff[idx] : 0;
        }
}

// D1 ... Dn modulo p into out, the matrix, the block and the coefficients in room
// (2 n^2 + n + 1: a worker thread allocates nothing).
void minors_modulo(const std::vector<double>& mant, const std::vector<int>& expo, int s,
                   const double* a, int n, u32 p, u32* room, u32* out) {
    u32* coeff = room + 2 * static_cast<std::size_t>(n) * n;
    for (int i = 0; i <= n; ++i) {
        coeff[i] = 0;
        if (a[i] == 0) continue;
        u64 v = static_cast<u64>(std::fabs(mant[i])) % p * power_mod(2, expo[i] - s, p) % p;
        coeff[i] = static_cast<u32>(a[i] < 0 ? (p - v) % p : v);
    }
    u32* m = room;
    fill_block(m, n, n, n, coeff);
    // One elimination while the pivots are non-zero modulo p; blocks beyond.
    u64 det = 1;
    int k = 0;
    for (; k < n; ++k) {
        const u32* pk = &m[static_cast<std::size_t>(k) * n];
        det = det * pk[k] % p;
        out[k] = static_cast<u32>(det);
        if (pk[k] == 0) break;
        const u64 inv = power_mod(pk[k], p - 2, p);
        // Row k's last column that may be non-zero, and the last row with a term in column k.
        const int last = std::min(n - 1, (n - 1 + k) / 2);
        const int rows = std::min(n - 1, 2 * k + 1);
        for (int row = k + 1; row <= rows; ++row) {
            u32* pr = &m[static_cast<std::size_t>(row) * n];
            if (pr[k] == 0) continue;
            const u32 f = static_cast<u32>(pr[k] * inv % p);
            sub_multiple(pr, pk, f, shoup(f, p), p, k + 1, last + 1);
        }
    }
    u32* work = room + static_cast<std::size_t>(n) * n;
    for (int b = k + 2; b <= n; ++b) {
        if (progress_cancelled()) return;
        fill_block(work, b, b, n, coeff);
        out[b - 1] = block_determinant(work, b, b, p);
    }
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

    std::vector<u32> primes;
    for (u32 c = 2147483647u; static_cast<int>(primes.size()) < r; c -= 2)
        if (is_prime(c)) primes.push_back(c);

    // residue[j n + k]: Dk+1 mod p_j. Each thread's room is made here, on the calling thread.
    std::vector<u32> residue(static_cast<std::size_t>(r) * n, 0);
    const std::size_t room_each = 2 * static_cast<std::size_t>(n) * n + n + 1;
    // Split, each prime is a part; a few rounds of them, so that a cancellation is seen.
    const bool split = parts_for(1.0 * r * n * n * n / 8, r) > 1;
    const int round = split ? std::min(r, 8 * kernel_threads()) : r;
    std::vector<u32> rooms(room_each * (split ? std::min(round, kernel_threads()) : 1));
    for (int j0 = 0; j0 < r; j0 += round) {
        progress_check();
        const int j1 = std::min(r, j0 + round);
        run_parts_with_slots(split ? j1 - j0 : 1, [&](int part, int slot) {
            const int first = split ? j0 + part : j0, end = split ? first + 1 : j1;
            for (int j = first; j < end && !progress_cancelled(); ++j)
                minors_modulo(mant, expo, s, a, n, primes[j],
                              rooms.data() + room_each * slot,
                              residue.data() + static_cast<std::size_t>(j) * n);
        });
    }
    progress_check();

    // Garner: Dk(A) = sum_t d_t P_t with P_t = prod_{u<t} p_u, then Dk(H) = 2^(s k) Dk(A).
    // below[t r + u] = P_u mod p_t for u <= t, and inverse[t] = P_t^-1 mod p_t.
    std::vector<u32> below(static_cast<std::size_t>(r) * r), inverse(r);
    for (int t = 0; t < r; ++t) {
        const u64 p = primes[t];
        u64 product = 1;
        for (int u = 0; u <= t; ++u) {
            below[static_cast<std::size_t>(t) * r + u] = static_cast<u32>(product);
            product = product * (primes[u] % p) % p;
        }
        inverse[t] = static_cast<u32>(power_mod(below[static_cast<std::size_t>(t) * r + t], p - 2, p));
    }
    const int minor_parts = parts_for(1.0 * r * r * n / 2, n);
    std::vector<long long> digits(static_cast<std::size_t>(std::min(minor_parts, kernel_threads())) * r);
    run_parts_with_slots(minor_parts, [&](int part, int slot) {
        long long* digit = digits.data() + static_cast<std::size_t>(slot) * r;
        const int k0 = static_cast<int>(1LL * n * part / minor_parts);
        const int k1 = static_cast<int>(1LL * n * (part + 1) / minor_parts);
        for (int k = k0; k < k1 && !progress_cancelled(); ++k) {
            const int q = primes_for[k];
            for (int t = 0; t < q; ++t) {
                const u32 p = primes[t];
                // x = (residue - sum_{u<t} d_u P_u) / P_t mod p; each |d_u| < p_u / 2 < p, and
                // the sum of products below 2^62 each is held whole.
                const u32* pu = below.data() + static_cast<std::size_t>(t) * r;
                unsigned __int128 acc = 0;
                for (int u = 0; u < t; ++u) {
                    const u64 du = static_cast<u64>(digit[u] < 0 ? digit[u] + p : digit[u]);
                    acc += du * pu[u];
                }
                const u64 sum = static_cast<u64>(acc % p);
                const u64 x = (residue[static_cast<std::size_t>(t) * n + k] + p - sum) % p * inverse[t] % p;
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
    });
    return true;
}
