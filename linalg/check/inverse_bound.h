// Rigorous upper bounds on ||T^-1||_inf for every matrix T that the typed matrix may stand
// for: T = A + D with |D| <= u_a |A| entrywise (u_a the typed numbers' unit, rounding_bounds.h).
//
// Varah: a matrix strictly dominant by rows, margin m = min_i (|t_ii| - sum_{k != i} |t_ik|)
// > 0, has ||T^-1||_inf <= 1 / m. For T within u_a of A, m >= min_i (|a_ii| (1 - u_a) -
// (1 + u_a) s_i) with s_i the off-diagonal sum; the computed sums are corrected by
// gamma_n of the row's absolute sum.
//
// From a right approximate inverse Y: with R = I - T Y and ||R||_inf <= beta < 1, T Y = I - R
// is regular, T^-1 = Y (I - R)^-1 and ||T^-1|| <= ||Y|| / (1 - beta). R is formed with the
// product kernel, its rounding bounded by gamma_n |A| |Y| whose row sums are |A| times the row
// sums of |Y| (exact in O(n^2)), and T's own part u_a |A| |Y| the same way.
#pragma once

#include <vector>

#include "linalg/matrix.h"

// What one pass over the rows of A finds for the bounds.
struct RowScan {
    std::vector<double> diag;     // |a_ii|
    std::vector<double> off_sum;  // sum over k != i of |a_ik|, rounded up
    std::vector<double> off_max;  // max over k != i of |a_ik|
    double norm_inf = 0;          // ||A||_inf, rounded up
    double largest = 0;           // max |a_ik|
    double margin = 0;            // a lower bound on T's margin of dominance (<= 0: none)
    bool finite = true;
};
RowScan scan_rows(const Matrix& a, int n, double u_a);

// Varah's bound from the scan, HUGE_VAL where T need not be dominant.
double inverse_norm_dominant(const RowScan& rows);

// The bound from Y, n x n in columns y0 ... y0 + n - 1 of y; HUGE_VAL where beta >= 1 or
// entries leave the range where the product's rounding bound holds.
// beta, where given, receives the bound on ||I - T Y||_inf.
double inverse_norm_from(const Matrix& a, int n, double u_a, const RowScan& rows,
                         const Matrix& y, int y0, double* beta = nullptr);

// [A | I] reduced by the screens' elimination (without row exchanges but at a zero pivot):
// Y = A^-1 approximately in columns n ... 2n-1; an empty matrix where it calls A singular.
Matrix approximate_inverse(const Matrix& a, int n);

// The bound from an approximate inverse that the elimination of the screens (without row
// exchanges but at a zero pivot) makes of [A | I]: O(n^3), for a matrix not dominant.
// order, where given: row i of P A is row order[i] of A, [P A | P] then reduced without
// exchanges (the pivoted elimination's rows).
double inverse_norm_by_elimination(const Matrix& a, int n, double u_a, const RowScan& rows,
                                   const std::vector<int>* order = nullptr);
