// The blocked update of Gaussian elimination that forward and backward elimination share
// (linalg/elimination.cpp, linalg/elimination_backward.cpp): one block of pivots applied to
// the rest of their own rows and to the later rows, steps B, C and D of the plan there.
//
// Every element receives the block's pivots in their order, each product and difference
// rounded on its own, whichever thread takes it and however the columns are chunked: the
// same bits as the plain loop.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "linalg/kernel_sizes.h"
#include "linalg/matrix.h"
#include "linalg/row_kernels.h"

// Pivot rows per sub-block of step B.
constexpr int kSub = 6;
// Rows per unit of steps C and D: whole groups of eliminate_panel and of the register tiles
// (of 6 or 4 rows).
constexpr int kRowUnit = 24;

// Strips of kStripWidth columns that hold `columns` columns.
inline int strips_of(int columns) { return (columns + kStripWidth - 1) / kStripWidth; }

// Columns [k0, k1) and where their strips start among the packed pivot rows.
struct ColumnRange {
    int k0, k1, strip0;
};

// The columns of the pivot and later rows outside the panel: at most two ranges.
struct OutsideColumns {
    ColumnRange r[2];
    int ranges = 0;
    int strips = 0;
    int columns = 0;
    void add(int k0, int k1) {
        if (k0 >= k1) return;
        r[ranges++] = {k0, k1, strips};
        strips += strips_of(k1 - k0);
        columns += k1 - k0;
    }
};

struct PivotBlock {
    int kp = 0;                   // pivots, in the order they act
    int piv[kPanelMax];           // pivot s: row and column piv[s]
    const double* u[kPanelMax];   // row piv[s]
    int lo = 0, hi = 0;           // the panel: columns [lo, hi)
    int r0 = 0, r1 = 0;           // the later rows: [r0, r1)
    bool whole = true;            // every panel column of the later rows, or right of the pivot
    OutsideColumns out;
    // Forward elimination that keeps U: the pivot rows' columns up to u_end, right of their
    // diagonal, go to upper (unless null) as each chunk of them is finished, and their largest
    // |entry| into `largest` (NaN for a NaN or an infinity).
    bool keep_u = false;
    Matrix* upper = nullptr;
    int u_end = 0;
    double largest = 0;
};

// Columns [k0, k1) of the finished rows piv[0 .. kp-1] (each from its own diagonal on): copied
// to upper where given, and their largest |entry|, NaN for a NaN or an infinity.
double keep_rows(const double* const* rows, const int* piv, int kp, int k0, int k1,
                 Matrix* upper);

// The larger of two such results, NaN staying NaN.
inline double larger(double a, double b) {
    return std::isnan(a) || std::isnan(b) ? NAN : std::fmax(a, b);
}

// Pivots per block for order n: never more than there are.
inline int block_for(int n) {
    return std::max(1, std::min({kernel_sizes().block, kPanelMax, n - 1}));
}

// The multipliers of every row (`block` per row, in pivot order) and the packed pivot rows.
struct EliminationWorkspace {
    int block;
    Tiling tiling;
    int chunk;
    std::vector<double> f;
    std::vector<double*> rows;   // rows[j] = a[j]
    std::vector<double*> frows;  // frows[j] = multipliers of row j
    std::vector<double> packed;

    EliminationWorkspace(Matrix& a, int n, int w)
        : block(block_for(n)),
          tiling{kernel_sizes().tile_rows, kernel_sizes().run_bytes},
          chunk(std::max(kStripWidth, kernel_sizes().chunk / kStripWidth * kStripWidth)),
          f(static_cast<std::size_t>(n) * block),
          rows(n),
          frows(n),
          packed(static_cast<std::size_t>(strips_of(w) + 2) * block * kStripWidth) {
        for (int j = 0; j < n; ++j) {
            rows[j] = a[j];
            frows[j] = f.data() + static_cast<std::size_t>(j) * block;
        }
    }
};

// Steps B, C and D of one block.
void apply_block(const RowKernels& K, EliminationWorkspace& ws, PivotBlock& b);
