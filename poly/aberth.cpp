// All roots of a polynomial at once: the Aberth-Ehrlich iteration.
//
// Each approximation z_i moves by w_i = N_i / (1 - N_i S_i), N_i = p(z_i) / p'(z_i) and
// S_i = sum over j != i of 1 / (z_i - z_j): Newton's step on p / prod (x - z_j), which
// keeps the approximations apart, so no root is divided out and none is found twice. The
// z_i are updated in place, one after the other. The start points lie on circles whose radii
// come from the upper convex hull of (k, log |a_k|) (a_k the coefficient of x^k): a hull edge
// from k to l holds l - k roots of modulus near (|a_k| / |a_l|)^(1 / (l - k)). Roots at
// exactly 0 (zero constant terms) are taken out first.
//
// N_i comes from Horner's scheme in z, or for |z| > 1 in y = 1/z on the reversed
// coefficients, p / p' = z q / (n q - y q'), which does not overflow. An approximation stops
// moving when |p(z)| falls to the rounding level of its evaluation (computed alongside),
// or its step to the last bits of z. Complex arithmetic is written out, so the bits do not
// depend on a library's complex division.
//
// One sweep costs O(m^2), so a sweep of a high degree is long: the progress is reported at
// every approximation and Ctrl-C is looked at within its sums too. Sweep k is counted as the
// share 2^-(k+1) of the iteration (a sweep moves no more approximations than the one before;
// most iterations end after a few), each approximation 1/m of its sweep; the start points
// (a logarithm per coefficient, a point on a circle per root) take the first twentieth, the
// polish of the roots found the second half.
#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <vector>

#include "console/progress.h"
#include "platform/portable_math.h"
#include "poly/newton_polygon.h"
#include "poly/root_polish.h"

namespace {

using C = std::complex<double>;

// Terms of a sum between two looks at Ctrl-C: a few hundred microseconds.
constexpr int kTermsPerCheck = 1 << 16;
// Start points between two progress updates: a few milliseconds.
constexpr int kPointsPerUpdate = 1 << 12;

C mul(C x, C y) {
    return {x.real() * y.real() - x.imag() * y.imag(), x.real() * y.imag() + x.imag() * y.real()};
}

// Smith's division.
C div(C x, C y) {
    double a = x.real(), b = x.imag(), c = y.real(), d = y.imag();
    if (std::fabs(c) >= std::fabs(d)) {
        if (c == 0) return {a / c, b / c};
        double r = d / c, t = c + d * r;
        return {(a + b * r) / t, (b - a * r) / t};
    }
    double r = c / d, t = c * r + d;
    return {(a * r + b) / t, (b * r - a) / t};
}

double size(C z) { return std::fabs(z.real()) + std::fabs(z.imag()); }

// cos and sin of 2 pi t for t in [0, 1): Taylor series on the angle brought into
// [-pi/4, pi/4] by eighths of a turn.
C unit_circle(double t) {
    const double pi = 3.141592653589793;
    int eighths = static_cast<int>(t * 8 + 0.5);
    int octant = eighths % 8;
    double angle = (t - eighths / 8.0) * 2 * pi;
    double c = 0, s = 0, term = 1;
    for (int k = 0; k < 24; k += 2) {  // term = angle^k / k!
        c += (k / 2 % 2 ? -term : term);
        double odd = term * angle / (k + 1);
        s += (k / 2 % 2 ? -odd : odd);
        term = odd * angle / (k + 2);
    }
    const double h = 0.7071067811865476;
    switch (octant) {
        case 0: return {c, s};
        case 1: return {h * (c - s), h * (c + s)};
        case 2: return {-s, c};
        case 3: return {-h * (c + s), h * (c - s)};
        case 4: return {-c, -s};
        case 5: return {h * (s - c), -h * (c + s)};
        case 6: return {s, -c};
        default: return {h * (c + s), h * (s - c)};
    }
}

struct Ratio {
    C newton;         // p / p'
    bool converged;   // |p| at the rounding level of its evaluation
};

// a: degree n, highest power first.
Ratio newton_ratio(const double* a, int n, C z) {
    const double eps = 0x1p-52;
    if (size(z) <= 1) {
        C p = a[0], d = 0;
        double bound = std::fabs(a[0]), r = modulus(z.real(), z.imag());
        for (int k = 1; k <= n; ++k) {
            if (k % kTermsPerCheck == 0) progress_check();
            d = mul(d, z) + p;
            p = mul(p, z) + a[k];
            bound = bound * r + std::fabs(a[k]);
        }
        return {div(p, d), size(p) <= 8 * eps * n * bound};
    }
    C y = div(1.0, z);
    C q = a[n], dq = 0;
    double bound = std::fabs(a[n]), r = modulus(y.real(), y.imag());
    for (int k = n - 1; k >= 0; --k) {
        if (k % kTermsPerCheck == 0) progress_check();
        dq = mul(dq, y) + q;
        q = mul(q, y) + a[k];
        bound = bound * r + std::fabs(a[k]);
    }
    C denominator = mul(C(n, 0), q) - mul(y, dq);
    return {div(mul(z, q), denominator), size(q) <= 8 * eps * n * bound};
}

std::vector<C> start_points(const double* a, int n) {
    // Upper convex hull of (k, log |a_k|), a_k = a[n - k], over the non-zero coefficients.
    std::vector<double> logs(n + 1);
    for (int k = 0; k <= n; ++k) {
        if (k % kPointsPerUpdate == 0) progress_update(k, 2.0 * n);
        double c = std::fabs(a[n - k]);
        logs[k] = c > 0 ? real_log(c) : -INFINITY;
    }
    const std::vector<int> hull = upper_hull(logs);
    std::vector<C> z;
    z.reserve(n);
    for (std::size_t h = 0; h + 1 < hull.size(); ++h) {
        int k = hull[h], l = hull[h + 1], m = l - k;
        double radius = real_power(std::fabs(a[n - k]) / std::fabs(a[n - l]), 1.0 / m);
        // A ratio beyond the range of doubles can still give a radius within it.
        if (!(radius > 0) || !std::isfinite(radius))
            radius = portable_exp((logs[k] - logs[l]) / m);
        if (!(radius > 0) || !std::isfinite(radius)) radius = 1;
        for (int j = 0; j < m; ++j) {
            if (z.size() % kPointsPerUpdate == 0) progress_update(n + z.size(), 2.0 * n);
            // Offset from the real axis, and turned from circle to circle.
            double t = (j + 0.25) / m + 0.13 * static_cast<double>(h);
            t -= std::floor(t);
            z.push_back(radius * unit_circle(t));
        }
    }
    return z;
}

}  // namespace

