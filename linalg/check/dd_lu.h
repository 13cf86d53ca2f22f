// Gaussian elimination with partial pivoting in double-double, for the checks at small
// orders: about 106 bits, so its error bound, error_bound(kappa, rho, n, 2^-104), is far
// below what the printed digits need wherever the condition allows them at all.
//
// The matrix is equilibrated first: R and C, powers of two (exact), bring each row's largest
// entry, then each column's, into [0.5, 1), so P R A C = L U and a graded matrix costs the
// bounds nothing. det A = det(L U) / (det R det C), its sign from P; A x = b is solved as
// (R A C) y = R b, x = C y. kappa is ||R A C||_1 times the estimate of ||(R A C)^-1||_1 on
// the factors (linalg/check/condition_estimate.h); rho the largest |entry| of the eliminated
// matrices over the largest of R A C.
#pragma once

#include <vector>

#include "linalg/check/scaled.h"
#include "linalg/matrix.h"
#include "platform/double_double.h"

struct DdLU {
    int n = 0;
    std::vector<DoubleDouble> lu;
    std::vector<int> perm;     // row i of the factors is row perm[i] of A
    std::vector<int> row_exp;  // row i of A was multiplied by 2^-row_exp[i]
    std::vector<int> col_exp;  // then column k by 2^-col_exp[k]
    int sign = 1;
    bool singular = false;     // a pivot column was all zeros
    double growth = 1;
    double norm1 = 0;  // of R A C
    DoubleDouble& at(int i, int k) { return lu[static_cast<std::size_t>(i) * n + k]; }
};

// The factors of the order-n matrix a; f.singular where a pivot column was zero.
DdLU dd_lu(const Matrix& a, int n);

// The 1-norm condition estimate of R A C from its factors.
double kappa_of(DdLU& f);

// det A from the factors, 0 where they are singular.
Scaled dd_determinant(DdLU& f);

// x = A^-1 b for column `column` of b, rounded to double, and err[i], a bound on |error of
// x[i]| for the relative backward error `rel` of the factors (an error_bound).
void dd_solve(DdLU& f, const Matrix& b, int column, double rel, std::vector<double>& x,
              std::vector<double>& err);
