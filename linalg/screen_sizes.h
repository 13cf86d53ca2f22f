// What the matrix screens make for the sizes typed (console/size_entry.h reads them), in
// doubles: the matrices and the kernels' workspaces together.
#pragma once

#include <climits>
#include <cmath>

#include "linalg/check/checks.h"
#include "linalg/elimination.h"
#include "linalg/matrix.h"
#include "linalg/product.h"

// Doubles of an augmented n x (n + m) matrix; a width beyond int counts as too large.
inline double augmented_doubles(double n, double m) {
    return n + m > INT_MAX ? HUGE_VAL : matrix_doubles(n, n + m);
}

// What the solver makes for [A | B] of n x (n + m): the augmented matrix, the elimination's
// workspace on it and what its check makes.
inline double solver_doubles(double n, double m) {
    return augmented_doubles(n, m) + elimination_workspace_doubles(n, n + m) +
           solution_check_doubles(n);
}

// The product's result (ra x cb) and the kernel's workspace.
inline double product_doubles(double ra, double ca, double cb) {
    return matrix_doubles(ra, cb) + product_workspace_doubles(ra, ca, cb);
}
