// The two roots of a x^2 + b x + c by the quadratic formula.
//
// D = b^2 - 4ac is formed first; the coefficients are then made to have a positive leading
// one, so X1 is the smaller real root and a complex pair shows its positive imaginary part.
#include <cmath>

#include "console/console.h"
#include "poly/polynomial_roots.h"

RootLine quadratic_roots(double a, double b, double c) {
    double d = b * b - 4 * a * c;
    if (a < 0) {
        a = -a;
        b = -b;
        c = -c;
    }
    if (d == 0) return {RootLine::kDouble, -b / (2 * a)};
    if (d > 0) return {RootLine::kTwoReal, (-b - std::sqrt(d)) / (2 * a), (-b + std::sqrt(d)) / (2 * a)};
    if (d < 0) return {RootLine::kPair, -b / (2 * a), std::sqrt(-d) / (2 * a)};
    return {RootLine::kNothing};
}

void solve_quadratic(double a, double b, double c) { print_root_lines({quadratic_roots(a, b, c)}); }

void print_root_lines(const std::vector<RootLine>& lines) {
    bool line_open = false;
    for (const RootLine& l : lines) {
        if (line_open) print_text("\n");
        line_open = false;
        switch (l.kind) {
            case RootLine::kReal: print("实数解是:%0.*f\n", kRootDecimals, l.a); break;
            case RootLine::kTwoReal: print("X1=%.*f  X2=%.*f\n", kRootDecimals, l.a, kRootDecimals, l.b); break;
            case RootLine::kDouble: print("X1=X2=%.*f\n", kRootDecimals, l.a); break;
            case RootLine::kPair:
                print("\n X1=%.*f-%.*fi  X2=%.*f+%.*fi", kRootDecimals, l.a, kRootDecimals, l.b,
                      kRootDecimals, l.a, kRootDecimals, l.b);
                line_open = true;
                break;
            case RootLine::kGaveUp:
                print("亲，剩下的%d个根求不出来了，抱歉！\n", static_cast<int>(l.a));
                break;
            case RootLine::kNothing: break;
        }
    }
}
