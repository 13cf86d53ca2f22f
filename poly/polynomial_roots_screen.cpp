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
// that still fail. Roots whose modulus lies beyond the largest double are not searched for:
// a warning says how many there are and about how large. A zero prints with the sign that
// the method alone gives it.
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
#include "platform/power_of_two.h"
#include "poly/coefficient_input.h"
#include "poly/newton_polygon.h"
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
        [](double n) { return n < INT_MAX ? kArraysPerDegree * (n + 1) : HUGE_VAL; },
        read_root_degree);
}

// Zero leading coefficients lower the degree: 0x^3 + x^2 - 3x + 2 is a quadratic.
void drop_leading_zeros() {
    std::size_t zeros = 0;
    while (static_cast<int>(zeros) < poly_degree && poly_coeffs[zeros] == 0.0) ++zeros;
    poly_coeffs.erase(poly_coeffs.begin(), poly_coeffs.begin() + zeros);
    poly_degree -= static_cast<int>(zeros);
}

// Roots whose modulus lies beyond the largest double, from the upper convex hull of
// (k, ln |a_k|) (a_k the coefficient of x^k): an edge from k to l stands for l - k roots of
// modulus near (|a_k| / |a_l|)^(1 / (l - k)), and the edges at the top, towards the leading
// coefficient, for the largest roots. Those beyond the range are not computed: the leading
// coefficients of their edges are dropped, which leaves the polynomial of the other roots,
// each moved by about its modulus over the far ones' (relatively), and each such edge is
// named in a warning. One entry per edge: how many roots, log10 of the modulus.
struct FarRoots {
    int count;
    long exponent;
};

struct BeyondRange {
    std::vector<FarRoots> far;
    // The largest roots kept lie within 2^52 of the far ones, so dropping moved them by
    // more than their rounding: they get the warning of roots that may be wrong.
    bool near = false;
};

