// The roots one at a time, as the method is written: Newton's iteration from the mean of the
// two leading coefficients, each real root divided out (p <- p / (x - r), synthetic division
// through deflate_linear); where Newton finds no real root, Bairstow's method takes out a
// quadratic factor x^2 + p x + q instead; the last two roots by the quadratic formula. Each
// line is a root of the quotient it was found on, not yet checked on the polynomial as typed.
// The work for a root of degree k is about k^2, so the progress runs with the square of the
// degree left.
#include <optional>
#include <utility>

#include "console/progress.h"
#include "poly/polynomial_roots.h"

namespace {

// The root r is divided out of c (degree n), which becomes the quotient.
void take_out_root(std::vector<double>& c, int n, double r) {
    std::vector<double> divisor(n + 1, 0.0);
    divisor[0] = 1;
    divisor[1] = -r;
    c = deflate_linear(c.data(), divisor.data(), n);
}

}  // namespace

std::vector<RootLine> roots_one_at_a_time(std::vector<double> coeffs, bool plain,
                                          bool* passed_flat_point) {
    std::vector<RootLine> lines;
    int degree = static_cast<int>(coeffs.size()) - 1;
    // How far: the work left goes with the square of the degree left.
    const double work = 1.0 * degree * degree;
    while (degree >= 1) {
        const double left = 1.0 * degree * degree;
        progress_update(work - left, work);
        // Deflation and Bairstow's starts report within this root's share.
        ProgressStage root((work - left) / work,
                           (work - 1.0 * (degree - 1) * (degree - 1)) / work);
        const double* c = coeffs.data();
        if (degree == 2) {
            lines.push_back(quadratic_roots(c[0], c[1], c[2]));
            break;
        }
        if (std::optional<double> r =
                newton_root(c, degree, (c[0] + c[1]) / 2, !plain, passed_flat_point)) {
            lines.push_back({RootLine::kReal, *r});
            take_out_root(coeffs, degree, *r);
            --degree;
            continue;
        }
        std::optional<QuadraticFactor> f = bairstow_factor(c, degree);
        if (!f) {
            lines.push_back({RootLine::kGaveUp, static_cast<double>(degree)});
            break;
        }
        lines.push_back(quadratic_roots(1, f->p, f->q));
        coeffs = std::move(f->quotient);
        degree -= 2;
    }
    return lines;
}
