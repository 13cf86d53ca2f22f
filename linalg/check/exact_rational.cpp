// Multimodular elimination of [A | B] as typed (linalg/check/exact_rational.h).
#include "linalg/check/exact_rational.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "linalg/check/modular.h"
#include "linalg/kernel_threads.h"

namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

// Work beyond this (multiplications modulo a prime, all primes together) is left to the
// double checks: entries of hundreds of digits, or exponents hundreds apart. About 80 ms
// on one core; at order 64 with three-digit entries the work is a tenth of it.
constexpr double kMaxWork = 2.5e7;
constexpr int kMaxPrimes = kMostPrimes;
// Each prime is above 2^61.99: counted as 61 bits, with room to spare.
constexpr double kPrimeBits = 61;

// An entry of A' or B': |value| as a machine word where it fits, otherwise as a big integer.
struct Entry {
    bool negative = false;
    bool big = false;
    u64 small = 0;
    BigInt value;
    u64 mod(u64 p) const {
        if (!big) return small % p;
        return static_cast<u64>(value % p);
    }
};

// The typed number as m 2^e2 5^e5 (m = 0 for 0).
struct Split {
    BigInt m;
    long e2 = 0, e5 = 0;
    double log2_m = 0;  // of |m|, roughly, before m is made
};

bool split(const TypedDecimal& t, Split& s) {
    if (t.kind == TypedDecimal::not_finite || !std::isfinite(t.value)) return false;
    if (t.kind == TypedDecimal::binary) {
        if (t.value == 0) return true;
        const Dyadic d = dyadic(t.value);
        s.m = d.odd;
        s.e2 = d.exp;
        s.log2_m = std::log2(std::fabs(static_cast<double>(d.odd)));
        return true;
    }
    if (t.digits.empty()) return true;
    // Below a double's range: too far from the computed numbers to judge them by.
    if (t.value == 0) return false;
    s.e2 = s.e5 = t.exp10;
    s.log2_m = (static_cast<double>(t.digits.size()) - 1) * std::log2(10.0) +
               std::log2(t.digits[0] - '0' + 1.0);
    return true;
}

double log2_of(const BigInt& v) {
    if (v == 0) return -HUGE_VAL;
    const unsigned bits = boost::multiprecision::msb(v);
    if (bits < 60) return std::log2(std::fabs(v.convert_to<double>()));
    const BigInt top = v >> (bits - 52);
    return std::log2(top.convert_to<double>()) + (bits - 52);
}

// A' and B' (n x w, row-major, B' from column n on) and log2 of det A's factor from the
// scaling, or false where the sizes are beyond the budget. bound_bits: log2 of the bound on
// |d| and |Y| (the larger).
struct Integers {
    int n = 0, w = 0;
    std::vector<Entry> e;
    long scale2 = 0, scale5 = 0;  // det A = det A' 2^scale2 5^scale5
    double bound_bits = 0;
    bool zero_row = false;
};

