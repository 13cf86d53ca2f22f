// The verdict on the roots found one at a time (poly/root_verdict.h).
#include "poly/root_verdict.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <utility>

#include "console/console.h"
#include "console/printed_digits.h"
#include "console/progress.h"
#include "platform/portable_math.h"
#include "platform/power_of_two.h"
#include "poly/polynomial_roots.h"
#include "poly/root_check.h"
#include "poly/root_polish.h"

namespace {

bool same_text(double x, double y) { return print_alike(x, y, kRootDecimals); }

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

}  // namespace

// Scaled down never so far that a coefficient falls below the normal range (a leading one
// lost would check the roots of another polynomial; unscaled, the checks fail instead); up,
// every step is exact.
std::vector<double> as_checked(std::vector<double> a) {
    double largest = 0, smallest = INFINITY;
    for (double v : a) {
        largest = std::max(largest, std::fabs(v));
        if (v != 0) smallest = std::min(smallest, std::fabs(v));
    }
    if (largest > 0 && std::isfinite(largest)) {
        const int high = std::ilogb(largest), low = std::ilogb(smallest);
        const int e = high <= 0 ? high : std::max(0, std::min(high, low + 1022));
        if (e != 0)
            for (double& v : a) v = scale_by_power_of_two(v, -e);
    }
    return a;
}

RootVerdict check_roots(std::vector<RootLine> lines, const std::vector<double>& typed,
                        bool warn) {
    const int n = static_cast<int>(typed.size()) - 1;
    std::vector<std::complex<double>> polished;
    bool pass;
    {
        ProgressStage stage(0.5, 0.6);
        pass = polish_lines(lines, typed, polished);
    }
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
    return {std::move(lines), warn};
}
