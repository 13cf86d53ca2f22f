// The 1-norm condition of a matrix, estimated from its LU factors.
#pragma once

#include "linalg/matrix.h"

// lu: unit lower L below the diagonal (the multipliers themselves), U on and above it, of
// P A = L U for some row permutation P. An estimate of ||A^-1||_1 (inf where U has a zero).
double inverse_norm1_estimate(const Matrix& lu, int n);

// The largest column sum of |a|.
double norm1(const Matrix& a, int n);