bool make_integers(const std::vector<TypedDecimal>& a, int n, const std::vector<TypedDecimal>* b,
                   int m, Integers& out) {
    const int w = n + m;
    out.n = n;
    out.w = w;
    std::vector<Split> row(w);
    out.e.resize(static_cast<std::size_t>(n) * w);
    const double log2_5 = std::log2(5.0);
    for (int i = 0; i < n; ++i) {
        bool any = false, any_a = false;
        long min2 = 0, min5 = 0;
        for (int k = 0; k < w; ++k) {
            const TypedDecimal& t = k < n ? a[static_cast<std::size_t>(i) * n + k]
                                          : (*b)[static_cast<std::size_t>(i) * m + (k - n)];
            row[k] = Split{};
            if (!split(t, row[k])) return false;
            const bool nonzero = t.kind == TypedDecimal::binary ? t.value != 0 : !t.digits.empty();
            if (!nonzero) continue;
            if (k < n) any_a = true;
            min2 = any ? std::min(min2, row[k].e2) : row[k].e2;
            min5 = any ? std::min(min5, row[k].e5) : row[k].e5;
            any = true;
        }
        if (!any_a) out.zero_row = true;
        // The bits of the row's integers, from the exponents alone, before any is made.
        double widest_a = 0, widest_b = 0;
        for (int k = 0; k < w && any; ++k) {
            const TypedDecimal& t = k < n ? a[static_cast<std::size_t>(i) * n + k]
                                          : (*b)[static_cast<std::size_t>(i) * m + (k - n)];
            const bool nonzero = t.kind == TypedDecimal::binary ? t.value != 0 : !t.digits.empty();
            if (!nonzero) continue;
            const double bits = row[k].log2_m + static_cast<double>(row[k].e2 - min2) +
                                static_cast<double>(row[k].e5 - min5) * log2_5;
            (k < n ? widest_a : widest_b) = std::max(k < n ? widest_a : widest_b, bits);
        }
        const double rough = std::max(widest_a, widest_b) + 0.5 * std::log2(n + 1.0) + 1;
        out.bound_bits += rough;
        if (out.bound_bits > kMaxPrimes * kPrimeBits ||
            (out.bound_bits / kPrimeBits) * n * n * (n + 3.0 * m) / 3 > kMaxWork)
            return false;
        if (!any) continue;
        out.scale2 += min2;
        out.scale5 += min5;
        for (int k = 0; k < w; ++k) {
            const TypedDecimal& t = k < n ? a[static_cast<std::size_t>(i) * n + k]
                                          : (*b)[static_cast<std::size_t>(i) * m + (k - n)];
            Entry& en = out.e[static_cast<std::size_t>(i) * w + k];
            BigInt v;
            if (t.kind == TypedDecimal::binary) {
                if (t.value == 0) continue;
                v = row[k].m;
                en.negative = v < 0;
                if (en.negative) v = -v;
            } else {
                if (t.digits.empty()) continue;
                v = BigInt(t.digits);
                en.negative = t.negative;
            }
            v <<= static_cast<unsigned>(row[k].e2 - min2);
            if (row[k].e5 > min5) v *= boost::multiprecision::pow(BigInt(5), static_cast<unsigned>(row[k].e5 - min5));
            if (boost::multiprecision::msb(v) < 63) {
                en.small = v.convert_to<u64>();
            } else {
                en.big = true;
                en.value = std::move(v);
            }
        }
    }
    // The bound itself, from the integers: log2 of prod_i sqrt(|A'_i|^2 + max_j B'_ij^2).
    double bits = 0;
    for (int i = 0; i < n; ++i) {
        double top = -HUGE_VAL;
        std::vector<double> logs;
        double largest_b = -HUGE_VAL;
        for (int k = 0; k < w; ++k) {
            const Entry& en = out.e[static_cast<std::size_t>(i) * w + k];
            const double l = en.big ? log2_of(en.value)
                                    : (en.small ? std::log2(static_cast<double>(en.small)) : -HUGE_VAL);
            if (k < n) {
                logs.push_back(l);
                top = std::max(top, l);
            } else {
                largest_b = std::max(largest_b, l);
            }
        }
        logs.push_back(largest_b);
        top = std::max(top, largest_b);
        if (top == -HUGE_VAL) continue;
        double sum = 0;
        for (double l : logs)
            if (l > -HUGE_VAL) sum += std::exp2(2 * (l - top));
        bits += top + 0.5 * std::log2(sum) + 1e-9 * (top + 1);
    }
    out.bound_bits = std::max(bits, 0.0);
    return true;
}

