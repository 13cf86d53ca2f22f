// Entry and echo of matrices, as every screen does them.
#pragma once

#include <string_view>

#include "linalg/matrix.h"

// Reads rows x cols numbers with read_double in row order; nothing printed between them.
void read_matrix(Matrix& m, int rows, int cols);

// The same, each number also into copy (as large as m), and the largest |number| read: NaN
// where one is a NaN or infinite. A copy made here costs nothing beside the reading.
double read_matrix_kept(Matrix& m, Matrix& copy, int rows, int cols);

// Each row: every element as printf("%.<decimals>f") followed by sep, then row_end.
void print_matrix(const Matrix& m, int rows, int cols, int decimals, std::string_view sep,
                  std::string_view row_end = "\n");
