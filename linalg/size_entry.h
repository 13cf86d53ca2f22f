// Sizes typed by the user for the matrix screens: never negative, and never more than memory
// holds. A refused size is read again at once, after a short message, before anything is made.
#pragma once

#include <climits>
#include <cmath>

#include "console/console.h"
#include "linalg/elimination.h"
#include "linalg/matrix.h"
#include "linalg/product.h"

// need(n): the doubles every matrix made for a size n takes together.
template <class Need>
int read_size_that_fits(Need need) {
    for (;;) {
        int n = read_size();
        if (fits_in_memory(need(static_cast<double>(n)))) return n;
        say_too_large();
    }
}

// Two sizes typed together ("%d%d"), the rest of their line dropped afterwards. When either
// is negative, or need(a, b) doubles would not fit, both are read again.
template <class Need>
void read_size_pair_that_fits(int& a, int& b, Need need) {
    for (;;) {
        read_int_pair(a, b);
        if (a < 0 || b < 0) {
            flush_input();
            print_text(kNegativeSize);
        } else if (!fits_in_memory(need(static_cast<double>(a), static_cast<double>(b)))) {
            say_too_large();
        } else {
            flush_input();
            return;
        }
    }
}

// Doubles of an augmented n x (n + m) matrix; a width beyond int counts as too large.
inline double augmented_doubles(double n, double m) {
    return n + m > INT_MAX ? HUGE_VAL : matrix_doubles(n, n + m);
}

// What the solver makes for [A | B] of n x (n + m): the augmented matrix and the elimination's
// workspace on it.
inline double solver_doubles(double n, double m) {
    return augmented_doubles(n, m) + elimination_workspace_doubles(n, n + m);
}

// The product's result (ra x cb) and the kernel's workspace.
inline double product_doubles(double ra, double ca, double cb) {
    return matrix_doubles(ra, cb) + product_workspace_doubles(ra, ca, cb);
}
