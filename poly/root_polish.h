// Roots checked and improved on the polynomial as typed: p and p' in double-double Horner,
// a real root by Newton on the real line, a complex one by Newton on re + im i.
#pragma once

#include <complex>
#include <vector>

// The Newton step |p(z) / p'(z)| on a (degree n, n+1 coefficients, highest power first):
// 0 where p(z) = 0, infinity where only p' is 0, NaN where the values are not numbers;
// infinity too where z or a coefficient is beyond 2^500, which is not evaluated (a root
// that cannot be checked is not trusted).
double newton_step_size(const double* a, int n, std::complex<double> z);

// At most kPolishSteps Newton steps from x (or z), each kept only while |p| strictly
// decreases; the best point reached (z itself beyond 2^500). step_at_end, where given, gets
// newton_step_size at the point returned (for a real root, at it on the real axis), from the
// evaluation the polish made there.
double polish_real_root(const double* a, int n, double x, double* step_at_end = nullptr);
std::complex<double> polish_complex_root(const double* a, int n, std::complex<double> z,
                                         double* step_at_end = nullptr);

// All n roots of a together, by the Aberth-Ehrlich iteration (no deflation) in complex
// doubles; each then polished. Empty for a degree below 1 or coefficients that are not all
// finite numbers.
// steps, where given, gets newton_step_size at each root returned.
std::vector<std::complex<double>> simultaneous_roots(const double* a, int n,
                                                     std::vector<double>* steps = nullptr);
