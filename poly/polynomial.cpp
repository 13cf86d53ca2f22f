#include "poly/polynomial.h"

#include <vector>

#include "poly/integer_power.h"

int poly_degree = 0;
std::vector<double> poly_coeffs(1, 0.0);

namespace {

// Kept from one value to the next, as the polynomial is (one thread evaluates it). Made with
// the program, not on first use: a thread's first touch of a thread_local vector would
// register its destructor with memory that may fail to come.
std::vector<double> powers;

// x^0 ... x^n, each the correctly rounded power, formed one from the other.
const std::vector<double>& powers_of(double x, int n) {
    integer_powers(x, n < 0 ? 0 : n, powers);
    return powers;
}

}  // namespace

double poly_value(double x) { return polynomial_value(poly_coeffs.data(), poly_degree, x); }

double polynomial_value(const double* c, int n, double x) {
    const double* power = powers_of(x, n).data();
    double sum = 0.0;
    for (int i = n; i >= 0; --i) sum = power[i] * c[n - i] + sum;
    return sum;
}

double poly_derivative(double x) {
    const int n = poly_degree;
    const double* c = poly_coeffs.data();
    const double* power = powers_of(x, n - 1).data();
    double sum = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        double t = static_cast<double>(i + 1) * c[n - 1 - i];
        sum = power[i] * t + sum;
    }
    return sum;
}
