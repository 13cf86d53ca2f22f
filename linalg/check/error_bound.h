// The a priori error bound of a factorization with partial pivoting, relative to the size of
// what it computes (Wilkinson; Higham, Accuracy and Stability of Numerical Algorithms, 9.3):
// the computed factors of A are those of A + E with |E| <= n u rho |A| to first order (rho
// the growth of the entries), so a result derived from them, a determinant or a solution,
// errs by at most kappa n u rho relatively, kappa the condition of A; the factor 10 covers
// the estimate of kappa (usually within 3 of the truth, never above it) and the second order.
// The result's own rounding, once per operation of a chain of n (a product of n pivots, the
// back substitution's sums), adds n u:
//
//     error_bound(kappa, rho, n, u) = (10 kappa rho + 1) n u.
//
// Without that term, 10 kappa rho n u is the rate at which iterative refinement with these
// factors contracts an error: it decides only whether refinement converges (below 0.1), the
// corrections themselves then bounding the error, rounding included, so the rounding term
// does not belong there (Rounding::left_out); where it does not converge, ||x|| itself bounds
// the error.
#pragma once

#include "linalg/check/rounding_bounds.h"

// The unit roundoffs of double (rounding_bounds.h's) and of double-double arithmetic.
constexpr double kDoubleU = kUnit;
constexpr double kDoubleDoubleU = 0x1p-104;

// Whether the result's own rounding, n u, is counted.
enum class Rounding { counted, left_out };

// (10 kappa growth + 1) n u, or 10 kappa growth n u with the rounding left out.
double error_bound(double kappa, double growth, int n, double u,
                   Rounding rounding = Rounding::counted);