std::vector<C> simultaneous_roots(const double* a, int n, std::vector<double>* steps) {
    if (n < 1) return {};
    for (int k = 0; k <= n; ++k)
        if (!std::isfinite(a[k])) return {};
    if (a[0] == 0) return {};
    // Zero roots first.
    int zeros = 0;
    while (zeros < n && a[n - zeros] == 0) ++zeros;
    const int m = n - zeros;
    std::optional<ProgressStage> stage(std::in_place, 0.0, 0.05);  // then the sweeps
    std::vector<C> z = m > 0 ? start_points(a, m) : std::vector<C>{};
    std::vector<bool> done(m, false);
    const int max_sweeps = 100 + 2 * m;
    stage.emplace(0.05, 0.5);  // then the polish
    double share = 0.5;  // of the iteration, this sweep's
    for (int sweep = 0; sweep < max_sweeps; ++sweep, share /= 2) {
        progress_check();  // Ctrl-C, between sweeps
        int moving = 0;
        for (int i = 0; i < m; ++i) {
            progress_update(1 - 2 * share + share * i / m, 1);
            if (done[i]) continue;
            Ratio r = newton_ratio(a, m, z[i]);
            if (r.converged) {
                done[i] = true;
                continue;
            }
            // The sum in order of j, in pieces with a look at Ctrl-C between them.
            C s = 0;
            for (int j0 = 0; j0 < m; j0 += kTermsPerCheck) {
                if (j0 > 0) progress_check();
                const int j1 = std::min(m, j0 + kTermsPerCheck);
                for (int j = j0; j < j1; ++j)
                    if (j != i) s = s + div(1.0, z[i] - z[j]);
            }
            C w = div(r.newton, C(1, 0) - mul(r.newton, s));
            if (!std::isfinite(w.real()) || !std::isfinite(w.imag())) {
                done[i] = true;
                continue;
            }
            z[i] = z[i] - w;
            if (size(w) <= 0x1p-52 * size(z[i])) done[i] = true;
            ++moving;
        }
        if (moving == 0) break;
    }
    stage.emplace(0.5, 1.0);
    if (steps) steps->assign(z.size(), 0.0);
    for (std::size_t i = 0; i < z.size(); ++i) {
        progress_update(static_cast<double>(i), static_cast<double>(z.size()));
        z[i] = polish_complex_root(a, n, z[i], steps ? &(*steps)[i] : nullptr);
    }
    for (int k = 0; k < zeros; ++k) {
        z.push_back(0);
        if (steps) steps->push_back(newton_step_size(a, n, 0));
    }
    return z;
}
