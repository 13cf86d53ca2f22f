// Entry and echo of matrices, as every screen does them.
#pragma once

#include <string_view>

#include "linalg/matrix.h"

// Reads rows x cols numbers in row order, nothing printed between them, a row at a time as
// console/number_entry.h reads them (a matrix of one column as one list).
void read_matrix(Matrix& m, int rows, int cols);

// The same, each number also into copy (as large as m), and the largest |number| read: NaN
// where one is a NaN or infinite. margin, when given (a square matrix), receives the least over
// the rows of |a_ii| less the sum of the row's other |a_ik|: positive where the matrix is
// strictly diagonally dominant by rows. What is found here costs nothing beside the reading.
double read_matrix_kept(Matrix& m, Matrix& copy, int rows, int cols, double* margin = nullptr);

// The margin of diagonal dominance of row i of the order-n matrix a, as above.
double row_margin(const double* row, int i, int n);

// Each row: every element as printf("%.<decimals>f") followed by sep, then row_end.
void print_matrix(const Matrix& m, int rows, int cols, int decimals, std::string_view sep,
                  std::string_view row_end = "\n");
