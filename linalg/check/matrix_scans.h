// One pass over a matrix for what the checks need of it, in parallel parts of rows (a pass
// over memory, counted as several operations an element): the largest |entry| of a region
// (NaN where one of them is a NaN or infinite: such a matrix has no exact value to be right
// about), a copy made on the way, the norms of the factors an elimination left.
#pragma once

#include "linalg/matrix.h"

// What the determinant's check keeps of the matrix as typed: a copy, its largest |entry| (NaN
// where an entry is a NaN or infinite) and its margin of diagonal dominance, made as it is
// read (read_and_echo_kept, linalg/matrix_io.h) or, for a matrix already in memory, by
// keep_for_check.
struct KeptMatrix {
    Matrix a;
    double largest = 0;
    double margin = 0;  // of diagonal dominance by rows (linalg/matrix_io.h)
};
KeptMatrix keep_for_check(const Matrix& a, int n);

// The largest |a[i][k]| over rows 0 ... n-1 and columns 0 ... w-1.
double largest_entry(const Matrix& a, int n, int w);

// The largest |a[i][k]| over i <= k < w, rows 0 ... n-1: U after forward elimination.
double largest_upper(const Matrix& a, int n, int w);

// The factors the forward elimination of a determinant left, summed up in one pass: U on and
// above the diagonal, and below it a[j][k], j > k, the entry pivot k eliminated, which divided
// by the pivot is the multiplier L[j][k] used, bit for bit.
struct FactorSums {
    double largest_u = 0;  // the largest |U entry|, NaN where one is a NaN or infinite
    double l_norm = 0;     // ||L||_inf, the unit diagonal included
    double u_norm = 0;     // ||U||_inf
};
FactorSums factor_sums(const Matrix& a, int n);

// Puts L in place of what the determinant's elimination left below the diagonal (the unit
// diagonal unstored), for the factors of A = L U.
void multipliers_in_place(Matrix& a, int n);
