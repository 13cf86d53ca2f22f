// The 1-norm condition of a matrix, estimated from its LU factors.
#pragma once

#include <vector>

#include "linalg/matrix.h"

// lu: unit lower L below the diagonal (the multipliers themselves), U on and above it, of
// P A = L U for some row permutation P. An estimate of ||A^-1||_1 (inf where U has a zero).
double inverse_norm1_estimate(const Matrix& lu, int n);
// The same for ||A^-1||_inf, the largest row sum of |A^-1|.
double inverse_norm_inf_estimate(const Matrix& lu, int n);

// x := (L U)^-1 x with the same factors: rows in blocks of a fixed size, the work of each
// block that does not wait on its own rows on the kernel threads, every sum in an order that
// does not depend on the thread count.
void solve_with_factors(const Matrix& lu, int n, std::vector<double>& x);

// The largest column sum of |a|.
double norm1(const Matrix& a, int n);
