// The leading minors of a Hurwitz matrix with bounds on their errors, to vouch for what the
// screen prints or to mend it.
//
// The elimination is the screen's own (pivots in order, the same exchange at a zero pivot),
// and beside every element v it carries E, a bound on |v - v*|, where v* is what exact
// arithmetic makes of the same row operations on the typed doubles (so the leading minors of
// v* are the exact ones). At pivot i, for row j with f = v[j][i] / v[i][i]:
//     Ef = (E[j][i] + |f| E[i][i]) / (|v[i][i]| - E[i][i]) + (rounding of the quotient),
//     E[j][k] <- E[j][k] + |f| E[i][k] + (|v[i][k]| + E[i][k]) Ef + (rounding of f v[i][k] and
//                of the difference),
// each sum bumped by 2^-50 for its own rounding. In double the roundings are taken exactly
// (Dekker's product, Knuth's sum), so an element that only ever sees exact operations keeps
// E = 0 and a minor that is exactly 0 is known to be. In double-double each is bounded by
// 2^-100 of the result's modulus. A pivot whose bound reaches its modulus ends what can be
// said; so does a value outside [2^-450, 2^450], where Dekker's product is no longer exact.
//
// A minor is the product of its block's pivots, taken as a mantissa and a power of two so
// that it neither overflows nor underflows: Dk = prod p_i (1 + e_i), |e_i| <= E_ii / |p_i|.
#include <cmath>
#include <vector>

#include "console/progress.h"
#include "platform/double_double.h"
#include "platform/power_of_two.h"
#include "poly/hurwitz.h"

namespace {

constexpr double kBump = 1 + 0x1p-50;
constexpr double kDdUnit = 0x1p-100;
constexpr double kLow = 0x1p-450, kHigh = 0x1p450;

bool in_range(double v) { return v == 0 || (std::fabs(v) >= kLow && std::fabs(v) <= kHigh); }

template <class T>
T from_double(double v) {
    return T{v};
}
double hi(double v) { return v; }
double hi(DoubleDouble v) { return v.hi; }
double modulus(double v) { return std::fabs(v); }
double modulus(DoubleDouble v) { return std::fabs(v.hi) + std::fabs(v.lo); }

// The quotient, the product and the difference with their rounding errors' moduli.
struct Exact {
    using T = double;
    static double quotient_error(double f, double a, double b) {
        DoubleDouble back = two_prod(f, b);
        return back.hi == a && back.lo == 0 ? 0 : 0x1p-52 * std::fabs(f);
    }
    static double update(double& v, double f, double a) {
        DoubleDouble p = two_prod(f, a);
        DoubleDouble s = two_sum(v, -p.hi);
        v = s.hi;
        return std::fabs(p.lo) + std::fabs(s.lo);
    }
};

struct Careful {
    using T = DoubleDouble;
    static double quotient_error(DoubleDouble f, DoubleDouble, DoubleDouble) {
        return kDdUnit * modulus(f);
    }
    static double update(DoubleDouble& v, DoubleDouble f, DoubleDouble a) {
        DoubleDouble p = f * a;
        v = v - p;
        return kDdUnit * (modulus(p) + modulus(v));
    }
};

// One elimination of the leading k x k block of h. pivot[i], error[i] for i < the result:
// the pivots that can be vouched for. With stop_at_exchange the elimination ends where the
// screen's single elimination would exchange rows (the minors beyond take their own blocks);
// *exchanged tells whether it did. A column with nothing to exchange for leaves the block's
// last "pivot" 0, with error 0 only when the column is exactly 0.
template <class A>
int eliminate(const Matrix& h, int k, bool stop_at_exchange, typename A::T* pivot,
              double* error, bool* exchanged) {
    using T = typename A::T;
    std::vector<T> v(static_cast<std::size_t>(k) * k);
    std::vector<double> e(static_cast<std::size_t>(k) * k, 0.0);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j)
            v[static_cast<std::size_t>(i) * k + j] = from_double<T>(h[i][j]);
    auto at = [k](int r, int c) { return static_cast<std::size_t>(r) * k + c; };
    *exchanged = false;
    for (int i = 0; i < k; ++i) {
        progress_check();
        if (i < k - 1 && hi(v[at(i, i)]) == 0.0) {
            if (stop_at_exchange) {
                *exchanged = true;
                return i;
            }
            int j = i + 1;
            while (j < k && hi(v[at(j, i)]) == 0.0) ++j;
            if (j == k) {
                // No row to exchange with: the block's determinant is 0.
                double column = 0;
                for (int r = i; r < k; ++r) column += e[at(r, i)];
                pivot[i] = from_double<T>(0.0);
                error[i] = column;
                return column == 0 ? k : i;
            }
            for (int c = i; c < k; ++c) {
                T t = v[at(i, c)];
                v[at(i, c)] = v[at(j, c)];
                v[at(j, c)] = -t;
                double te = e[at(i, c)];
                e[at(i, c)] = e[at(j, c)];
                e[at(j, c)] = te;
            }
        }
        const T p = v[at(i, i)];
        const double ep = e[at(i, i)], mp = modulus(p);
        pivot[i] = p;
        error[i] = ep;
        if (!(ep < mp) && !(ep == 0 && mp == 0)) return i;
        if (!in_range(hi(p))) return i;
        if (i == k - 1) break;
        if (mp == 0) return i + 1;  // an exact zero in the last place the screen reaches
        for (int c = i + 1; c < k; ++c)
            if (!in_range(hi(v[at(i, c)]))) return i + 1;
        const double room = (mp - ep) * (1 - 0x1p-50);
        for (int j = i + 1; j < k; ++j) {
            const T f = v[at(j, i)] / p;
            const double mf = modulus(f) * kBump;
            if (!in_range(hi(f))) return i + 1;
            double ef = ((e[at(j, i)] + mf * ep) / room) * kBump +
                        A::quotient_error(f, v[at(j, i)], p);
            ef *= kBump;
            if (!std::isfinite(ef)) return i + 1;
            for (int c = i + 1; c < k; ++c) {
                const T a = v[at(i, c)];
                const double ea = e[at(i, c)];
                double local = A::update(v[at(j, c)], f, a);
                e[at(j, c)] = (((e[at(j, c)] + mf * ea) + (modulus(a) + ea) * ef) + local) * kBump;
            }
        }
    }
    return k;
}

