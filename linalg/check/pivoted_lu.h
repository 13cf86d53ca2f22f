// Gaussian elimination with partial pivoting on the fast kernels, for the checks at large
// orders, and solutions refined on its factors.
//
// P A = L U with L's multipliers stored below the diagonal (the unit diagonal unstored) and
// P as the swaps of the elimination and, built from them once, as the original row of each
// position. rho, the growth, is the largest |entry of U| over the largest |entry of A|.
//
// Refinement (Wilkinson; Higham, 12.1): x from the factors, then for at most four steps the
// residual r = b - A x in double-double from A as typed (exact products, compensated sums),
// d = (L U)^-1 P r, x := x + d. Where 10 kappa rho n u < 0.1 (error_bound with the rounding
// left out) the steps contract the error, and the error left is below the last correction
// |d_i| and the rounding of x + d; otherwise only ||x|| bounds it.
#pragma once

#include <vector>

#include "linalg/matrix.h"

struct FastLU {
    Matrix lu;
    std::vector<int> swaps;  // the elimination's: row i was exchanged with row swaps[i]
    std::vector<int> order;  // row i of P A is row order[i] of A
    bool singular = false;   // the elimination met a zero pivot column
    double growth = 1;
};

// The factors of lu (taken over); largest_a: the largest |entry| of A.
FastLU fast_lu(Matrix lu, int n, double largest_a);

// Columns of B up to which the large orders solve with the factors and refine, rather than
// reduce [P A | P B] again.
constexpr int kRefinedColumns = 16;

// x := (L U)^-1 P x, P given as the original row of each position.
void lu_solve(const Matrix& lu, const std::vector<int>& order, std::vector<double>& x);

// Column c of X = A^-1 B from the factors, refined, into column n + c of result, and a bound
// on the error of each entry into column c of bound; rel: 10 kappa rho n u.
void refine_column(const Matrix& a, const Matrix& lu, const std::vector<int>& order,
                   const Matrix& b, int c, double rel, Matrix& result, Matrix& bound);
