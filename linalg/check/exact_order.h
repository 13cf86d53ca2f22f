// How large the matrices are whose results are decided exactly for the numbers as typed, and
// whose numbers the screens keep as typed for it.
#pragma once

// Orders up to this get their results decided exactly: a few milliseconds at order 64.
constexpr int kExactOrder = 64;

// Whether a screen keeps the numbers of a rows x cols matrix as typed (for the product's and
// the power's checks): no more of them than a matrix of the exact path holds, so keeping
// costs nothing that shows.
inline bool keeps_typed(int rows, int cols) {
    return static_cast<double>(rows) * cols <= static_cast<double>(kExactOrder) * kExactOrder;
}
