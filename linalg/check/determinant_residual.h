// How far det(L U) is from det A, where L U are the factors an elimination without row
// exchanges left for A, from the residual A - L U seen through a few sign vectors.
#pragma once

#include <vector>

#include "linalg/matrix.h"

// a: the matrix as typed; lu: unit lower L below the diagonal (the multipliers themselves), U
// on and above it, of P A = L U, row i of P A being row order[i] of A (no order: P = I). An
// estimate e of |det(P A) / det(L U) - 1| (HUGE_VAL where none can be had), probabilistic: the
// first-order error's estimate plus sixteen standard deviations of it.
double determinant_residual_estimate(const Matrix& a, const Matrix& lu, int n,
                                     const std::vector<int>* order = nullptr);
