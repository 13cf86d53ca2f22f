// Checking what the elimination without row exchanges printed, and a careful computation of
// the same quantity where it may be wrong.
//
// The elimination takes its pivots in order, however small; where one is small against the
// entries, digits are lost. Afterwards a cheap sign (the growth of the eliminated entries
// against the typed ones, a diagonal product out of range, a singular verdict) decides whether
// the careful computation runs; at small orders it always runs, as it costs less than reading
// the matrix. The careful computation is Gaussian elimination with partial pivoting, in
// double-double at small orders and with the fast kernels at large ones, with the determinant
// kept as a mantissa and a binary exponent, and a 1-norm condition estimate (Hager, Higham) on
// its factors. Where its result, printed, differs from the stated one, the careful result is
// printed instead, with one warning line; where no double computation can be trusted to the
// printed digits, the line says so.
#pragma once

#include <string>

#include "linalg/matrix.h"

// What the determinant screen prints: the value ("%lf") and one warning line or nothing.
struct CheckedValue {
    double value = 0;
    std::string warning;
};

// What the determinant's check keeps of the matrix as typed: a copy, its largest |entry| (NaN
// where an entry is a NaN or infinite) and its margin of diagonal dominance, made as it is
// read (read_matrix_kept) or, for a
// matrix already in memory, by keep_for_check in one pass in parallel parts.
struct KeptMatrix {
    Matrix a;
    double largest = 0;
    double margin = 0;  // of diagonal dominance by rows (linalg/matrix_io.h)
};
KeptMatrix keep_for_check(const Matrix& a, int n);

// typed: what was kept before the elimination, used up here; eliminated: the
// matrix after determinant_by_elimination, which returned `stated` and said whether it
// exchanged rows; its factors are made from it in place.
CheckedValue check_determinant(KeptMatrix& typed, Matrix& eliminated, int n, double stated,
                               bool exchanged);

// What the solver prints: the singular message or [I | X] (the stated matrix, or `result`
// when replaced), then one warning line or nothing.
struct CheckedSolution {
    bool singular = false;
    bool replaced = false;
    Matrix result;
    std::string warning;
};

// a (n x n), b (n x m) as typed; stated: the reduced [I | X] when the stated reduction found
// A regular, nullptr when it called it singular; largest_u: the largest |entry| of U after
// the stated forward elimination (0 when it stopped early).
// factors: those of A = L U the stated forward elimination met (gauss_jordan's), where
// check_uses_factors(n) and they were kept; otherwise nullptr or empty. With them, a result
// of a large order that shows no growth is checked by its residual (below).
// largest_a, largest_b: the largest |entry| of a and of b (NaN where one is a NaN or
// infinite), where the caller found them reading the matrices; negative: found here.
CheckedSolution check_solution(const Matrix& a, int n, const Matrix& b, int m,
                               const Matrix* stated, double largest_u,
                               const Matrix* factors = nullptr, double largest_a = -1,
                               double largest_b = -1);

// Whether check_solution at order n wants the stated factors kept.
bool check_uses_factors(int n);

// Copies U (on and above the diagonal of the forward-eliminated a) into factors and returns
// its largest |entry| as largest_upper does, in one pass in parallel parts.
double keep_upper(const Matrix& a, int n, Matrix& factors);

// The largest |a[i][k]| over i <= k < w, rows 0 ... n-1: U after forward elimination.
double largest_upper(const Matrix& a, int n, int w);

// Whether the square matrix of order n (as doubles, exactly) is singular: 1 singular, 0
// regular, -1 not decided (the determinant's bound needs more primes than are tried).
int exactly_singular(const Matrix& a, int n);
