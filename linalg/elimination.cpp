// Forward Gaussian elimination, blocked (backward elimination: linalg/elimination_backward.cpp).
//
// Forward elimination, pivots i = 0 ... n-2:
//   f[j][i] = a[j][i] / a[i][i]   (a[j][i] after the updates of pivots 0 ... i-1)
//   a[j][k] = a[j][k] - f[j][i] * a[i][k]   for j > i, in increasing i for every element.
// Backward elimination is the same with i = n-1 ... 1, rows j < i, in decreasing i.
//
// Pivots are taken in blocks of up to KernelSizes::block. The pivots' columns are the panel; the rows
// below (forward) or above (backward) the block are its later rows. For one block every
// element still receives the block's pivots in their order:
//   A  the panel part of the pivot rows, row after row (each needs the rows before it);
//   B  the rest of the pivot rows, in chunks of columns: in sub-blocks of kSub rows, each first takes the pivots
//      of the earlier sub-blocks as register tiles, then those of its own rows one by one;
//      the finished rows are packed into column strips for D;
//   C  the panel part of the later rows, kPanelRows rows at once, which gives their
//      multipliers;
//   D  the rest of the later rows: register tiles of 6 (or 4) rows x 8 columns take all of the
//      block's pivots at once, in order, from the packed strips.
// B and C run side by side, then D: threads split B by columns and C, D by rows. No element
// is touched by two threads at once, and each sees the same operations in the same order as
// in the plain loop, so the result is the same bits for any block size or thread count.
//
// A zero pivot ends its block early; its row exchange is then done with every earlier pivot
// applied to the whole matrix, exactly as in the plain loop.
#include "linalg/elimination.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/progress.h"
#include "linalg/elimination_block.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

// The share of forward elimination's work done before pivot p: each pivot updates the rows
// below it over the whole width (work ~ rows left squared), or only right of the pivot when
// just the determinant is wanted (~ cubed).
double forward_done(int n, int p, bool whole) {
    double left = static_cast<double>(n - p) / n;
    return 1.0 - (whole ? left * left : left * left * left);
}

// The exchange at a zero pivot: the first later row with a non-zero entry in column i moves
// up and the old pivot row, negated, takes its place. False when there is none.
bool exchange_rows(Matrix& a, int n, int w, int i) {
    for (int j = i + 1; j < n; ++j) {
        if (j == n - 1 && a[n - 1][i] == 0.0) return false;
        if (a[j][i] != 0.0) {
            double* ri = a[i];
            double* rj = a[j];
            for (int k = 0; k < w; ++k) {
                double t = ri[k];
                ri[k] = rj[k];
                rj[k] = -t;
            }
            return true;
        }
    }
    return true;
}

// Partial pivoting for the block of pivots p0 ... pe-1: the panel of the rows p0 ... n-1 is
// eliminated on a copy, column by column, to see which row holds the largest entry at each
// stage; that row is exchanged into place in a (whole rows, no sign change) and recorded in
// swaps[i]. The copy does the same operations as the elimination that follows, so that
// elimination meets exactly the pivots chosen here. Stops at a column that is zero at and
// below its pivot, leaving it for eliminate's zero test.
void choose_pivots(Matrix& a, int n, int w, int p0, int pe, int* swaps) {
    const RowKernels& K = row_kernels();
    const int rows = n - p0, b = pe - p0;
    std::vector<double> s(static_cast<std::size_t>(rows) * b);
    for (int r = 0; r < rows; ++r)
        std::copy(a[p0 + r] + p0, a[p0 + r] + pe, &s[static_cast<std::size_t>(r) * b]);
    for (int c = 0; c < b; ++c) {
        int best = c;
        for (int r = c + 1; r < rows; ++r)
            if (std::fabs(s[static_cast<std::size_t>(r) * b + c]) >
                std::fabs(s[static_cast<std::size_t>(best) * b + c]))
                best = r;
        const double pivot = s[static_cast<std::size_t>(best) * b + c];
        if (pivot == 0.0) return;
        swaps[p0 + c] = p0 + best;
        if (best != c) {
            double* sc = &s[static_cast<std::size_t>(c) * b];
            std::swap_ranges(sc, sc + b, &s[static_cast<std::size_t>(best) * b]);
            std::swap_ranges(a[p0 + c], a[p0 + c] + w, a[p0 + best]);
        }
        for (int r = c + 1; r < rows; ++r) {
            double* sr = &s[static_cast<std::size_t>(r) * b];
            K.sub_scaled(sr, sr[c] / pivot, &s[static_cast<std::size_t>(c) * b], c + 1, b);
        }
    }
}

