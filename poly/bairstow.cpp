// Bairstow's method: a quadratic factor x^2 + u x + v of a real polynomial a (degree n),
// found in real arithmetic, so complex pairs come out as well as real ones.
//
// Dividing by x^2 + u x + v gives b[k] = a[k] - u b[k-1] - v b[k-2] (k = 0 ... n); the
// quotient is b[0 ... n-2] and the remainder b[n-1] (x + u) + b[n]. With
// c[k] = b[k] - u c[k-1] - v c[k-2], Newton's step on (b[n-1], b[n]) = 0 solves
//     c[n-2] du + c[n-3] dv = b[n-1]
//     c[n-1] du + c[n-2] dv = b[n].
// A factor is accepted when both its roots z satisfy |a(z)| <= 1e-9 * sum |a[k]| |z|^(n-k),
// a residual at the level of the rounding in evaluating a. Convergence depends on the
// start, so several are tried: the classic one from the last three coefficients, then
// factors whose roots lie on circles around the geometric mean of the roots' moduli.
//
// The quotient is formed from the top (stable when the factor holds the smaller roots), from
// the bottom (stable for the larger ones) or from both, joined where they agree best; the
// one that multiplies back closest to a is kept.
//
// The n-th root, the cosines and the moduli are numkit's own, so the factor found is the
// same bits on every system.
#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

#include "console/progress.h"
#include "poly/polynomial_roots.h"
#include "platform/portable_math.h"

