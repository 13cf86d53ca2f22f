// Gaussian elimination, blocked.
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
#include "linalg/kernel_sizes.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

// Pivot rows per sub-block of step B.
constexpr int kSub = 6;
// Rows per unit of steps C and D: whole groups of eliminate_panel and of the register tiles
// (of 6 or 4 rows).
constexpr int kRowUnit = 24;

// The share of forward elimination's work done before pivot p: each pivot updates the rows
// below it over the whole width (work ~ rows left squared), or only right of the pivot when
// just the determinant is wanted (~ cubed).
double forward_done(int n, int p, bool whole) {
    double left = static_cast<double>(n - p) / n;
    return 1.0 - (whole ? left * left : left * left * left);
}

int strips_of(int columns) { return (columns + kStripWidth - 1) / kStripWidth; }

// Columns [k0, k1) and where their strips start among the packed pivot rows.
struct Range {
    int k0, k1, strip0;
};

// The columns of the pivot and later rows outside the panel: at most two ranges.
struct Outside {
    Range r[2];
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

struct Block {
    int kp = 0;                   // pivots, in the order they act
    int piv[kPanelMax];           // pivot s: row and column piv[s]
    const double* u[kPanelMax];   // row piv[s]
    int lo = 0, hi = 0;           // the panel: columns [lo, hi)
    int r0 = 0, r1 = 0;           // the later rows: [r0, r1)
    bool whole = true;            // every panel column of the later rows, or right of the pivot
    Outside out;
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
                 Matrix* upper) {
    double m = 0;
    bool nan = false;
    for (int s = 0; s < kp; ++s) {
        const int r = piv[s];
        const double* src = rows[r];
        double* dst = upper ? (*upper)[r] : nullptr;
        for (int k = std::max(k0, r); k < k1; ++k) {
            const double v = src[k], a = std::fabs(v);
            if (dst) dst[k] = v;
            m = a > m ? a : m;
            nan |= v != v;
        }
    }
    return nan || std::isinf(m) ? NAN : m;
}

// The larger of two such results, NaN staying NaN.
double larger(double a, double b) { return std::isnan(a) || std::isnan(b) ? NAN : std::fmax(a, b); }

// Pivots per block for order n: never more than there are.
int block_for(int n) { return std::max(1, std::min({kernel_sizes().block, kPanelMax, n - 1})); }

}  // namespace

double elimination_workspace_doubles(double n, double w) {
    if (n < 2) return 0;
    const double block = std::min<double>(std::min(kernel_sizes().block, kPanelMax), n - 1);
    const double strips = std::ceil(w / kStripWidth);
    // Multipliers, packed pivot rows, the two row tables (pointers as wide as doubles) and
    // the saved panel row.
    return n * block + (strips + 2) * block * kStripWidth + 2 * n + block;
}

namespace {

// The multipliers of every row (`block` per row, in pivot order) and the packed pivot rows.
struct Workspace {
    int block;
    Tiling tiling;
    int chunk;
    std::vector<double> f;
    std::vector<double*> rows;   // rows[j] = a[j]
    std::vector<double*> frows;  // frows[j] = multipliers of row j
    std::vector<double> packed;

