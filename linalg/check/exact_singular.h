// Exact singularity of a matrix of doubles, by its determinant modulo primes.
#pragma once

#include "linalg/matrix.h"

// Whether the square matrix of order n (as doubles, exactly) is singular: 1 singular, 0
// regular, -1 not decided (an entry is not finite, or the determinant's bound needs more
// primes than are tried).
int exactly_singular(const Matrix& a, int n);
