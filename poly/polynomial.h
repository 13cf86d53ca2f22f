// The polynomial being solved, held program-wide, and its evaluation.
//
// Coefficients run from the highest power down: poly_coeffs[0] multiplies x^n,
// poly_coeffs[n] is the constant term, n = poly_degree. The root finder fills and deflates
// it; the evaluation and iteration routines read it directly.
#pragma once

#include <vector>

extern int poly_degree;
extern std::vector<double> poly_coeffs;

// p(x) = sum over i = n ... 0 of x^i * c[n-i], added in that order (no Horner scheme); x^i
// is the correctly rounded power (integer_power), so the value is the same bits everywhere.
double poly_value(double x);

// p'(x) = sum over i = n-1 ... 0 of x^i * ((i+1) * c[n-1-i]), in that order.
double poly_derivative(double x);
