// The Hurwitz matrix of a polynomial and copies of its leading blocks.
//
// Row 0 holds a1, a3, a5, ...; row 1 holds a0, a2, a4, ...; every further pair of rows
// repeats the first pair one column to the right, zeros entering on the left.
#include "poly/hurwitz.h"

Matrix hurwitz_matrix(const double* a, int n) {
    Matrix h(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            long idx = 2L * j + 1 - i;
            h[i][j] = idx >= 0 && idx <= n ? a[idx] : 0.0;
        }
    return h;
}

Matrix copy_leading_minor(const Matrix& m, int k) {
    Matrix c(k, k);
    for (int i = 0; i < k; ++i)
        for (int j = 0; j < k; ++j) c[i][j] = m[i][j];
    return c;
}
