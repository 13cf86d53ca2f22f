// Newton's step and polish on the polynomial as typed, in double-double.
//
// Horner's scheme gives p and p' together: d <- d z + p, p <- p z + a[k]. To keep large
// roots of high degree from overflowing, both run with a common power of two 2^E kept
// apart: when they grow past 2^400 they are scaled down and E goes up, and each coefficient
// enters scaled by 2^-E (exact, or far below the sum's last place). The step p / p' does not
// depend on E; comparing |p| at two points compares E first.
#include <bit>
#include <cmath>
#include <cstdint>

#include "console/progress.h"
#include "platform/double_double.h"
#include "platform/portable_math.h"
#include "platform/power_of_two.h"
#include "poly/root_check.h"
#include "poly/root_polish.h"

namespace {

struct Complex {
    DoubleDouble re, im;
};

Complex operator*(Complex x, Complex y) {
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}
Complex operator+(Complex x, Complex y) { return {x.re + y.re, x.im + y.im}; }
Complex scaled(Complex x, double f) { return {x.re * f, x.im * f}; }

struct Evaluation {
    Complex p, d;    // p(z) 2^-E, p'(z) 2^-E
    long long e = 0;
};

constexpr long long kRescale = 400;

Evaluation evaluate(const double* a, int n, std::complex<double> z) {
    Evaluation v;
    Complex x{{z.real(), 0}, {z.imag(), 0}};
    v.p = {{a[0], 0}, {0, 0}};
    v.d = {{0, 0}, {0, 0}};
    const double limit = power_of_two(kRescale);
    for (int k = 1; k <= n; ++k) {
        // A high degree takes long for one evaluation: Ctrl-C is looked at within it.
        if (k % (1 << 16) == 0) progress_check();
        v.d = v.d * x + v.p;
        double coeff = v.e == 0 ? a[k] : (v.e > 1000 ? 0.0 : a[k] * power_of_two(-v.e));
        v.p = v.p * x + Complex{{coeff, 0}, {0, 0}};
        double size = std::fabs(v.p.re.hi) + std::fabs(v.p.im.hi) + std::fabs(v.d.re.hi) +
                      std::fabs(v.d.im.hi);
        if (size > limit) {
            v.p = scaled(v.p, power_of_two(-kRescale));
            v.d = scaled(v.d, power_of_two(-kRescale));
            v.e += kRescale;
        }
    }
    return v;
}

// |p| as m 2^e with m = |p 2^-E| in doubles.
struct Magnitude {
    double m;
    long long e;
};

Magnitude magnitude(const Evaluation& v) {
    return {modulus(v.p.re.hi + v.p.re.lo, v.p.im.hi + v.p.im.lo), v.e};
}

bool smaller(Magnitude x, Magnitude y) {
    if (!(x.m == x.m)) return false;
    if (!(y.m == y.m)) return true;
    if (x.e == y.e) return x.m < y.m;
    if (x.e < y.e) {
        long long gap = y.e - x.e;
        return gap > 1000 ? y.m > 0 || x.m < y.m : x.m * power_of_two(-gap) < y.m;
    }
    long long gap = x.e - y.e;
    return gap > 1000 ? x.m == 0 && y.m > 0 : x.m < y.m * power_of_two(-gap);
}

// p / p' in double-double.
Complex step(const Evaluation& v) {
    Complex p = v.p, d = v.d;
    // p / d = p conj(d) / |d|^2
    DoubleDouble norm = d.re * d.re + d.im * d.im;
    Complex num = p * Complex{d.re, -d.im};
    return {num.re / norm, num.im / norm};
}

// Double-double products stay exact below 2^996: points and coefficients up to 2^500 keep
// every product of the scheme there. Beyond, nothing is evaluated (and nothing polished).
bool in_range(const double* a, int n, std::complex<double> z) {
    const double limit = 0x1p500;
    if (!(std::fabs(z.real()) <= limit && std::fabs(z.imag()) <= limit)) return false;
    for (int k = 0; k <= n; ++k)
        if (!(std::fabs(a[k]) <= limit)) return false;
    return true;
}

}  // namespace

namespace {

// |p / p'| from an evaluation, as newton_step_size gives it.
double step_size(const Evaluation& v) {
    double pm = modulus(v.p.re.hi, v.p.im.hi);
    if (pm == 0) return 0;
    double dm = modulus(v.d.re.hi, v.d.im.hi);
    if (dm == 0) return pm == pm ? INFINITY : pm;
    Complex s = step(v);
    return modulus(s.re.hi + s.re.lo, s.im.hi + s.im.lo);
}

}  // namespace

double newton_step_size(const double* a, int n, std::complex<double> z) {
    if (n < 1) return 0;
    if (!in_range(a, n, z)) return INFINITY;
    return step_size(evaluate(a, n, z));
}

std::complex<double> polish_complex_root(const double* a, int n, std::complex<double> z,
                                         double* step_at_end) {
    if (n < 1 || !in_range(a, n, z)) {
        if (step_at_end) *step_at_end = newton_step_size(a, n, z);
        return z;
    }
    Evaluation v = evaluate(a, n, z);
    Magnitude best = magnitude(v);
    for (int k = 0; k < kPolishSteps && best.m != 0; ++k) {
        Complex s = step(v);
        Complex next = Complex{{z.real(), 0}, {z.imag(), 0}} + Complex{-s.re, -s.im};
        std::complex<double> w(next.re.hi + next.re.lo, next.im.hi + next.im.lo);
        if (!in_range(a, 0, w)) break;
        Evaluation vw = evaluate(a, n, w);
        Magnitude mw = magnitude(vw);
        if (!smaller(mw, best)) break;
        z = w;
        v = vw;
        best = mw;
    }
    // v is the evaluation at z: its step is the one newton_step_size would take again.
    if (step_at_end) *step_at_end = step_size(v);
    return z;
}

double polish_real_root(const double* a, int n, double x, double* step_at_end) {
    std::complex<double> z = polish_complex_root(a, n, {x, 0}, step_at_end);
    // The step was taken at z; a real root is checked at (z.real(), +0).
    if (step_at_end && std::bit_cast<std::uint64_t>(z.imag()) != 0)
        *step_at_end = newton_step_size(a, n, {z.real(), 0});
    return z.real();
}
