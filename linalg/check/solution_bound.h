// Whether a stated solution X of A X = B (the solver's x, the inverse, A^-1 B) prints right
// for the matrices as typed, by bounds that hold for every input.
//
// With T, B' the typed matrices and R' = B' - T X, the exact solution is T^-1 B' and
//     X - T^-1 B' = -T^-1 R',   so   |x_ij - exact_ij| <= ||T^-1||_inf max_i |R'_ij|.
// ||T^-1||_inf comes from Varah's bound where A is dominant by rows, from X itself where X is
// meant to be A^-1 (B = I), otherwise from a right approximate inverse made by the same
// elimination (inverse_bound.h). The residual bounds (residual_bounds.h): compensated, per
// column, up to kNarrowColumns columns; through the product kernel for wider X, where a
// column whose entries that bound cannot vouch for is taken again compensated.
#pragma once

#include <cmath>

#include "linalg/matrix.h"

// Columns up to which every column's residual is compensated.
constexpr int kNarrowColumns = 16;

// Whether `value`, printed, is right for every exact value within err of it.
using PrintsRight = bool (*)(double value, double err);

struct SolutionVerdict {
    bool vouched = false;
    double inverse_norm = HUGE_VAL;  // the bound on ||T^-1||_inf used (HUGE_VAL: none)
    int retaken = 0;                 // wide columns taken again compensated
};

// stated: [I | X], n x (n + m). b: n x m, or nullptr for the identity (m == n). a_inexact,
// b_inexact: whether some typed number of A, of B did not convert to its double exactly.
// identity_off: how far stated's left part is from I where the reduction found it as it
// finished (normalise_rows; NaN for a NaN), or negative for a scan here.
SolutionVerdict stated_solution_vouched(const Matrix& a, int n, const Matrix* b, int m,
                                        const Matrix& stated, bool a_inexact, bool b_inexact,
                                        PrintsRight prints_right, double identity_off = -1);
