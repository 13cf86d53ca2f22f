// Upper bounds on the sums of absolute products, T[i][j] = sum_k |A[i][k]| |B[k][j]|, the
// measure of every rounding error of an entry of A B, through the product kernel and a block
// of columns at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "linalg/matrix.h"

// Room of doubles left as the allocation found them (for what is written before it is read):
// grown where it is smaller than asked, and kept for the next use.
struct DoubleRoom {
    std::unique_ptr<double[]> data;
    std::size_t size = 0;
    double* at_least(std::size_t n) {
        if (size < n) {
            data.reset();  // the old room goes first
            data.reset(new double[n]);
            size = n;
        }
        return data.get();
    }
};

// Calls visit(p, i0, i1, j0, j1, t) for part p of `parts` of the rows (split as part_start
// splits ra; [i0, i1), never empty) of each block of columns [j0, j1) of A (ra x ca) B (ca x
// cb): the parts of a block on the kernel threads at once, the blocks in increasing j0. There
// T[i][j] <= t[i - i0][j - j0] wherever that is a number; NaN where no bound could be formed
// (a number of A's row or B's column not finite, or beyond 2^450 in magnitude). t is the
// bound's own, in `room` (grown to abs_product_room doubles where smaller, and left to the
// caller to use again), reused from one block to the next.
void abs_product_bounds(
    const Matrix& a, int ra, int ca, const Matrix& b, int cb, int parts, DoubleRoom& room,
    const std::function<void(int, int, int, int, int, const double* const*)>& visit);

// The doubles of room abs_product_bounds takes.
std::size_t abs_product_room(double ra, double ca, double cb);

// Doubles abs_product_bounds makes at most beside A and B, room included (and the product
// kernel's own).
double abs_product_bound_doubles(double ra, double ca, double cb);