// The multipliers of the block of kp pivots from p0, out of the workspace into keep[j][i],
// j > i, before the next block reuses it.
void keep_multipliers(const EliminationWorkspace& ws, Matrix& keep, int n, int p0, int kp) {
    const int parts = parts_for(2.0 * (n - p0) * kp, n - p0);
    run_parts(parts, [&](int p) {
        for (int j = p0 + 1 + part_start(n - p0 - 1, parts, p);
             j < p0 + 1 + part_start(n - p0 - 1, parts, p + 1); ++j) {
            const int count = std::min(kp, j - p0);
            std::copy(ws.frows[j], ws.frows[j] + count, keep[j] + p0);
        }
    });
}

bool eliminate(Matrix& a, int n, int w, int* swaps, Matrix* keep = nullptr,
               bool* exchanged = nullptr, double* largest_u = nullptr) {
    if (largest_u) {
        *largest_u = n > 0 ? std::fabs(a[0][0]) : 0;
        if (n > 0 && !std::isfinite(a[0][0])) *largest_u = NAN;
        if (keep && n == 1) (*keep)[0][0] = a[0][0];
    }
    if (n < 2) return true;
    const RowKernels& K = row_kernels();
    // With w == n only the determinant is wanted: columns at or left of a pivot are never
    // read again, so pivot q updates columns q+1 ... only. Otherwise every column is shown.
    const bool whole = w > n;
    EliminationWorkspace ws(a, n, w);
    std::vector<double> saved(ws.block);

    int p0 = 0;
    while (p0 < n - 1) {
        progress_update(forward_done(n, p0, whole), 1.0);
        const int pe = std::min(p0 + ws.block, n - 1);  // the panel: columns p0 ... pe-1
        if (swaps) choose_pivots(a, n, w, p0, pe, swaps);
        if (a[p0][p0] == 0.0) {
            if (!exchange_rows(a, n, w, p0)) return false;
            if (exchanged) *exchanged = true;
            // The rows kept so far no longer line up with the exchanged ones.
            if (keep) *keep = Matrix();
            keep = nullptr;
        }
        auto first_col = [&](int q) { return whole ? p0 : q + 1; };

        // A: pivot rows over the panel. A later zero pivot ends the block before it; that
        // row is put back as it was and is treated as a later row.
        int p1 = pe;
        for (int r = p0 + 1; r < pe; ++r) {
            double* ar = a[r];
            std::copy(ar + p0, ar + pe, saved.begin());
            double* fr = ws.frows[r];
            for (int q = p0; q < r; ++q) {
                double f = ar[q] / a[q][q];
                fr[q - p0] = f;
                K.sub_scaled(ar, f, a[q], first_col(q), pe);
            }
            if (ar[r] == 0.0) {
                std::copy(saved.begin(), saved.begin() + (pe - p0), ar + p0);
                p1 = r;
                break;
            }
        }

        PivotBlock b;
        b.kp = p1 - p0;
        for (int s = 0; s < b.kp; ++s) {
            b.piv[s] = p0 + s;
            b.u[s] = a[p0 + s];
        }
        b.lo = p0;
        b.hi = pe;
        b.r0 = p1;
        b.r1 = n;
        b.whole = whole;
        if (whole) b.out.add(0, p0);
        b.out.add(pe, w);
        if (largest_u) {
            // The pivot rows' panel part is finished by A; the rest as B finishes it.
            b.keep_u = true;
            b.upper = keep;
            b.u_end = n;
            b.largest = keep_rows(ws.rows.data(), b.piv, b.kp, p0, pe, keep);
        }
        apply_block(K, ws, b);
        if (largest_u) *largest_u = larger(*largest_u, b.largest);
        if (keep) keep_multipliers(ws, *keep, n, p0, b.kp);
        p0 = p1;
    }
    if (largest_u) {
        // The last row, never a pivot row here, holds U's last entry.
        const int last[] = {n - 1};
        *largest_u = larger(*largest_u, keep_rows(ws.rows.data(), last, 1, n - 1, n, keep));
    }
    return true;
}

}  // namespace

bool eliminate_forward(Matrix& a, int n, int w, bool* exchanged, double* largest_u) {
    if (exchanged) *exchanged = false;
    return eliminate(a, n, w, nullptr, nullptr, exchanged, largest_u);
}

bool eliminate_forward_keeping(Matrix& a, int n, int w, Matrix& factors, double& largest_u) {
    return eliminate(a, n, w, nullptr, &factors, nullptr, &largest_u);
}

bool eliminate_forward_pivoting(Matrix& a, int n, int* swaps) {
    for (int i = 0; i < n; ++i) swaps[i] = i;
    return eliminate(a, n, n, swaps);
}
