#pragma once

#include <vector>

#include "console/typed_decimal.h"
#include "linalg/matrix.h"

// Gauss-Jordan reduction of the augmented matrix c (n pivot rows, w = n + m columns) in place:
// forward elimination, then, unless A is singular, backward elimination and division of each
// row by its pivot, leaving [I | A^-1 B]. between_stages, when given, runs after a forward
// elimination that found a pivot in every column (the solver's pause). Returns false when A
// is singular: a column without a non-zero entry at or below its pivot, or a determinant
// (the product of the diagonal) of exactly 0.0. largest_u, when given, receives the largest
// |entry| of U after a forward elimination that found a pivot in every column.
// factors, when given, receives the factors of A = L U that the forward elimination met (the
// multipliers below the diagonal, U on and above it), or is left empty (0 rows) where a zero
// pivot made a row exchange or A is singular; an n x n one given is filled in place.
// identity_off, when given, receives how far the reduced left part is from I, as
// normalise_rows finds it.
bool gauss_jordan(Matrix& c, int n, int w, void (*between_stages)() = nullptr,
                  double* largest_u = nullptr, Matrix* factors = nullptr,
                  double* identity_off = nullptr);

// Solves A X = B for A of order n and B of n rows and m columns, showing every stage: the
// augmented matrix [A | B], a pause, then [I | X] with "%.10f " or the singular message, and
// a pause. A and B are only read. typed_a and typed_b, when given (orders up to
// kExactOrder), are A and B as typed: the result printed is then decided exactly for them.
void solve_augmented(const Matrix& A, int n, const Matrix& B, int m,
                     const std::vector<TypedDecimal>* typed_a = nullptr,
                     const std::vector<TypedDecimal>* typed_b = nullptr);

// Main menu item 3: A x = b by Gauss-Jordan elimination.
void linear_system_screen();
