#pragma once

#include "linalg/matrix.h"

// R = A * B for A of ra x ca and B of ca x cb; R must be ra x cb. Each R[i][j] starts at 0.0
// and takes A[i][k] * B[k][j] + R[i][j] for k = 0 ... ca-1 in increasing k, each step
// rounded to double; faster versions keep that order per element.
void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r);
// The same on rows given by where they start: a[i] (ca numbers), b[k] and r[i] (cb each).
void multiply_rows(const double* const* a, int ra, int ca, const double* const* b, int cb,
                   double* const* r);

// Doubles multiply_into allocates for itself, beside A, B and R.
// (in double, for sizes checked before anything is made).
double product_workspace_doubles(double ra, double ca, double cb);
