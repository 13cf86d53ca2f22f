// A rigorous bound on how far the determinant of computed factors L U is from that of the
// matrix as typed.
//
// Gaussian elimination in double (each multiplier a quotient, each update a product and a
// difference, rounded) gives factors with P A = L U + E, |E| <= gamma_n |L| |U| (Wilkinson;
// Higham, Accuracy and Stability of Numerical Algorithms, Theorem 9.3), for every input. The
// typed T lies within u_a |A| of A. So P T = L U + D with ||D||_inf <= delta = gamma_n
// || |L| |U| ||_inf + u_a ||A||_inf, and det(P T) / det(L U) = det(I + F), F = (L U)^-1 D,
// ||F|| <= phi = mu delta / (1 - mu delta), mu a bound on ||T^-1||_inf (inverse_bound.h;
// (L U)^-1 = (P T - D)^-1). Every eigenvalue of F is within phi, so
//     |det(I + F) - 1| <= prod (1 + |lambda_i|) - 1 <= (1 + phi)^n - 1 <= exp(n phi) - 1.
#pragma once

#include <vector>

#include "linalg/matrix.h"

// The bound on |det(P T) / det(L U) - 1| from n, mu, || |L| |U| ||_inf (or any bound on it,
// such as ||L|| ||U||), ||A||_inf and u_a; HUGE_VAL where it is not below 0.1.
double determinant_ratio_bound(int n, double inverse_norm, double lu_norm, double a_norm,
                               double u_a);

// The same from the residual itself, for a matrix the bound above is too coarse for (not
// dominant: the a priori gamma_n |L| |U| is far above the rounding that happened). With
// P A = L U + R, R formed entry by entry in compensated dot products, F = (L U)^-1 (R + P D):
//     |det(I + F) - 1 - tr F| <= exp(s) - 1 - s,   s = n ||F||  (every |lambda_i| <= ||F||),
// and tr F = tr(Y R) + tr(((L U)^-1 - Y) R) + tr((L U)^-1 (R' - R)) for Y an approximate
// inverse of P A, each term bounded by n times its norm: the first order is the trace itself,
// with no factor n. O(n^3): a Gauss-Jordan inverse, one product, the residual.
// lu: L below the diagonal (the multipliers, unit diagonal unstored), U on and above; order:
// row i of P A is row order[i] of A (nullptr: P = I). HUGE_VAL where nothing can be had.
double determinant_ratio_from_residual(const Matrix& a, int n, double u_a, const Matrix& lu,
                                       const std::vector<int>* order);
