// Rigorous bounds on the residual of a stated solution X of A X = B, for the matrices as
// typed: t_ij >= |(B' - T X)_ij| for every T within u_a of A and B' within u_b of B
// entrywise (rounding_bounds.h), however X was found. They hold for every input: nothing is
// sampled, every entry of the residual is formed.
//
// Wide (the product kernel): N = A with its diagonal zeroed, P = fl(N X) by multiply_into, and
// R = fl(fl(B - fl(a_ii x_ij)) - P). Taking the diagonal out leaves the kernel's rounding,
// gamma_n (|N| |X|)_ij, on the small terms only (for a matrix dominant by its diagonal the
// diagonal term is most of |A| |X|, and its rounding is then one u rather than n u).
// (|N| |X|)_ij <= c_ij = min(s_i xi_j, w_i sigma_j), s_i and w_i the sum and the largest of
// row i of |N|, xi_j and sigma_j the largest and the sum of column j of |X|. Then
//   |B' - T X|_ij <= (1 + 2u) |R_ij| + (u + u_b) |b_ij| + (3u + u_a) |a_ii x_ij|
//                    + (gamma_n + u_a) c_ij + eta terms.
// Narrow (a compensated dot product per row, Ogita, Rump and Oishi's Dot2 in four chains):
// r_i = b_i - sum_k a_ik x_k with |r_i - exact| <= 2u |r_i| + 2 gamma_n^2 (|b_i| + S_i),
// S_i = sum_k |a_ik x_k| formed beside it, and T's part u_a S_i.
#pragma once

#include <vector>

#include "linalg/check/inverse_bound.h"
#include "linalg/matrix.h"

struct ResidualBounds {
    bool ok = false;             // false: entries out of the range the bounds hold in
    std::vector<double> column;  // rho_j = max_i t_ij
    std::vector<double> row;     // wide only: sum_j t_ij, for ||R||_inf
    double x_norm = 0;           // wide only: ||X||_inf, rounded up
};

// X: n x m in columns x0 ... x0 + m - 1 of x; B: b (n x m, columns from 0), or the identity
// (exactly, u_b unused) where b is nullptr and m == n.
ResidualBounds wide_residual_bounds(const Matrix& a, int n, const RowScan& rows, const Matrix* b,
                                    int m, const Matrix& x, int x0, double u_a, double u_b);

// The same for the listed columns only, each by compensated dot products: rho_j into
// column[j] (column sized m by the caller); false out of range.
bool narrow_residual_bounds(const Matrix& a, int n, const Matrix* b, const Matrix& x, int x0,
                            const std::vector<int>& columns, double u_a, double u_b,
                            std::vector<double>& column);
