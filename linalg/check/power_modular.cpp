// Exact entries of M^k for an integer matrix M, by residues.
//
// For a prime q with n (q - 1)^2 + q < 2^53, the product of two matrices of residues in
// [0, q) has, in every order of its sums, only integers below 2^53 as partial sums: the
// product kernel forms it exactly, whatever its blocking. Row i of M^k mod q is row i of M
// mod q times M mod q, k - 1 times, each product reduced mod q (y - q floor(y / q), the
// quotient from a rounded y (1/q) and set right by one step either way, every term exact).
// Only the rows holding the entries asked are carried: R rows cost R n^2 (k - 1) per prime.
// The entries of M^k are at most s^(k-1) max|m| in magnitude, s the largest absolute row
// sum of M; with primes whose product exceeds twice that, each entry is its residues'
// symmetric reconstruction (Garner's mixed radix in 128-bit integers).
#include "linalg/check/power_modular.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "linalg/check/rounding_bounds.h"
#include "linalg/kernel_threads.h"
#include "linalg/product.h"

namespace {

bool is_prime(std::int64_t q) {
    if (q < 2) return false;
    for (std::int64_t d = 2; d * d <= q; ++d)
        if (q % d == 0) return false;
    return true;
}

// a^-1 mod q (a, q coprime).
std::int64_t inverse(std::int64_t a, std::int64_t q) {
    std::int64_t r0 = q, r1 = a % q, s0 = 0, s1 = 1;
    while (r1 != 0) {
        const std::int64_t t = r0 / r1;
        std::int64_t r = r0 - t * r1;
        r0 = r1;
        r1 = r;
        std::int64_t s = s0 - t * s1;
        s0 = s1;
        s1 = s;
    }
    return s0 < 0 ? s0 + q : s0;
}

// The largest q for order n: n (q - 1)^2 + q < 2^53, and q < 2^21.
std::int64_t largest_modulus(int n) {
    std::int64_t q = std::min<std::int64_t>(1 << 21, static_cast<std::int64_t>(std::sqrt(0x1p53 / n)));
    const __int128 limit = static_cast<__int128>(1) << 53;
    while (q > 2 && static_cast<__int128>(n) * (q - 1) * (q - 1) + q >= limit) --q;
    return q;
}

// Bits of the largest |entry| of m^k, rounded up, and two more (the sign, and room).
double power_bits(const Matrix& m, int n, int k) {
    double s = 0, big = 0;
    for (int i = 0; i < n; ++i) {
        double row = 0;
        for (int j = 0; j < n; ++j) {
            const double v = std::fabs(m[i][j]);
            row += v;
            big = std::max(big, v);
        }
        s = std::max(s, row);
    }
    if (big == 0) return 2;
    s *= 1 + (n + 2) * kUnit;
    return (k - 1) * std::log2(s) + std::log2(big) + 2 + 1e-9 * k;
}

// out[j] = in[j] mod q, in [0, q), for integers in[j]: y - q floor(y / q) with the quotient
// from a rounded y (1/q), set right by one step either way; every term exact below 2^52, and
// fmod (exact, slower) beyond.
void reduce_row(const double* in, double* out, int cols, double q, double inv) {
    for (int j = 0; j < cols; ++j) {
        const double y = in[j];
        double t;
        if (std::fabs(y) < 0x1p52) {
            t = y - q * std::floor(y * inv);
            t = t < 0 ? t + q : t;
            t = t >= q ? t - q : t;
        } else {
            t = std::fmod(y, q);
            t = t < 0 ? t + q : t;
        }
        out[j] = t;
    }
}

// x <- y mod q for rows 0 ... rows-1, cols each, on the kernel threads.
void reduce(const Matrix& y, Matrix& x, int rows, int cols, double q) {
    const double inv = 1 / q;
    const int parts = parts_for(4.0 * rows * cols, rows);
    run_parts(parts, [&](int p) {
        for (int i = part_start(rows, parts, p); i < part_start(rows, parts, p + 1); ++i)
            reduce_row(y[i], x[i], cols, q, inv);
    });
}

}  // namespace

double exact_power_work(double n, int k, double rows, int primes) {
    return rows * n * n * (k - 1) * primes;
}