// Modulo one prime: d mod p and, where it is not 0 and m > 0, Y = d X mod p (n x m).
// Plain residues out (not Montgomery form).
u64 eliminate_mod(const Integers& z, int m, u64 p, u64* y) {
    const Mont mo(p);
    const int n = z.n, w = z.w;
    std::vector<u64> c(static_cast<std::size_t>(n) * w);
    for (std::size_t t = 0; t < c.size(); ++t) {
        const Entry& en = z.e[t];
        const u64 v = mo.to(en.mod(p));
        c[t] = en.negative && v ? p - v : v;
    }
    u64 det = mo.to(1);
    bool negate = false;
    for (int i = 0; i < n; ++i) {
        int r = i;
        while (r < n && c[static_cast<std::size_t>(r) * w + i] == 0) ++r;
        if (r == n) return 0;
        u64* pi = &c[static_cast<std::size_t>(i) * w];
        if (r != i) {
            std::swap_ranges(pi + i, pi + w, &c[static_cast<std::size_t>(r) * w + i]);
            negate = !negate;
        }
        det = mo.mul(det, pi[i]);
        const u64 inv = mo.inverse(pi[i]);
        for (int j = i + 1; j < n; ++j) {
            u64* pj = &c[static_cast<std::size_t>(j) * w];
            if (pj[i] == 0) continue;
            const u64 f = mo.mul(pj[i], inv);
            for (int k = i + 1; k < w; ++k) pj[k] = mo.sub(pj[k], mo.mul(f, pi[k]));
        }
        // Row i divided by its pivot, for the back substitution.
        for (int k = i + 1; k < w; ++k) pi[k] = mo.mul(pi[k], inv);
    }
    if (negate) det = det ? p - det : 0;
    if (m > 0) {
        // U X = B with U unit upper triangular now: from the last row up.
        for (int i = n - 1; i >= 0; --i) {
            u64* pi = &c[static_cast<std::size_t>(i) * w];
            for (int k = i + 1; k < n; ++k) {
                const u64 f = pi[k];
                if (f == 0) continue;
                const u64* pk = &c[static_cast<std::size_t>(k) * w];
                for (int j = n; j < w; ++j) pi[j] = mo.sub(pi[j], mo.mul(f, pk[j]));
            }
            for (int j = 0; j < m; ++j) y[static_cast<std::size_t>(i) * m + j] = mo.from(mo.mul(det, pi[n + j]));
        }
    }
    return mo.from(det);
}

// Garner's mixed radix: the integer v with |v| < prod/2 whose residues modulo ps are rs.
struct Garner {
    std::vector<u64> ps;
    std::vector<Mont> mont;
    std::vector<u64> inv;  // inv[j * k + i] = p_i^-1 mod p_j, Montgomery form, i < j
    BigInt product, half;
    explicit Garner(std::vector<u64> primes_used) : ps(std::move(primes_used)) {
        const std::size_t k = ps.size();
        inv.resize(k * k);
        product = 1;
        for (std::size_t j = 0; j < k; ++j) {
            mont.emplace_back(ps[j]);
            for (std::size_t i = 0; i < j; ++i) inv[j * k + i] = mont[j].inverse(mont[j].to(ps[i]));
            product *= ps[j];
        }
        half = product >> 1;
    }
    BigInt value(const u64* rs, std::size_t stride) const {
        const std::size_t k = ps.size();
        u64 digits[kMaxPrimes];
        bool all_zero = true;
        for (std::size_t j = 0; j < k; ++j) {
            const Mont& mo = mont[j];
            u64 t = rs[j * stride];
            for (std::size_t i = 0; i < j; ++i) {
                u64 v = digits[i];
                while (v >= mo.p) v -= mo.p;  // the primes are within a factor 2 of each other
                t = mo.mul(mo.sub(t, v), inv[j * k + i]);  // plain times Montgomery: plain
            }
            digits[j] = t;
            all_zero &= t == 0;
        }
        BigInt x = 0;
        if (all_zero) return x;
        for (std::size_t j = k; j-- > 0;) {
            x *= ps[j];
            x += digits[j];
        }
        if (x > half) x -= product;
        return x;
    }
};

