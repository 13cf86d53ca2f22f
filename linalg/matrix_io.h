// Entry and echo of matrices, as every screen does them.
#pragma once

#include <string_view>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/check/matrix_scans.h"
#include "linalg/matrix.h"

// Reads rows x cols numbers in row order, nothing printed between them, a row at a time as
// console/number_entry.h reads them (a matrix of one column as one list).
// typed, when given, receives each number as typed too, in the same order (for the exact
// results of small orders); so do the readers below.
void read_matrix(Matrix& m, int rows, int cols, std::vector<TypedDecimal>* typed = nullptr);

// How a screen asks for a matrix and shows it back.
struct MatrixPrompt {
    std::string_view ask;   // printed before the numbers are read
    std::string_view echo;  // the heading of the numbers shown back
    int decimals;           // each number shown back with "%.<decimals>f" and two spaces
};

// ask, then the numbers read, then echo and the numbers shown back.
void read_and_echo(Matrix& m, int rows, int cols, const MatrixPrompt& prompt,
                   std::vector<TypedDecimal>* typed = nullptr);

// The same for the determinant's matrix of order n, keeping what its check needs of the
// matrix as typed (linalg/check/matrix_scans.h) as it is read: the copy (made before ask is printed, as
// m is, so a refusal for memory comes before any number is typed), the largest |number| (NaN
// where one is a NaN or infinite) and the least over the rows of |a_ii| less the sum of the
// row's other |a_ik| (positive where the matrix is strictly diagonally dominant by rows).
// What is found here costs nothing beside the reading.
KeptMatrix read_and_echo_kept(Matrix& m, int n, const MatrixPrompt& prompt,
                              std::vector<TypedDecimal>* typed = nullptr);

// The margin of diagonal dominance of row i of the order-n matrix a, as above.
double row_margin(const double* row, int i, int n);

// Each row: every element as printf("%.<decimals>f") followed by sep, then row_end.
void print_matrix(const Matrix& m, int rows, int cols, int decimals, std::string_view sep,
                  std::string_view row_end = "\n");