bool exact_power_entries(const Matrix& m, int n, int k, const std::vector<Doubtful>& entries,
                         double work, std::vector<__int128>& values) {
    const double bits = power_bits(m, n, k);
    if (!(bits <= 100)) return false;
    std::vector<std::int64_t> primes;
    double have = 0;
    for (std::int64_t q = largest_modulus(n); have < bits && q > 1000; --q)
        if (is_prime(q)) {
            primes.push_back(q);
            have += std::log2(static_cast<double>(q));
        }
    if (have < bits) return false;
    const int count = static_cast<int>(primes.size());
    // The rows asked, each once, and where each entry's row lies among them.
    std::vector<int> slot(n, -1), rows;
    for (const Doubtful& e : entries)
        if (slot[e.i] < 0) {
            slot[e.i] = static_cast<int>(rows.size());
            rows.push_back(e.i);
        }
    const int r = static_cast<int>(rows.size());
    if (exact_power_work(n, k, r, count) > work) return false;
    std::vector<std::uint32_t> residues(entries.size() * count);
    {
        Matrix mq(n, n), x(r, n), y(r, n);
        for (int t = 0; t < count; ++t) {
            const double q = static_cast<double>(primes[t]);
            reduce(m, mq, n, n, q);
            for (int i = 0; i < r; ++i) std::copy(mq[rows[i]], mq[rows[i]] + n, x[i]);
            for (int step = 1; step < k; ++step) {
                multiply_into(x, r, n, mq, n, y);
                reduce(y, x, r, n, q);
            }
            for (std::size_t e = 0; e < entries.size(); ++e)
                residues[e * count + t] =
                    static_cast<std::uint32_t>(x[slot[entries[e].i]][entries[e].j]);
        }
    }
    // Garner: x = c_0 + c_1 R_1 + c_2 R_2 + ..., R_t = p_0 ... p_(t-1), each c_t below p_t,
    // found with residues alone: x mod p_t from the c_s and R_s mod p_t (products below
    // 2^42), then c_t = (r_t - that) R_t^-1 mod p_t. The 128-bit sum is formed last.
    std::vector<std::int64_t> radix_mod(static_cast<std::size_t>(count) * count), radix_inv(count);
    std::vector<unsigned __int128> radix(count);
    {
        unsigned __int128 before = 1;
        for (int t = 0; t < count; ++t) {
            radix[t] = before;
            for (int u = 0; u < count; ++u)
                radix_mod[static_cast<std::size_t>(u) * count + t] =
                    static_cast<std::int64_t>(before % static_cast<std::uint64_t>(primes[u]));
            before *= static_cast<std::uint64_t>(primes[t]);
        }
        for (int t = 0; t < count; ++t)
            radix_inv[t] = inverse(radix_mod[static_cast<std::size_t>(t) * count + t], primes[t]);
    }
    unsigned __int128 all = 1;
    for (std::int64_t q : primes) all *= static_cast<std::uint64_t>(q);
    values.resize(entries.size());
    const int e_count = static_cast<int>(entries.size());
    const int parts = parts_for(4.0 * e_count * count * count, e_count);
    run_parts(parts, [&](int p) {
        std::vector<std::int64_t> c(count);
        for (int e = part_start(e_count, parts, p); e < part_start(e_count, parts, p + 1); ++e) {
            unsigned __int128 x = 0;
            for (int t = 0; t < count; ++t) {
                const std::int64_t q = primes[t];
                const std::int64_t* rm = radix_mod.data() + static_cast<std::size_t>(t) * count;
                std::int64_t have = 0;
                for (int u = 0; u < t; ++u) have = (have + c[u] * rm[u]) % q;
                std::int64_t d =
                    (static_cast<std::int64_t>(residues[static_cast<std::size_t>(e) * count + t]) - have) % q;
                if (d < 0) d += q;
                c[t] = d * radix_inv[t] % q;
                x += static_cast<unsigned __int128>(c[t]) * radix[t];
            }
            values[e] = x > all / 2 ? -static_cast<__int128>(all - x) : static_cast<__int128>(x);
        }
    });
    return true;
}
