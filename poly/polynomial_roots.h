// Roots of a polynomial equation: real roots one at a time by Newton iteration and
// deflation, quadratic factors by Bairstow's method where Newton finds no real root, the
// last two roots by the quadratic formula.
#pragma once

#include <optional>
#include <vector>

// Main menu item 2: roots of a polynomial equation.
void polynomial_roots_screen();

// Newton iteration on the polynomial c of degree n >= 1 from x0 (degree 1 is solved
// directly). Empty when the iteration does not settle on a finite point within its step bound, or meets
// a point where the derivative is exactly 0. past_flat_points: a point whose values are
// within the tolerance but whose next step is not is passed by (false: accepted, as the
// plain method does). passed_flat_point, where given, is set when such a point was passed by:
// otherwise the plain method would have stopped where this one did.
std::optional<double> newton_root(const double* c, int n, double x0, bool past_flat_points = true,
                                  bool* passed_flat_point = nullptr);
// The same on the program-wide polynomial.
std::optional<double> newton_root(double x0, bool past_flat_points = true,
                                  bool* passed_flat_point = nullptr);

// Newton steps allowed before newton_root gives up.
constexpr int kNewtonMaxSteps = 5000;

// Long division of dividend (degree n, n+1 entries) by divisor (n+1 entries, highest power
// first, here 1, -r, 0, ..., 0). Returns the n quotient coefficients; both arrays are
// overwritten, the remainder is left in dividend[n].
std::vector<double> deflate_linear(double* dividend, double* divisor, int n);

// The decimals the roots are printed with ("%.4f") and their check judges.
constexpr int kRootDecimals = 4;

// What the screen prints for one root or quadratic factor, before it is printed.
struct RootLine {
    enum Kind {
        kReal,      // "实数解是:" a
        kTwoReal,   // X1 = a, X2 = b
        kDouble,    // X1 = X2 = a
        kPair,      // a -+ b i
        kGaveUp,    // the roots left (a of them) were not found
        kNothing,   // a quadratic whose discriminant is not a number prints nothing
    } kind;
    double a = 0;
    double b = 0;
};

// The roots of a x^2 + b x + c: a double root, two real roots or a complex pair.
RootLine quadratic_roots(double a, double b, double c);

// Prints the two roots of a x^2 + b x + c: a double root, two real roots or a complex pair.
void solve_quadratic(double a, double b, double c);

// The roots of the polynomial c (degree c.size() - 1, highest power first) one at a time,
// each divided out of the search's own copy: Newton's iteration, Bairstow's factors where it
// finds no real root, the quadratic formula last. plain: Newton's iteration accepts any point where |p| is
// within its tolerance, as the method was first written. passed_flat_point, where given, is
// set when Newton's iteration passed a point by that the plain method would have stopped at;
// where it is left false, the plain method gives the same lines.
std::vector<RootLine> roots_one_at_a_time(std::vector<double> c, bool plain,
                                          bool* passed_flat_point = nullptr);

// Prints lines in the screen's formats. A complex pair ends without a line end; whatever
// follows it starts on a new line.
void print_root_lines(const std::vector<RootLine>& lines);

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
