// Gaussian elimination kernels shared by the determinant, the solver and the Hurwitz minors.
//
// Every element a[j][k] receives its updates a[j][k] - f*a[i][k] in increasing pivot order i,
// with f = a[j][i] / a[i][i] formed once per row before the row changes, each product and
// difference rounded on its own. Any faster version must keep exactly that, so the printed
// digits never depend on how the work is scheduled.
#pragma once

#include "linalg/matrix.h"

// Doubles the elimination kernels allocate for themselves on an n x w matrix, beside it (in
// double, for sizes checked before anything is made).
double elimination_workspace_doubles(double n, double w);

// Forward elimination of the n pivot rows of a, over columns 0 ... w-1 (w >= n).
// At a pivot that is exactly 0.0 the first later row j with a[j][i] != 0.0 moves up and the
// old pivot row, negated, takes its place (exchanging rows flips the sign and negating one row
// flips it back, so the determinant is unchanged). Returns false, leaving the rest undone,
// when column i holds no non-zero entry at or below the pivot. exchanged, when given, is set
// to whether such an exchange was made.
// With w == n, pivot i updates only the columns right of it, so afterwards (without an
// exchange) a[j][i], j > i, still holds the entry that pivot i eliminated: a[j][i] / a[i][i]
// is the multiplier used, bit for bit.
// largest_u, when given, receives U's largest |entry| (NaN where one is a NaN or infinite),
// found as each row of U is finished rather than by another pass.
bool eliminate_forward(Matrix& a, int n, int w, bool* exchanged = nullptr,
                       double* largest_u = nullptr);

// The same, bit for bit, and each multiplier f[j][i] it used also goes to factors[j][i]
// (j > i) and U (a[i][k], i <= k < n) to factors[i][k] as each row of it is finished (factors
// is n x n), so that factors holds A = L U without another pass over the matrix. largest_u:
// U's largest |entry|, NaN where one is a NaN or infinite. Where a zero pivot made a row
// exchange, factors is emptied (0 rows): its rows no longer match; largest_u still holds.
bool eliminate_forward_keeping(Matrix& a, int n, int w, Matrix& factors, double& largest_u);

// Forward elimination of the order-n matrix a (only right of each pivot, as for the
// determinant) with partial pivoting: before each pivot i is used, the row at or below it with
// the largest entry in column i is exchanged into place, whole and unchanged, and swaps[i]
// records which it was (i itself when none moved). Afterwards a[j][i], j > i, holds the entry
// that pivot i eliminated, so l[j][i] = a[j][i] / a[i][i], and P A = L U. Returns false,
// leaving the rest undone, when column i is zero at and below the pivot.
bool eliminate_forward_pivoting(Matrix& a, int n, int* swaps);

// 1.0 * a[0][0] * a[1][1] * ... * a[n-1][n-1], in that order.
double diagonal_product(const Matrix& a, int n);

// Backward elimination after eliminate_forward: for i = n-1 ... 1 and rows j = i-1 ... 0,
// f = a[j][i] / a[i][i], then a[j][k] -= f * a[i][k] over every column k of the w.
void eliminate_backward(Matrix& a, int n, int w);

// Divides every row j by its own diagonal element a[j][j], taken before the row changes.
// identity_off, when given, receives the largest |a[j][k] - (j == k)| over k < n afterwards
// (NaN where one is a NaN): how far the left part is from the identity.
void normalise_rows(Matrix& a, int n, int w, double* identity_off = nullptr);