// prod p_i for i < count, with the relative bound prod (1 + e_i) - 1 and the product's own
// rounding; sign 0 for an exact 0.
template <class T>
MinorBound product(const T* pivot, const double* error, int count) {
    MinorBound m;
    DoubleDouble mant{1.0, 0.0};
    long exponent = 0;
    double relative = 0;  // prod (1 + e_i) - 1, and the rounding of the product
    for (int i = 0; i < count; ++i) {
        double mp = modulus(pivot[i]);
        if (mp == 0) {
            m.known = error[i] == 0;
            return m;
        }
        double e = error[i] / mp * kBump + 0x1p-100;
        relative = (relative + e * (1 + relative)) * kBump;
        mant = mant * pivot[i];
        int e2;
        double scaled = std::frexp(mant.hi, &e2);
        mant = {scaled, scale_by_power_of_two(mant.lo, -e2)};
        exponent += e2;
    }
    m.known = relative < 1;
    m.sign = mant.hi > 0 ? 1 : -1;
    double rounded = mant.hi + mant.lo;
    int scale = static_cast<int>(exponent < -1200 ? -1200 : exponent > 1200 ? 1200 : exponent);
    m.value = scale_by_power_of_two(rounded, scale);
    m.low = scale_by_power_of_two((mant.hi - rounded) + mant.lo, scale);
    m.error = scale_by_power_of_two(relative * std::fabs(rounded) * kBump, scale) + 0x1p-1070;
    m.beyond_range = exponent > 1024;
    return m;
}

template <class A>
std::vector<MinorBound> bounded_minors(const Matrix& h, int n) {
    using T = typename A::T;
    std::vector<MinorBound> out(n);
    std::vector<T> pivot(n);
    std::vector<double> error(n);
    bool exchanged;
    int reached = eliminate<A>(h, n, true, pivot.data(), error.data(), &exchanged);
    for (int k = 1; k <= reached; ++k) out[k - 1] = product(pivot.data(), error.data(), k);
    if (exchanged)
        for (int k = reached + 1; k <= n; ++k) {
            int got = eliminate<A>(h, k, false, pivot.data(), error.data(), &exchanged);
            if (got == k) out[k - 1] = product(pivot.data(), error.data(), k);
        }
    return out;
}

}  // namespace

std::vector<MinorBound> hurwitz_minor_bounds(const Matrix& h, int n, bool careful) {
    return careful ? bounded_minors<Careful>(h, n) : bounded_minors<Exact>(h, n);
}