std::optional<ExactSolution> solve(const std::vector<TypedDecimal>& a, int n,
                                   const std::vector<TypedDecimal>* b, int m, Integers& z) {
    if (n < 1 || !make_integers(a, n, b, m, z)) return std::nullopt;
    ExactSolution out;
    if (z.zero_row) {
        out.singular = true;
        return out;
    }
    // Residues of d (all primes) and of Y (the primes that do not divide d).
    const int needed = static_cast<int>((z.bound_bits + 2) / kPrimeBits) + 1;
    const std::size_t cells = static_cast<std::size_t>(n) * m;
    std::vector<u64> dets, ys;
    std::vector<u64> good_primes, good_dets;
    int tried = 0;
    while (static_cast<int>(good_primes.size()) < needed && tried < kMaxPrimes) {
        // Those still missing at once, in parallel; a prime dividing d costs another round.
        const int count = std::min(kMaxPrimes - tried, needed - static_cast<int>(good_primes.size()));
        const u64* ps = largest_primes(tried + count);
        std::vector<u64> d(count), y(cells * count);
        // y.data(): with no right-hand side (m = 0) y is empty and has no element to refer to.
        run_parts(count, [&](int t) { d[t] = eliminate_mod(z, m, ps[tried + t], y.data() + cells * t); });
        for (int t = 0; t < count; ++t) {
            dets.push_back(d[t]);
            if (d[t] == 0) continue;
            good_primes.push_back(ps[tried + t]);
            good_dets.push_back(d[t]);
            ys.insert(ys.end(), y.begin() + cells * t, y.begin() + cells * (t + 1));
        }
        tried += count;
        if (good_primes.empty() && tried >= needed) {
            // d is 0 modulo primes whose product exceeds 2H: d = 0.
            out.singular = true;
            return out;
        }
    }
    if (static_cast<int>(good_primes.size()) < needed) return std::nullopt;
    good_primes.resize(needed);
    const Garner g(good_primes);
    // ys is laid out prime by prime: residue t of cell c at ys[t * cells + c].
    out.den = g.value(good_dets.data(), 1);
    out.num.resize(cells);
    for (std::size_t c = 0; c < cells; ++c) out.num[c] = g.value(&ys[c], cells);
    return out;  // den is d itself, of either sign
}

}  // namespace

std::optional<ExactRational> exact_determinant(const std::vector<TypedDecimal>& a, int n) {
    Integers z;
    std::optional<ExactSolution> s = solve(a, n, nullptr, 0, z);
    if (!s) return std::nullopt;
    ExactRational r;
    if (s->singular) return r;
    // det A = d 2^scale2 5^scale5.
    r.num = std::move(s->den);
    BigInt& up2 = z.scale2 >= 0 ? r.num : r.den;
    up2 <<= static_cast<unsigned>(std::labs(z.scale2));
    BigInt& up5 = z.scale5 >= 0 ? r.num : r.den;
    up5 *= boost::multiprecision::pow(BigInt(5), static_cast<unsigned>(std::labs(z.scale5)));
    return r;
}

std::optional<ExactSolution> exact_solution(const std::vector<TypedDecimal>& a, int n,
                                            const std::vector<TypedDecimal>& b, int m) {
    Integers z;
    std::optional<ExactSolution> s = solve(a, n, &b, m, z);
    if (s && !s->singular && s->den < 0) {
        s->den = -s->den;
        for (BigInt& v : s->num) v = -v;
    }
    return s;
}

std::vector<TypedDecimal> typed_identity(int n) {
    std::vector<TypedDecimal> id(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        id[static_cast<std::size_t>(i) * n + i].digits.assign(1, '1');
        id[static_cast<std::size_t>(i) * n + i].value = 1;
    }
    return id;
}

ExactRational exact_of(double x) {
    ExactRational r;
    if (x == 0) return r;
    const Dyadic d = dyadic(x);
    const int e = d.exp;
    r.num = d.odd;
    if (e >= 0)
        r.num <<= e;
    else
        r.den <<= -e;
    return r;
}
