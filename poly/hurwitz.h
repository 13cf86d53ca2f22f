// Stability by the Hurwitz criterion: a polynomial a[0] s^n + ... + a[n] with a[0] > 0 has
// all its roots in the left half-plane exactly when the leading principal minors D1 ... Dn
// of its Hurwitz matrix are all positive.
#pragma once

#include "linalg/matrix.h"

// Main menu item 5: stability by the Hurwitz criterion.
void hurwitz_screen();

// The n x n Hurwitz matrix of a (n+1 coefficients, highest power first):
// H[i][j] = a[2j + 1 - i] where 0 <= 2j + 1 - i <= n, else 0.
Matrix hurwitz_matrix(const double* a, int n);

// A new k x k matrix holding the top-left k x k block of m.
Matrix copy_leading_minor(const Matrix& m, int k);

// d[k-1] = Dk, the determinant of the top-left k x k block of h (order n), for k = 1 ... n,
// each with the bits determinant_by_elimination gives for a copy of that block. Returns how
// many of them came from the one elimination of the whole matrix; the rest were eliminated
// block by block because a zero pivot made the whole elimination exchange rows.
int hurwitz_minors(const Matrix& h, int n, double* d);
