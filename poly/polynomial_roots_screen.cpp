// Main menu item 2: the roots of a polynomial equation of any degree.
//
// Real roots come one at a time from Newton's iteration, each divided out of the polynomial;
// the last two come from the quadratic formula. Where Newton finds no real root (only
// complex ones remain, or the iteration stalls), Bairstow's method takes out a quadratic
// factor instead, so every polynomial gets all its roots and the screen always ends.
//
// The roots are not printed as they are found. Each is first polished by a few Newton steps
// on the polynomial as typed (deflation leaves the later roots right for the quotient, not
// for it); a polished value is printed only where its four decimals differ. When a root
// fails the check (its Newton step on the typed polynomial stays long), or the search gave
// up, the roots are found again all together without deflation, and a warning follows any
// that still fail.
#include <algorithm>
#include <climits>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"
#include "platform/portable_math.h"
#include "poly/root_check.h"
#include "poly/root_polish.h"

namespace {

// Coefficients, divisor, quotient and Bairstow's work arrays, the typed coefficients, the
// powers, the printed lines (3 doubles each), the polished roots and those found together
// (2 each), for one degree.
constexpr double kArraysPerDegree = 16;

int read_degree() {
    return read_size_that_fits(
        [](double n) { return n < INT_MAX ? kArraysPerDegree * (n + 1) : HUGE_VAL; });
}

// Zero leading coefficients lower the degree: 0x^3 + x^2 - 3x + 2 is a quadratic.
void drop_leading_zeros() {
    std::size_t zeros = 0;
    while (static_cast<int>(zeros) < poly_degree && poly_coeffs[zeros] == 0.0) ++zeros;
    poly_coeffs.erase(poly_coeffs.begin(), poly_coeffs.begin() + zeros);
    poly_degree -= static_cast<int>(zeros);
}

// The root r is divided out.
void take_out_root(double r) {
    std::vector<double> divisor(poly_degree + 1, 0.0);
    divisor[0] = 1;
    divisor[1] = -r;
    poly_coeffs = deflate_linear(poly_coeffs.data(), divisor.data(), poly_degree);
    --poly_degree;
}

}  // namespace

std::vector<RootLine> roots_one_at_a_time(bool plain) {
    std::vector<RootLine> lines;
    // How far: the work left goes with the square of the degree left.
    const double work = 1.0 * poly_degree * poly_degree;
    while (poly_degree >= 1) {
        progress_update(work - 1.0 * poly_degree * poly_degree, work);
        const double* c = poly_coeffs.data();
        if (poly_degree == 2) {
            lines.push_back(quadratic_roots(c[0], c[1], c[2]));
            break;
        }
        if (std::optional<double> r = newton_root((c[0] + c[1]) / 2, !plain)) {
            lines.push_back({RootLine::kReal, *r});
            take_out_root(*r);
            continue;
        }
        std::optional<QuadraticFactor> f = bairstow_factor(c, poly_degree);
        if (!f) {
            lines.push_back({RootLine::kGaveUp, static_cast<double>(poly_degree)});
            break;
        }
        lines.push_back(quadratic_roots(1, f->p, f->q));
        poly_coeffs = std::move(f->quotient);
        poly_degree -= 2;
    }
    return lines;
}

