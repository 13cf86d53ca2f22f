// Main menu item 2: the roots of a polynomial equation of any degree.
//
// Real roots come one at a time from Newton's iteration, each divided out of the polynomial;
// the last two come from the quadratic formula. Where Newton finds no real root (only
// complex ones remain, or the iteration stalls), Bairstow's method takes out a quadratic
// factor instead, so every polynomial gets all its roots and the screen always ends.
#include <climits>
#include <cstddef>

#include "console/console.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"

namespace {

// Coefficients, divisor, quotient and Bairstow's work arrays for one degree.
constexpr double kArraysPerDegree = 6;

int read_degree() {
    for (;;) {
        int n = read_size();
        if (n < INT_MAX && fits_in_memory(kArraysPerDegree * (n + 1.0))) return n;
        say_too_large();
    }
}

// Zero leading coefficients lower the degree: 0x^3 + x^2 - 3x + 2 is a quadratic.
void drop_leading_zeros() {
    std::size_t zeros = 0;
    while (static_cast<int>(zeros) < poly_degree && poly_coeffs[zeros] == 0.0) ++zeros;
    poly_coeffs.erase(poly_coeffs.begin(), poly_coeffs.begin() + zeros);
    poly_degree -= static_cast<int>(zeros);
}

// The root r is printed and divided out.
void take_out_root(double r) {
    print("实数解是:%0.4f\n", r);
    std::vector<double> divisor(poly_degree + 1, 0.0);
    divisor[0] = 1;
    divisor[1] = -r;
    poly_coeffs = deflate_linear(poly_coeffs.data(), divisor.data(), poly_degree);
    --poly_degree;
}

void find_roots() {
    // A complex pair is printed without a line end; the next line must start afresh.
    bool line_open = false;
    auto new_line = [&line_open] {
        if (line_open) print_text("\n");
        line_open = false;
    };
    while (poly_degree >= 1) {
        const double* c = poly_coeffs.data();
        if (poly_degree == 2) {
            new_line();
            solve_quadratic(c[0], c[1], c[2]);
            return;
        }
        if (std::optional<double> r = newton_root((c[0] + c[1]) / 2)) {
            new_line();
            take_out_root(*r);
            continue;
        }
        std::optional<QuadraticFactor> f = bairstow_factor(c, poly_degree);
        if (!f) {
            new_line();
            print("亲，剩下的%d个根求不出来了，抱歉！\n", poly_degree);
            return;
        }
        new_line();
        solve_quadratic(1, f->p, f->q);
        line_open = f->p * f->p - 4 * f->q < 0;
        poly_coeffs = std::move(f->quotient);
        poly_degree -= 2;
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
            if (poly_degree == 0 && poly_coeffs[0] == 0.0)
                print_text("亲，系数全是0，任何数都是解！\n");
            else
                find_roots();
        });
        if (done) break;
        say_too_large();
    }

    // The results stay on screen until Enter: the first key is the line end after the
    // coefficients.
    read_key();
    read_key();
}
