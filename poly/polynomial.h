// The polynomial last typed into the roots screen, held program-wide, and its evaluation.
//
// Coefficients run from the highest power down: poly_coeffs[0] multiplies x^n,
// poly_coeffs[n] is the constant term, n = poly_degree. The roots screen fills it and hands
// it on as a value; the search deflates a copy of its own, so it stays as typed.
#pragma once

#include <vector>

extern int poly_degree;
extern std::vector<double> poly_coeffs;

// p(x) = sum over i = n ... 0 of x^i * c[n-i], added in that order (no Horner scheme); x^i
// is the correctly rounded power (integer_power), so the value is the same bits everywhere.
double poly_value(double x);
// The same sum for the polynomial c of degree n.
double polynomial_value(const double* c, int n, double x);

// p'(x) = sum over i = n-1 ... 0 of x^i * ((i+1) * c[n-1-i]), in that order.
double poly_derivative(double x);

// p(x) and p'(x) at one point: the same bits as poly_value and poly_derivative.
struct ValueAndSlope {
    double value;
    double slope;
};

// One polynomial (degree n, coefficients c highest power first) made ready for evaluation at
// many points: the factors of x^i in p and p', and for each i the largest factor below it.
struct PreparedPolynomial {
    int n = 0;
    std::vector<double> value_factors;  // c[n-i]
    std::vector<double> slope_factors;  // (i+1) c[n-1-i]
    std::vector<double> value_tail;     // max |value_factors[j]| over j < i (inf: not all finite)
    std::vector<double> slope_tail;     // max |slope_factors[j]| over j < i
    std::vector<double> powers;         // room for x^0 ... x^n
};
void prepare_polynomial(PreparedPolynomial& p, const double* c, int n);

// p(x) and p'(x) as poly_value and poly_derivative give them for the prepared polynomial.
ValueAndSlope value_and_slope(PreparedPolynomial& p, double x);
