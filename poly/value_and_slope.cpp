// p(x) and p'(x) together, the same bits as poly_value and poly_derivative.
//
// Both sums run from the highest power down, each term the correctly rounded power times a
// coefficient (p'(x): times (i+1) c[n-1-i], a product that depends on the polynomial alone
// and is formed once). One run of powers serves both sums, and the two chains of additions,
// which do not wait on each other, are interleaved.
//
// The tail of a sum is left out where it cannot change it. For |x| >= 1 the correctly
// rounded powers do not grow as i falls, so after the term of x^i every later term is at
// most B = |x^i| * max |coefficient| over the powers below i (rounding is monotone, so the
// computed products are too). When B is below a quarter of the last place of the sum s, every
// later term t is below half the gap from s to either neighbour (the gap below a power of two
// is half the one above), so s + t is nearer to s than to any other double, strictly (no tie
// to break), and rounds to s. The sum is rounded after each addition, so the next term meets
// the same s: by induction the whole tail leaves s as it is, however many terms it has. Only
// a finite s of normal size is judged (a zero would take the sign of a zero term added to it),
// a maximum over coefficients that are not all finite is infinite, and an overflowed power
// makes B infinite or NaN, so no NaN or infinite term is ever left out. The powers are formed
// from the top down in runs, each run only once the sums need it.
#include <bit>
#include <cmath>
#include <cstdint>

#include "poly/integer_power.h"
#include "poly/polynomial.h"

namespace {

// Powers below x^i that the sums look at in one go, between two judgements of the tail.
constexpr int kBlock = 64;

// Whether s + t = s for every |t| <= bound.
bool absorbs(double s, double bound) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(s) & ~(std::uint64_t{1} << 63);
    std::uint64_t field = bits >> 52;
    if (field < 55 || field == 2047) return false;  // a quarter place below the normal range
    double quarter = std::bit_cast<double>((field - 54) << 52);
    return bound < quarter;
}

// A first guess of how many powers from the top the sums take before their tails are left
// out: about 64 bits' worth of the powers' fall, log2 |x| >= e + m - 1 for x = m 2^e.
int first_run(double x, int n) {
    int e;
    double m = 2 * std::frexp(std::fabs(x), &e);  // m in [1, 2), |x| = m 2^(e-1)
    double fall = (e - 1) + (m - 1);
    double guess = fall > 0 ? 16 + 64 / fall : n + 1.0;
    return guess < n + 1 ? static_cast<int>(guess) : n + 1;
}

}  // namespace

void prepare_polynomial(PreparedPolynomial& p, const double* c, int n) {
    p.n = n;
    p.value_factors.resize(n + 1);
    p.slope_factors.resize(n + 1);
    p.value_tail.resize(n + 1);
    p.slope_tail.resize(n + 1);
    p.powers.resize(n + 1);
    for (int i = 0; i <= n; ++i) p.value_factors[i] = c[n - i];
    for (int i = 0; i < n; ++i) p.slope_factors[i] = static_cast<double>(i + 1) * c[n - 1 - i];
    p.slope_factors[n] = 0;
    double value_max = 0, slope_max = 0;
    for (int i = 0; i <= n; ++i) {
        p.value_tail[i] = value_max;
        p.slope_tail[i] = slope_max;
        double a = std::fabs(p.value_factors[i]), t = std::fabs(p.slope_factors[i]);
        value_max = !(a <= value_max) ? (std::isfinite(a) ? a : INFINITY) : value_max;
        slope_max = !(t <= slope_max) ? (std::isfinite(t) ? t : INFINITY) : slope_max;
    }
}

ValueAndSlope value_and_slope(PreparedPolynomial& p, double x) {
    const int n = p.n;
    double* power = p.powers.data();
    const double* a = p.value_factors.data();
    const double* t = p.slope_factors.data();
    const bool falling = std::isfinite(x) && std::fabs(x) >= 1;
    int known = falling ? n + 1 - first_run(x, n) : 0;  // powers known from here up
    integer_power_run(x, known, n, power + known);

    double value = power[n] * a[n] + 0.0;
    double slope = 0.0;
    bool value_open = true, slope_open = true;
    int i = n - 1;  // the next term
    for (;;) {
        // The terms down to known, in blocks, with no call in between: the two sums stay in
        // registers.
        while (i >= known) {
            const int end = i - kBlock + 1 > known ? i - kBlock + 1 : known;
            if (value_open && slope_open) {
                for (int k = i; k >= end; --k) {
                    value = power[k] * a[k] + value;
                    slope = power[k] * t[k] + slope;
                }
            } else if (value_open) {
                for (int k = i; k >= end; --k) value = power[k] * a[k] + value;
            } else {
                for (int k = i; k >= end; --k) slope = power[k] * t[k] + slope;
            }
            i = end - 1;
            if (falling && end > 0) {
                double top = std::fabs(power[end]);
                value_open = value_open && !absorbs(value, top * p.value_tail[end]);
                slope_open = slope_open && !absorbs(slope, top * p.slope_tail[end]);
                if (!value_open && !slope_open) return {value, slope};
            }
        }
        if (i < 0) return {value, slope};
        int from = known - 2 * (n + 1 - known);
        if (from < 0) from = 0;
        integer_power_run(x, from, known - 1, power + from);
        known = from;
    }
}