BeyondRange drop_roots_beyond_range() {
    const int n = poly_degree;
    BeyondRange result;
    std::vector<FarRoots>& far = result.far;
    if (n < 1) return result;
    std::vector<double> logs(n + 1);
    for (int k = 0; k <= n; ++k) {
        if (k % 4096 == 0) progress_update(k, n);  // a logarithm takes about a microsecond
        double c = std::fabs(poly_coeffs[n - k]);
        logs[k] = c > 0 ? real_log(c) : -INFINITY;
    }
    const std::vector<int> hull = upper_hull(logs);
    const double largest = 709.782712893384;  // ln of the largest double
    std::size_t top = hull.size() - 1;        // the leading coefficient's vertex
    double nearest_far = INFINITY;
    while (top >= 1) {
        int k = hull[top - 1], l = hull[top];
        double log_radius = (logs[k] - logs[l]) / (l - k);
        if (!(log_radius > largest)) {
            result.near = log_radius > nearest_far - 52 * 0.6931471805599453;
            break;
        }
        far.insert(far.begin(), {l - k, std::lround(log_radius / 2.302585092994046)});
        nearest_far = log_radius;
        --top;
    }
    const int dropped = n - hull[top];
    poly_coeffs.erase(poly_coeffs.begin(), poly_coeffs.begin() + dropped);
    poly_degree -= dropped;
    return result;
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

std::vector<RootLine> roots_one_at_a_time(bool plain, bool* passed_flat_point) {
    std::vector<RootLine> lines;
    // How far: the work left goes with the square of the degree left.
    const double work = 1.0 * poly_degree * poly_degree;
    while (poly_degree >= 1) {
        const double left = 1.0 * poly_degree * poly_degree;
        progress_update(work - left, work);
        // Deflation and Bairstow's starts report within this root's share.
        ProgressStage root((work - left) / work,
                           (work - 1.0 * (poly_degree - 1) * (poly_degree - 1)) / work);
        const double* c = poly_coeffs.data();
        if (poly_degree == 2) {
            lines.push_back(quadratic_roots(c[0], c[1], c[2]));
            break;
        }
        if (std::optional<double> r = newton_root((c[0] + c[1]) / 2, !plain, passed_flat_point)) {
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

// z passes the check, its Newton step on a being step.
bool trusted(std::complex<double> z, double step) {
    return std::isfinite(z.real()) && std::isfinite(z.imag()) && step <= kLargestTrustedStep;
}

bool trusted(const std::vector<double>& a, std::complex<double> z) {
    return trusted(z, newton_step_size(a.data(), static_cast<int>(a.size()) - 1, z));
}

// Every printed number polished on the polynomial as typed (a); true when every root
// passes the check. The polished roots, each as often as it is printed, go to polished.
bool polish_lines(std::vector<RootLine>& lines, const std::vector<double>& a,
                  std::vector<std::complex<double>>& polished) {
    const int n = static_cast<int>(a.size()) - 1;
    bool pass = true;
    auto real = [&](double& x, int times) {
        double step;
        double p = polish_real_root(a.data(), n, x, &step);
        pass = pass && trusted({p, 0}, step);
        polished.insert(polished.end(), times, {p, 0});
        x = printed(x, p);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        progress_update(static_cast<double>(i), static_cast<double>(lines.size()));
        RootLine& l = lines[i];
        switch (l.kind) {
            case RootLine::kReal: real(l.a, 1); break;
            case RootLine::kDouble: real(l.a, 2); break;
            case RootLine::kTwoReal:
                real(l.a, 1);
                real(l.b, 1);
                break;
            case RootLine::kPair: {
                double step;
                std::complex<double> p = polish_complex_root(a.data(), n, {l.a, l.b}, &step);
                pass = pass && trusted(p, step);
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
    for (std::size_t i = 0; i < roots.size(); ++i) {
        progress_check();
        for (std::size_t j = i + 1; j < roots.size(); ++j) {
            double limit = kCoincidence * std::max(1.0, modulus(roots[i].real(), roots[i].imag()));
            if (roots[j].real() - roots[i].real() > limit) break;
            if (modulus(roots[j].real() - roots[i].real(), roots[j].imag() - roots[i].imag()) <=
                limit)
                return true;
        }
    }
    return false;
}

// Whether each found root lies near its own one of the roots found together: within half
// the last printed place, the latter's rounding and ten of its Newton steps.
// steps: the Newton step at each of the roots found together.
bool match_one_to_one(const std::vector<std::complex<double>>& found,
                      const std::vector<std::complex<double>>& together,
                      const std::vector<double>& steps) {
    if (found.size() != together.size()) return false;
    std::vector<double> reach(together.size());
    for (std::size_t j = 0; j < together.size(); ++j) {
        std::complex<double> r = together[j];
        double size = modulus(r.real(), r.imag());
        reach[j] = kMatchDistance + 1e-12 * size + 10 * steps[j];
    }
    std::vector<bool> taken(together.size(), false);
    for (std::complex<double> z : found) {
        progress_check();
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
        progress_check();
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
    for (const RootLine& l : lines) {
        progress_check();
        if (!trusted(a, l.kind == RootLine::kPair ? std::complex<double>(l.a, l.b)
                                                   : std::complex<double>(l.a, 0)))
            return false;
    }
    return true;
}

bool all_finite(const std::vector<double>& a) {
    for (double v : a)
        if (!std::isfinite(v)) return false;
    return true;
}

// The polynomial as the checks evaluate it: where a coefficient lies beyond what they
// evaluate (2^500), all are scaled by one power of two, which leaves the roots as they are,
// but never so far that a coefficient falls below the normal range (a leading one lost
// would check the roots of another polynomial; unscaled, the checks fail instead).
std::vector<double> as_checked(std::vector<double> a) {
    double largest = 0, smallest = INFINITY;
    for (double v : a) {
        largest = std::max(largest, std::fabs(v));
        if (v != 0) smallest = std::min(smallest, std::fabs(v));
    }
    if (largest > 0x1p500) {
        const int e = std::min(std::ilogb(largest), std::ilogb(smallest) + 1022);
        if (e > 0)
            for (double& v : a) v = scale_by_power_of_two(v, -e);
    }
    return a;
}

bool prints_as_zero(double x) {
    std::string t;
    append_fixed(t, x, 4);
    return t == "0.0000" || t == "-0.0000";
}

// Only the numbers a line prints count: a real root's unused b is always 0, and taking it for
// a printed zero ran the whole search a second time for every polynomial with a real root.
bool some_print_as_zero(const std::vector<RootLine>& lines) {
    for (const RootLine& l : lines) {
        switch (l.kind) {
            case RootLine::kReal:
            case RootLine::kDouble:
                if (prints_as_zero(l.a)) return true;
                break;
            case RootLine::kTwoReal:
            case RootLine::kPair:
                if (prints_as_zero(l.a) || prints_as_zero(l.b)) return true;
                break;
            case RootLine::kGaveUp:
            case RootLine::kNothing:
                break;
        }
    }
    return false;
}

// Where a printed value is a zero whose sign the search, the polish or the second method
// turned, the sign stays as the method alone (stated) prints it: line by line, where both
// give the same kinds of lines.
void keep_signs_of_zeros(std::vector<RootLine>& lines, const std::vector<RootLine>& stated) {
    if (stated.size() != lines.size()) return;
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (stated[i].kind != lines[i].kind) return;
    auto keep = [](double& x, double s) {
        if (prints_as_zero(x) && prints_as_zero(s) && std::signbit(x) != std::signbit(s)) x = s;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == RootLine::kGaveUp) continue;
        keep(lines[i].a, stated[i].a);
        keep(lines[i].b, stated[i].b);
    }
}

// The roots, one at a time and polished; where one of them fails the check, all of them
// together by the second method. A warning follows roots that still fail, and one for each
// group of roots beyond the range of doubles.
void print_roots(const BeyondRange& beyond) {
    const std::vector<FarRoots>& far = beyond.far;
    const std::vector<double> given = poly_coeffs;
    const std::vector<double> typed = as_checked(given);
    const int n = static_cast<int>(typed.size()) - 1;
    std::vector<RootLine> lines;
    bool passed_flat_point = false;
    {
        ProgressStage stage(0.0, 0.5);
        lines = roots_one_at_a_time(false, &passed_flat_point);
    }
    // Where Newton's iteration passed no flat point, it stopped wherever the plain method
    // would have; everything else in the search is the same: these are its lines.
    const std::vector<RootLine> found = lines;
    std::vector<std::complex<double>> polished;
    bool pass;
    {
        ProgressStage stage(0.5, 0.6);
        pass = polish_lines(lines, typed, polished);
    }
    bool warn = beyond.near;
    if (all_finite(typed) && (!pass || some_coincide(polished))) {
        ProgressStage stage(0.6, 0.95);
        std::vector<double> steps;
        std::vector<std::complex<double>> together = simultaneous_roots(typed.data(), n, &steps);
        bool finite = !together.empty();
        for (std::complex<double> z : together)
            finite = finite && std::isfinite(z.real()) && std::isfinite(z.imag());
        if (pass && finite && match_one_to_one(polished, together, steps)) {
            // The roots found one at a time stand.
        } else if (finite) {
            lines = lines_of(together, typed);
            warn = warn || !all_trusted(lines, typed);
        } else {
            // Unless no root is printed: the line that the rest were not found says it all.
            warn = std::any_of(lines.begin(), lines.end(), [](const RootLine& l) {
                return l.kind != RootLine::kGaveUp && l.kind != RootLine::kNothing;
            });
        }
    }
    if (some_print_as_zero(lines)) {
        if (passed_flat_point) {
            ProgressStage stage(0.95, 1.0);
            poly_coeffs = given;
            poly_degree = n;
            keep_signs_of_zeros(lines, roots_one_at_a_time(true));
        } else {
            keep_signs_of_zeros(lines, found);
        }
    }
    print_root_lines(lines);
    bool line_open = !lines.empty() && lines.back().kind == RootLine::kPair;
    if (warn) {
        if (line_open) print_text("\n");
        line_open = false;
        print_text("警告：部分根的误差可能较大！\n");
    }
    for (const FarRoots& f : far) {
        if (line_open) print_text("\n");
        line_open = false;
        print("警告：另有%d个根的模约为1e%ld，超出了双精度数的范围，无法求出！\n", f.count,
              f.exponent);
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
            read_root_coefficients(poly_coeffs.data(), poly_degree);

            drop_leading_zeros();
            if (poly_degree == 0 && poly_coeffs[0] == 0.0) {
                print_text("亲，系数全是0，任何数都是解！\n");
            } else {
                Progress progress("正在求方程的根…");
                BeyondRange beyond;
                {
                    ProgressStage stage(0.0, 0.02);
                    beyond = drop_roots_beyond_range();
                }
                ProgressStage stage(0.02, 1.0);
                print_roots(beyond);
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