    Workspace(Matrix& a, int n, int w)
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
void apply_block(const RowKernels& K, Workspace& ws, Block& b) {
    const int kp = b.kp;
    const std::size_t stride = static_cast<std::size_t>(kp) * kStripWidth;
    double* packed = ws.packed.data();

    // B, with the packing of the finished pivot rows, and C at the same time: both read only
    // what step A left, and they write apart.
    std::vector<Range> chunks;
    for (int i = 0; i < b.out.ranges; ++i) {
        const Range& rg = b.out.r[i];
        for (int k = rg.k0; k < rg.k1; k += ws.chunk)
            chunks.push_back(
                {k, std::min(k + ws.chunk, rg.k1), rg.strip0 + (k - rg.k0) / kStripWidth});
    }
    const int nchunks = static_cast<int>(chunks.size());
    const int later = std::max(0, b.r1 - b.r0);
    const int units = (later + kRowUnit - 1) / kRowUnit;
    const int panel = b.hi - b.lo;
    const int b_parts = parts_for(0.5 * kp * kp * b.out.columns, nchunks);
    const int c_parts = later ? parts_for(0.5 * later * kp * panel, units) : 0;
    std::vector<double> kept(b.keep_u ? b_parts : 0, 0.0);
    auto pivot_rows_outside = [&](int p) {
        for (int c = part_start(nchunks, b_parts, p); c < part_start(nchunks, b_parts, p + 1); ++c) {
            const Range& ch = chunks[c];
            double* up = packed + static_cast<std::size_t>(ch.strip0) * stride;
            for (int sb = 0; sb < kp; sb += kSub) {
                const int mr = std::min(kSub, kp - sb);
                double* rows[kSub];
                const double* fr[kSub];
                for (int t = 0; t < mr; ++t) {
                    rows[t] = ws.rows[b.piv[sb + t]];
                    fr[t] = ws.frows[b.piv[sb + t]];
                }
                if (sb > 0) K.apply_sub(rows, mr, fr, up, stride, sb, ch.k0, ch.k1, ws.tiling);
                for (int t = 1; t < mr; ++t)
                    for (int i = 0; i < t; ++i)
                        K.sub_scaled(rows[t], fr[t][sb + i], rows[i], ch.k0, ch.k1);
                K.pack(up + static_cast<std::size_t>(sb) * kStripWidth, stride, rows, mr, ch.k0,
                       ch.k1);
            }
            // The chunk is finished in every pivot row and still in L1: U's part of it is
            // kept now rather than by another pass over the matrix.
            if (b.keep_u && ch.k0 < b.u_end)
                kept[p] = larger(kept[p], keep_rows(ws.rows.data(), b.piv, kp, ch.k0,
                                                    std::min(ch.k1, b.u_end), b.upper));
        }
    };
    auto later_rows_panel = [&](int p) {
        const int j0 = b.r0 + part_start(units, c_parts, p) * kRowUnit;
        const int j1 = std::min(b.r1, b.r0 + part_start(units, c_parts, p + 1) * kRowUnit);
        for (int g = j0; g < j1; g += kPanelRows)
            K.eliminate_panel(ws.rows.data() + g, std::min(kPanelRows, j1 - g), b.u, b.piv, kp,
                              b.lo, b.hi, b.whole, ws.frows.data() + g);
    };
    run_parts(b_parts + c_parts, [&](int p) {
        if (p < b_parts) {
            pivot_rows_outside(p);
        } else {
            later_rows_panel(p - b_parts);
        }
    });

    for (double v : kept) b.largest = larger(b.largest, v);

    // D.
    if (later == 0) return;
    const int parts = parts_for(static_cast<double>(later) * kp * b.out.columns, units);
    run_parts(parts, [&](int p) {
        const int j0 = b.r0 + part_start(units, parts, p) * kRowUnit;
        const int j1 = std::min(b.r1, b.r0 + part_start(units, parts, p + 1) * kRowUnit);
        for (int i = 0; i < b.out.ranges; ++i) {
            const Range& rg = b.out.r[i];
            K.apply_sub(ws.rows.data() + j0, j1 - j0, ws.frows.data() + j0,
                        packed + static_cast<std::size_t>(rg.strip0) * stride, stride, kp, rg.k0,
                        rg.k1, ws.tiling);
        }
    });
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

}  // namespace

namespace {
bool eliminate(Matrix& a, int n, int w, int* swaps, Matrix* keep = nullptr,
               bool* exchanged = nullptr, double* largest_u = nullptr);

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

namespace {

// The multipliers of the block of kp pivots from p0, out of the workspace into keep[j][i],
// j > i, before the next block reuses it.
void keep_multipliers(const Workspace& ws, Matrix& keep, int n, int p0, int kp) {
    const int parts = parts_for(2.0 * (n - p0) * kp, n - p0);
    run_parts(parts, [&](int p) {
        for (int j = p0 + 1 + part_start(n - p0 - 1, parts, p);
             j < p0 + 1 + part_start(n - p0 - 1, parts, p + 1); ++j) {
            const int count = std::min(kp, j - p0);
            std::copy(ws.frows[j], ws.frows[j] + count, keep[j] + p0);
        }
    });
}

bool eliminate(Matrix& a, int n, int w, int* swaps, Matrix* keep, bool* exchanged,
               double* largest_u) {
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
    Workspace ws(a, n, w);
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

        Block b;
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

double diagonal_product(const Matrix& a, int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= a[i][i];
    return p;
}

void eliminate_backward(Matrix& a, int n, int w) {
    if (n < 2) return;
    const RowKernels& K = row_kernels();
    Workspace ws(a, n, w);

    int b1 = n;
    while (b1 > 1) {
        progress_update(1.0 * n * n - 1.0 * b1 * b1, 1.0 * n * n);
        // Pivots b1-1 down to b0; their panel is columns b0 ... b1-1; later rows are 0 ... b0-1.
        const int b0 = std::max(b1 - ws.block, 0);
        Block b;
        b.kp = b1 - b0;
        for (int s = 0; s < b.kp; ++s) {
            b.piv[s] = b1 - 1 - s;
            b.u[s] = a[b1 - 1 - s];
        }

        // A: pivot rows over the panel, from the bottom up.
        for (int t = 1; t < b.kp; ++t) {
            double* ar = a[b.piv[t]];
            double* fr = ws.frows[b.piv[t]];
            for (int s = 0; s < t; ++s) {
                int q = b.piv[s];
                double f = ar[q] / a[q][q];
                fr[s] = f;
                K.sub_scaled(ar, f, a[q], b0, b1);
            }
        }

        b.lo = b0;
        b.hi = b1;
        b.r0 = 0;
        b.r1 = b0;
        b.whole = true;
        b.out.add(0, b0);
        b.out.add(b1, w);
        apply_block(K, ws, b);
        b1 = b0;
    }
}

void normalise_rows(Matrix& a, int n, int w, double* identity_off) {
    const RowKernels& K = row_kernels();
    int parts = parts_for(static_cast<double>(n) * w * 4, n);
    std::vector<double> off(identity_off ? parts : 0, 0.0);
    run_parts(parts, [&](int p) {
        double worst = 0;
        bool nan = false;
        for (int j = part_start(n, parts, p); j < part_start(n, parts, p + 1); ++j) {
            double* rj = a[j];
            K.divide(rj, rj[j], 0, w);
            if (!identity_off) continue;
            // The row is still in L1: its distance from the identity's costs no pass.
            for (int k = 0; k < n; ++k) {
                const double v = std::fabs(rj[k] - (j == k ? 1.0 : 0.0));
                worst = v > worst ? v : worst;
                nan |= v != v;
            }
        }
        if (identity_off) off[p] = nan ? NAN : worst;
    });
    if (!identity_off) return;
    *identity_off = 0;
    for (double v : off) *identity_off = larger(*identity_off, v);
}
