// The two roots of a x^2 + b x + c by the quadratic formula.
//
// D = b^2 - 4ac is formed first; the coefficients are then made to have a positive leading
// one, so X1 is the smaller real root and a complex pair shows its positive imaginary part.
#include <cmath>

#include "console/console.h"
#include "poly/polynomial_roots.h"

void solve_quadratic(double a, double b, double c) {
    double d = b * b - 4 * a * c;
    if (a < 0) {
        a = -a;
        b = -b;
        c = -c;
    }
    if (d == 0) {
        print("X1=X2=%.4f\n", -b / (2 * a));
    } else if (d > 0) {
        double x1 = (-b - std::sqrt(d)) / (2 * a);
        double x2 = (-b + std::sqrt(d)) / (2 * a);
        print("X1=%.4f  X2=%.4f\n", x1, x2);
    } else if (d < 0) {
        double re = -b / (2 * a);
        double im = std::sqrt(-d) / (2 * a);
        print("\n X1=%.4f-%.4fi  X2=%.4f+%.4fi", re, im, re, im);
    }
}