namespace {

bool same_text(double x, double y) {
    std::string a, b;
    append_fixed(a, x, 4);
    append_fixed(b, y, 4);
    return std::strtod(a.c_str(), nullptr) == std::strtod(b.c_str(), nullptr);
}

// The polished value where its printed text says something else than the found one's.
double printed(double found, double polished) {
    return std::isfinite(polished) && !same_text(found, polished) ? polished : found;
}

bool trusted(const std::vector<double>& a, std::complex<double> z) {
    return std::isfinite(z.real()) && std::isfinite(z.imag()) &&
           newton_step_size(a.data(), static_cast<int>(a.size()) - 1, z) <= kLargestTrustedStep;
}

// Every printed number polished on the polynomial as typed (a); true when every root
// passes the check. The polished roots, each as often as it is printed, go to polished.
bool polish_lines(std::vector<RootLine>& lines, const std::vector<double>& a,
                  std::vector<std::complex<double>>& polished) {
    const int n = static_cast<int>(a.size()) - 1;
    bool pass = true;
    auto real = [&](double& x, int times) {
        double p = polish_real_root(a.data(), n, x);
        pass = pass && trusted(a, p);
        polished.insert(polished.end(), times, {p, 0});
        x = printed(x, p);
    };
    for (RootLine& l : lines) {
        switch (l.kind) {
            case RootLine::kReal: real(l.a, 1); break;
            case RootLine::kDouble: real(l.a, 2); break;
            case RootLine::kTwoReal:
                real(l.a, 1);
                real(l.b, 1);
                break;
            case RootLine::kPair: {
                std::complex<double> p = polish_complex_root(a.data(), n, {l.a, l.b});
                pass = pass && trusted(a, p);
                polished.push_back(p);
                polished.push_back(std::conj(p));
                l.a = printed(l.a, p.real());
                l.b = printed(l.b, std::fabs(p.imag()));
                break;
            }
            case RootLine::kGaveUp:
            case RootLine::kNothing: pass = false; break;
        }
    }
    return pass;
}

// Whether two of the roots lie so close together that they may be one root found twice
// (deflation can leave a factor holding a root again that was divided out before).
bool some_coincide(std::vector<std::complex<double>> roots) {
    std::sort(roots.begin(), roots.end(), [](std::complex<double> x, std::complex<double> y) {
        return x.real() < y.real();
    });
    for (std::size_t i = 0; i < roots.size(); ++i)
        for (std::size_t j = i + 1; j < roots.size(); ++j) {
            double limit = kCoincidence * std::max(1.0, modulus(roots[i].real(), roots[i].imag()));
            if (roots[j].real() - roots[i].real() > limit) break;
            if (modulus(roots[j].real() - roots[i].real(), roots[j].imag() - roots[i].imag()) <=
                limit)
                return true;
        }
    return false;
}

// Whether each found root lies near its own one of the roots found together: within half
// the last printed place, the latter's rounding and ten of its Newton steps.
bool match_one_to_one(const std::vector<std::complex<double>>& found,
                      const std::vector<std::complex<double>>& together,
                      const std::vector<double>& a) {
    const int n = static_cast<int>(a.size()) - 1;
    if (found.size() != together.size()) return false;
    std::vector<double> reach(together.size());
    for (std::size_t j = 0; j < together.size(); ++j) {
        std::complex<double> r = together[j];
        double size = modulus(r.real(), r.imag());
        reach[j] = kMatchDistance + 1e-12 * size + 10 * newton_step_size(a.data(), n, r);
    }
    std::vector<bool> taken(together.size(), false);
    for (std::complex<double> z : found) {
        std::size_t best = together.size();
        double closest = INFINITY;
        for (std::size_t j = 0; j < together.size(); ++j) {
            if (taken[j]) continue;
            double d = modulus(z.real() - together[j].real(), z.imag() - together[j].imag());
            if (d < closest) {
                closest = d;
                best = j;
            }
        }
        if (best == together.size() || !(closest <= reach[best])) return false;
        taken[best] = true;
    }
    return true;
}

// The roots found all at once, as the screen prints them: real roots in ascending order,
// then the complex pairs by their real parts. A root this close to the real axis is real;
// of the others, a root and the nearest conjugate of a root in the other half-plane make a
// pair, and a root left without a partner is real.
std::vector<RootLine> lines_of(const std::vector<std::complex<double>>& roots,
                               const std::vector<double>& a) {
    const int n = static_cast<int>(a.size()) - 1;
    std::vector<std::complex<double>> upper, lower;
    std::vector<double> reals;
    for (std::complex<double> z : roots) {
        double scale = std::max(1.0, std::fabs(z.real()));
        if (std::fabs(z.imag()) <= kRealAxisDistance * scale) reals.push_back(z.real());
        else if (z.imag() > 0) upper.push_back(z);
        else lower.push_back(z);
    }
    std::vector<std::complex<double>> pairs;
    std::vector<bool> taken(lower.size(), false);
    auto gap = [](std::complex<double> u, std::complex<double> l) {
        return modulus(u.real() - l.real(), u.imag() + l.imag());
    };
    for (std::complex<double> u : upper) {
        std::size_t best = lower.size();
        for (std::size_t j = 0; j < lower.size(); ++j)
            if (!taken[j] && (best == lower.size() || gap(u, lower[j]) < gap(u, lower[best])))
                best = j;
        if (best == lower.size()) {
            reals.push_back(u.real());
            continue;
        }
        taken[best] = true;
        pairs.push_back(u);
    }
    for (std::size_t j = 0; j < lower.size(); ++j)
        if (!taken[j]) reals.push_back(lower[j].real());
    for (double& x : reals) x = polish_real_root(a.data(), n, x);
    std::sort(reals.begin(), reals.end());
    std::sort(pairs.begin(), pairs.end(), [](std::complex<double> x, std::complex<double> y) {
        return x.real() < y.real() || (x.real() == y.real() && x.imag() < y.imag());
    });
    std::vector<RootLine> lines;
    for (double x : reals) lines.push_back({RootLine::kReal, x});
    for (std::complex<double> z : pairs) lines.push_back({RootLine::kPair, z.real(), z.imag()});
    return lines;
}

bool all_trusted(const std::vector<RootLine>& lines, const std::vector<double>& a) {
    for (const RootLine& l : lines)
        if (!trusted(a, l.kind == RootLine::kPair ? std::complex<double>(l.a, l.b)
                                                   : std::complex<double>(l.a, 0)))
            return false;
    return true;
}

bool all_finite(const std::vector<double>& a) {
    for (double v : a)
        if (!std::isfinite(v)) return false;
    return true;
}

// The roots, one at a time and polished; where one of them fails the check, all of them
// together by the second method. A warning follows roots that still fail.
void print_roots() {
    const std::vector<double> typed = poly_coeffs;
    const int n = static_cast<int>(typed.size()) - 1;
    std::vector<RootLine> lines = roots_one_at_a_time(false);
    std::vector<std::complex<double>> polished;
    bool pass = polish_lines(lines, typed, polished);
    bool warn = false;
    if (all_finite(typed) && (!pass || some_coincide(polished))) {
        std::vector<std::complex<double>> together = simultaneous_roots(typed.data(), n);
        bool finite = !together.empty();
        for (std::complex<double> z : together)
            finite = finite && std::isfinite(z.real()) && std::isfinite(z.imag());
        if (pass && finite && match_one_to_one(polished, together, typed)) {
            // The roots found one at a time stand.
        } else if (finite) {
            lines = lines_of(together, typed);
            warn = !all_trusted(lines, typed);
        } else {
            warn = true;
        }
    }
    print_root_lines(lines);
    if (warn) {
        if (!lines.empty() && lines.back().kind == RootLine::kPair) print_text("\n");
        print_text("警告：部分根的误差可能较大！\n");
    }
}
}  // namespace

void polynomial_roots_screen() {
    clear_screen();
    print_text(
        "注意，本系统暂时只能计算出最多一对复数根，可以分析所有实数根，复数根过多时，"
        "程序将死循环！\n\t请输入方程的最高次数:");
    // A degree whose computation finds no memory is refused and read again.
    for (;;) {
        poly_degree = read_degree();
        bool done = run_within_memory([] {
            poly_coeffs.assign(poly_degree + 1, 0.0);
            print("请依次输入%d个方程的系数", poly_degree + 1);
            for (int i = 0; i <= poly_degree; ++i) poly_coeffs[i] = read_double();

            drop_leading_zeros();
            if (poly_degree == 0 && poly_coeffs[0] == 0.0) {
                print_text("亲，系数全是0，任何数都是解！\n");
            } else {
                Progress progress("正在求方程的根…");
                print_roots();
            }
        });
        if (done) break;
        say_too_large();
    }

    // The results stay on screen until Enter: the first key is the line end after the
    // coefficients.
    read_key();
    read_key();
}
