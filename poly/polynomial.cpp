#include "poly/polynomial.h"

#include <cmath>

int poly_degree = 0;
std::vector<double> poly_coeffs(1, 0.0);

double poly_value(double x) {
    const int n = poly_degree;
    const double* c = poly_coeffs.data();
    double sum = 0.0;
    for (int i = n; i >= 0; --i) sum = std::pow(x, static_cast<double>(i)) * c[n - i] + sum;
    return sum;
}

double poly_derivative(double x) {
    const int n = poly_degree;
    const double* c = poly_coeffs.data();
    double sum = 0.0;
    for (int i = n - 1; i >= 0; --i) {
        double t = static_cast<double>(i + 1) * c[n - 1 - i];
        sum = std::pow(x, static_cast<double>(i)) * t + sum;
    }
    return sum;
}
