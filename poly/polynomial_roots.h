// Roots of a polynomial equation: real roots one at a time by Newton iteration and
// deflation, quadratic factors by Bairstow's method where Newton finds no real root, the
// last two roots by the quadratic formula.
#pragma once

#include <optional>
#include <vector>

// Main menu item 2: roots of a polynomial equation.
void polynomial_roots_screen();

// Newton iteration on the program-wide polynomial from x0 (degree 1 is solved directly).
// Empty when the iteration does not settle on a finite point within its step bound, or meets
// a point where the derivative is exactly 0.
std::optional<double> newton_root(double x0);

// Newton steps allowed before newton_root gives up.
constexpr int kNewtonMaxSteps = 5000;

// Long division of dividend (degree n, n+1 entries) by divisor (n+1 entries, highest power
// first, here 1, -r, 0, ..., 0). Returns the n quotient coefficients; both arrays are
// overwritten, the remainder is left in dividend[n].
std::vector<double> deflate_linear(double* dividend, double* divisor, int n);

// Prints the two roots of a x^2 + b x + c: a double root, two real roots or a complex pair.
void solve_quadratic(double a, double b, double c);

// A factor x^2 + p x + q of a polynomial of degree n >= 3 and the quotient it leaves
// (n-1 coefficients, highest power first).
struct QuadraticFactor {
    double p;
    double q;
    std::vector<double> quotient;
};

// Bairstow's method on coeffs (degree n >= 3, n+1 entries, highest power first), tried from
// several starting factors. Empty when none settles.
std::optional<QuadraticFactor> bairstow_factor(const double* coeffs, int n);
