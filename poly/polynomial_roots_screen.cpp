// Main menu item 2: the roots of a polynomial equation of any degree.
//
// Real roots come one at a time from Newton's iteration, each divided out of the polynomial;
// the last two come from the quadratic formula. Where Newton finds no real root (only
// complex ones remain, or the iteration stalls), Bairstow's method takes out a quadratic
// factor instead, so every polynomial gets all its roots and the screen always ends
// (poly/deflation_search.cpp).
//
// The roots are not printed as they are found: they are checked on the polynomial as typed
// and, where they fail, found again all together (poly/root_verdict.h); a warning follows any
// that still fail. Roots whose modulus lies beyond the largest double are not searched for
// (poly/far_roots.h): a warning says how many there are and about how large. A zero prints
// with the sign that the method alone gives it.
#include <climits>
#include <cmath>
#include <cstddef>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "console/size_entry.h"
#include "poly/coefficient_input.h"
#include "poly/far_roots.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"
#include "poly/root_verdict.h"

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
void drop_leading_zeros(std::vector<double>& c) {
    std::size_t zeros = 0;
    while (zeros + 1 < c.size() && c[zeros] == 0.0) ++zeros;
    c.erase(c.begin(), c.begin() + zeros);
}

// The roots of given, one at a time and polished; where one of them fails the check, all of
// them together by the second method. A warning follows roots that still fail, and one for
// each group of roots beyond the range of doubles.
void print_roots(const std::vector<double>& given, const BeyondRange& beyond) {
    const std::vector<double> typed = as_checked(given);
    bool passed_flat_point = false;
    std::vector<RootLine> found;
    {
        ProgressStage stage(0.0, 0.5);
        found = roots_one_at_a_time(given, false, &passed_flat_point);
    }
    // Where Newton's iteration passed no flat point, it stopped wherever the plain method
    // would have; everything else in the search is the same: these are its lines.
    RootVerdict verdict = check_roots(found, typed, beyond.near);
    std::vector<RootLine>& lines = verdict.lines;
    if (some_print_as_zero(lines)) {
        if (passed_flat_point) {
            ProgressStage stage(0.95, 1.0);
            keep_signs_of_zeros(lines, roots_one_at_a_time(given, true));
        } else {
            keep_signs_of_zeros(lines, found);
        }
    }
    print_root_lines(lines);
    bool line_open = !lines.empty() && lines.back().kind == RootLine::kPair;
    if (verdict.warn) {
        if (line_open) print_text("\n");
        line_open = false;
        print_text("警告：部分根的误差可能较大！\n");
    }
    for (const FarRoots& f : beyond.far) {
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
    // A degree whose computation finds no memory is refused and read again. The program-wide
    // polynomial holds what was typed (less zero leading coefficients and roots beyond
    // range); the computation takes it as it is and leaves it so.
    for (;;) {
        poly_degree = read_degree();
        bool done = run_within_memory([] {
            poly_coeffs.assign(poly_degree + 1, 0.0);
            print("请依次输入%d个方程的系数", poly_degree + 1);
            read_root_coefficients(poly_coeffs.data(), poly_degree);

            drop_leading_zeros(poly_coeffs);
            poly_degree = static_cast<int>(poly_coeffs.size()) - 1;
            if (poly_degree == 0 && poly_coeffs[0] == 0.0) {
                print_text("亲，系数全是0，任何数都是解！\n");
            } else {
                Progress progress("正在求方程的根…");
                BeyondRange beyond;
                {
                    ProgressStage stage(0.0, 0.02);
                    beyond = drop_roots_beyond_range(poly_coeffs);
                    poly_degree = static_cast<int>(poly_coeffs.size()) - 1;
                }
                ProgressStage stage(0.02, 1.0);
                print_roots(poly_coeffs, beyond);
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