namespace {

constexpr int kStepsPerStart = 200;
constexpr double kAcceptedResidual = 1e-9;
// Terms of a sum between two looks at Ctrl-C, within one step of a high degree.
constexpr int kTermsPerCheck = 1 << 16;

struct Factor {
    double u;
    double v;
};

// The roots of x^2 + u x + v; false where the discriminant is not a number.
bool roots_of(Factor f, std::complex<double>& z1, std::complex<double>& z2) {
    double d = f.u * f.u - 4 * f.v;
    if (d != d) return false;
    std::complex<double> disc = d >= 0 ? std::complex<double>(std::sqrt(d), 0)
                                       : std::complex<double>(0, std::sqrt(-d));
    z1 = (-f.u - disc) / 2.0;
    z2 = (-f.u + disc) / 2.0;
    return true;
}

// |a(z)| relative to the size of its terms (value and scale from Horner's scheme); NaN
// counts as the worst.
double relative(std::complex<double> value, double scale, double worst) {
    double v = modulus(value.real(), value.imag());
    double r = scale > 0 ? v / scale : v;
    return !(r <= worst) ? r : worst;
}

// One pass over a for a step from f: the residual of both roots z of f, |a(z)| relative to
// the size of its terms (the worse of the two), and the rows b and c of the divisions by f.
// Each of the six recurrences has the operations it would have alone; none waits on
// another, so they run side by side.
double residual_and_rows(const double* a, int n, Factor f, std::vector<double>& b,
                         std::vector<double>& c) {
    const double u = f.u, v = f.v;
    double b1 = 0, b2 = 0, c1 = 0, c2 = 0;
    std::complex<double> z1, z2;
    if (!roots_of(f, z1, z2)) {
        for (int k = 0; k <= n; ++k) {
            if (k % kTermsPerCheck == kTermsPerCheck - 1) progress_check();
            b[k] = a[k] - u * b1 - v * b2;
            b2 = b1;
            b1 = b[k];
            if (k < n) {
                c[k] = b[k] - u * c1 - v * c2;
                c2 = c1;
                c1 = c[k];
            }
        }
        return INFINITY;
    }
    std::complex<double> value1 = 0, value2 = 0;
    double scale1 = 0, scale2 = 0;
    const double size1 = modulus(z1.real(), z1.imag()), size2 = modulus(z2.real(), z2.imag());
    for (int k = 0; k <= n; ++k) {
        if (k % kTermsPerCheck == kTermsPerCheck - 1) progress_check();
        value1 = value1 * z1 + a[k];
        scale1 = scale1 * size1 + std::fabs(a[k]);
        value2 = value2 * z2 + a[k];
        scale2 = scale2 * size2 + std::fabs(a[k]);
        b[k] = a[k] - u * b1 - v * b2;
        b2 = b1;
        b1 = b[k];
        if (k < n) {
            c[k] = b[k] - u * c1 - v * c2;
            c2 = c1;
            c1 = c[k];
        }
    }
    double worst = relative(value2, scale2, relative(value1, scale1, 0));
    return std::isnan(worst) ? INFINITY : worst;
}

// The bits of a factor: two factors with the same bits take the same steps (equal values
// need not, where a zero's sign differs).
std::pair<std::uint64_t, std::uint64_t> bits_of(double u, double v) {
    return {std::bit_cast<std::uint64_t>(u), std::bit_cast<std::uint64_t>(v)};
}

// Bairstow's iteration from f; f becomes the best factor seen, whose residual is returned.
//
// A step depends on (u, v) alone, and so do its residual and every reason to stop but the
// count of steps. So where (u, v) comes back with the same bits as at an earlier step, the
// steps since then repeat until the count runs out: each of their residuals has been
// compared with the best already (only a strictly smaller one replaces it), none was 0, and
// no other reason to stop came up. The best stays as it is to the last step, so the
// iteration stops there with the same result (the last bits often settle into such a cycle
// of a few steps).
double iterate(const double* a, int n, Factor& f, std::vector<double>& b,
               std::vector<double>& c) {
    double u = f.u, v = f.v;
    double best = INFINITY;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> met;
    met.reserve(kStepsPerStart + 1);
    for (int step = 0; step <= kStepsPerStart; ++step) {
        progress_check();  // Ctrl-C, at every step (each is O(n))
        const std::pair<std::uint64_t, std::uint64_t> now = bits_of(u, v);
        if (std::find(met.begin(), met.end(), now) != met.end()) break;
        met.push_back(now);
        // The rows for a step from (u, v) come with its residual; the last residual needs
        // none, and a residual of 0 takes no step.
        double residual = residual_and_rows(a, n, {u, v}, b, c);
        if (residual < best) {
            best = residual;
            f = {u, v};
        }
        if (residual == 0 || step == kStepsPerStart) break;
        double det = c[n - 2] * c[n - 2] - c[n - 3] * c[n - 1];
        if (det == 0 || !std::isfinite(det)) break;
        double du = (b[n - 1] * c[n - 2] - b[n] * c[n - 3]) / det;
        double dv = (b[n] * c[n - 2] - b[n - 1] * c[n - 1]) / det;
        u += du;
        v += dv;
        if (!std::isfinite(u) || !std::isfinite(v)) break;
        // Settled to the last bits: no later step can do better.
        if (std::fabs(du) <= 1e-16 * std::fabs(u) && std::fabs(dv) <= 1e-16 * std::fabs(v))
            break;
    }
    return best;
}

std::vector<Factor> starts(const double* a, int n) {
    std::vector<Factor> list;
    if (a[n - 2] != 0) list.push_back({a[n - 1] / a[n - 2], a[n] / a[n - 2]});
    double radius = 1;
    if (a[n] != 0) {
        double g = real_power(std::fabs(a[n] / a[0]), 1.0 / n);
        if (std::isfinite(g) && g > 0) radius = g;
    }
    const double scales[] = {1, 0.5, 2, 0.2, 5, 0.05, 20};
    // cos(a pi) for a = 1/3, 2/3, 1/2, 1/6, 5/6, 1/4, 3/4, each the cosine of the double
    // a * pi correctly rounded (so cos(pi / 2) is 6.1e-17, not 0).
    const double cosines[] = {0x1.0000000000001p-1,  -0x1.ffffffffffffcp-2, 0x1.1a62633145c07p-54,
                              0x1.bb67ae8584cabp-1,  -0x1.bb67ae8584cabp-1, 0x1.6a09e667f3bcdp-1,
                              -0x1.6a09e667f3bccp-1};
    for (double scale : scales)
        for (double cosine : cosines) {
            double r = radius * scale;
            list.push_back({-2 * r * cosine, r * r});
        }
    return list;
}

// How far (x^2 + u x + v) q is from a, relative to the size of a.
double misfit(const double* a, int n, Factor f, const std::vector<double>& q) {
    double off = 0, size = 0;
    for (int k = 0; k <= n; ++k) {
        double t = k <= n - 2 ? q[k] : 0;
        if (k >= 1 && k - 1 <= n - 2) t += f.u * q[k - 1];
        if (k >= 2) t += f.v * q[k - 2];
        off += std::fabs(a[k] - t);
        size += std::fabs(a[k]);
    }
    double r = size > 0 ? off / size : off;
    return std::isnan(r) ? INFINITY : r;
}

std::vector<double> quotient(const double* a, int n, Factor f) {
    const int m = n - 1;  // quotient coefficients
    std::vector<double> top(m), bottom(m);
    for (int k = 0; k < m; ++k)
        top[k] = a[k] - (k >= 1 ? f.u * top[k - 1] : 0) - (k >= 2 ? f.v * top[k - 2] : 0);
    if (f.v == 0) return top;
    // From the constant term up: a[k] = q[k] + u q[k-1] + v q[k-2].
    for (int k = n; k >= 2; --k) {
        double qk = k < m ? bottom[k] : 0;
        double qk1 = k - 1 < m ? bottom[k - 1] : 0;
        bottom[k - 2] = (a[k] - qk - f.u * qk1) / f.v;
    }
    int join = 0;
    double closest = INFINITY;
    for (int k = 0; k < m; ++k) {
        double gap = std::fabs(top[k] - bottom[k]) / (std::fabs(top[k]) + std::fabs(bottom[k]));
        if (gap < closest) {
            closest = gap;
            join = k;
        }
    }
    std::vector<double> both(top.begin(), top.begin() + join);
    both.insert(both.end(), bottom.begin() + join, bottom.end());

    std::vector<double>* best = &top;
    double fit = misfit(a, n, f, top);
    for (std::vector<double>* q : {&bottom, &both}) {
        double e = misfit(a, n, f, *q);
        if (e < fit) {
            fit = e;
            best = q;
        }
    }
    return *best;
}

}  // namespace

std::optional<QuadraticFactor> bairstow_factor(const double* a, int n) {
    std::vector<double> b(n + 1), c(n);
    const std::vector<Factor> list = starts(a, n);
    for (std::size_t i = 0; i < list.size(); ++i) {
        progress_update(static_cast<double>(i), static_cast<double>(list.size()));
        Factor f = list[i];
        if (iterate(a, n, f, b, c) > kAcceptedResidual) continue;
        return QuadraticFactor{f.u, f.v, quotient(a, n, f)};
    }
    return std::nullopt;
}
