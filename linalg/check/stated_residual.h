// The residual check of the solver's stated result at large orders, on the factors its own
// elimination met.
//
// For a solution x of one column, the correction d = (L U)^-1 (b - A x), the residual in
// double-double from A as typed, is the error of x to first order; a second one, d2, of what
// is left of the residual after d, tells how far the first is off and whether refinement
// converges at all (it does not where the condition times the growth is near 1/u, so there
// no bound is claimed: ||d2|| must be within a tenth of ||d||). x stands where every entry
// prints right wherever within |d_i| + 10 ||d2|| its exact value lies. Up to kRefinedColumns
// columns each is checked so; a wider X (the inverse) through X v for kCombinations sign
// vectors v, the bound of row i kCombinations times the largest error of (X v)_i found.
#pragma once

#include "linalg/matrix.h"

// Sign vectors through which a wide X is checked.
constexpr int kCombinations = 4;

// Whether the stated [I | X] of [A | B] (a: n x n, b: n x m), printed, is right: its I prints
// as the identity and every entry of X holds as above. lu: the factors A = L U the stated
// forward elimination met (unit lower L below the diagonal, U on and above it).
bool stated_holds(const Matrix& a, int n, const Matrix& b, int m, const Matrix& stated,
                  const Matrix& lu);
