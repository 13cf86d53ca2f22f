// Gaussian elimination, blocked.
//
// Forward elimination, pivots i = 0 ... n-2:
//   f[j][i] = a[j][i] / a[i][i]   (a[j][i] after the updates of pivots 0 ... i-1)
//   a[j][k] = a[j][k] - f[j][i] * a[i][k]   for j > i, in increasing i for every element.
// Backward elimination is the same with i = n-1 ... 1, rows j < i, in decreasing i.
//
// Pivots are taken in blocks of kBlock. For one block, with its pivot rows and its columns
// (the panel), every element still receives the block's updates in pivot order:
//   A  the panel part of the pivot rows, row after row (each needs the rows before it);
//   B  the rest of the pivot rows, in column strips side by side;
//   C  the panel part of every later row, each row on its own, which gives its multipliers;
//   D  the rest of every later row: a tile of rows x 8 columns takes all of the block's
//      pivots at once, in order, while it sits in registers.
// Threads split B by columns and C, D by rows. No element is touched by two threads, and
// each sees the same operations in the same order as in the plain loop, so the result is the
// same bits for any block size or thread count.
//
// A zero pivot ends its block early; its row exchange is then done with every earlier pivot
// applied to the whole matrix, exactly as in the plain loop.
#include "linalg/elimination.h"

#include <algorithm>
#include <vector>

#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

constexpr int kBlock = 64;
// Column strips of the pivot rows (step B); a multiple of 8 keeps strips aligned.
constexpr int kStrip = 256;
// Rows per tile of step D; parts of C and D are whole tiles.
constexpr int kTileRows = 4;

// Part p of `count` units split into `parts` nearly equal runs.
int split(int count, int parts, int p) {
    return static_cast<int>(static_cast<long long>(count) * p / parts);
}

// The columns of a block that are not in its panel: [0, lo_end) and [hi_begin, w).
struct Outside {
    int lo_end;
    int hi_begin;
    int w;
    int count() const { return lo_end + (w - hi_begin); }
};

// Rows c[0 .. m-1] take the kb pivots u (multipliers f[r][q]) over the outside columns
// [k0, k1) clipped to them.
void apply_outside(const RowKernels& K, double* const* c, int m, const double* const* f,
                   const double* const* u, int kb, const Outside& out, int k0, int k1) {
    if (kb == 0 || m == 0) return;
    int a0 = k0, a1 = std::min(k1, out.lo_end);
    if (a0 < a1) K.tile_sub(c, m, f, u, kb, a0, a1);
    int b0 = std::max(k0, out.hi_begin), b1 = std::min(k1, out.w);
    if (b0 < b1) K.tile_sub(c, m, f, u, kb, b0, b1);
}

// Step B: pivot row r (r = 1 ... kp-1 of rows[]) takes the pivots u[0 .. r-1] over the outside
// columns. Strips of columns are independent; within one, the rows go in order.
void pivot_rows_outside(const RowKernels& K, double* const* rows, const double* const* f,
                        const double* const* u, int kp, const Outside& out) {
    if (kp <= 1 || out.count() == 0) return;
    int strips = (out.w + kStrip - 1) / kStrip;
    double work = 0.5 * kp * kp * out.count();
    int parts = parts_for(work, strips);
    run_parts(parts, [&](int p) {
        int k0 = split(strips, parts, p) * kStrip;
        int k1 = std::min(out.w, split(strips, parts, p + 1) * kStrip);
        for (int r = 1; r < kp; ++r) apply_outside(K, rows + r, 1, f + r, u, r, out, k0, k1);
    });
}

// The rows, their multiplier rows and the pivot rows of one block, as pointer lists for
// the tile kernels.
struct Workspace {
    std::vector<double> f;             // kBlock multipliers per row of the matrix
    std::vector<double*> rows;         // rows[j] = a[j]
    std::vector<const double*> frows;  // frows[j] = multipliers of row j
    std::vector<const double*> u;      // the block's pivot rows in the order they act

    Workspace(Matrix& a, int n)
        : f(static_cast<std::size_t>(n) * kBlock), rows(n), frows(n), u(kBlock) {
        for (int j = 0; j < n; ++j) {
            rows[j] = a[j];
            frows[j] = f.data() + static_cast<std::size_t>(j) * kBlock;
        }
    }
    double* fr(int j) { return f.data() + static_cast<std::size_t>(j) * kBlock; }
};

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

bool eliminate_forward(Matrix& a, int n, int w) {
    if (n < 2) return true;
    const RowKernels& K = row_kernels();
    // With w == n only the determinant is wanted: columns at or left of a pivot are never
    // read again, so pivot q updates columns q+1 ... only. Otherwise every column is shown.
    const bool whole = w > n;
    Workspace ws(a, n);
    std::vector<double> saved(kBlock);

    int p0 = 0;
    while (p0 < n - 1) {
        if (a[p0][p0] == 0.0 && !exchange_rows(a, n, w, p0)) return false;
        const int pe = std::min(p0 + kBlock, n - 1);  // the panel: columns p0 ... pe-1
        auto first_col = [&](int q) { return whole ? p0 : q + 1; };

        // A: pivot rows over the panel. A later zero pivot ends the block before it; that
        // row is put back as it was and is treated as a later row.
        int p1 = pe;
        for (int r = p0 + 1; r < pe; ++r) {
            double* ar = a[r];
            std::copy(ar + p0, ar + pe, saved.begin());
            double* fr = ws.fr(r);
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
        const int kp = p1 - p0;
        for (int q = 0; q < kp; ++q) ws.u[q] = a[p0 + q];
        const Outside out{whole ? p0 : 0, pe, w};

        // B: the pivot rows beyond the panel.
        pivot_rows_outside(K, ws.rows.data() + p0, ws.frows.data() + p0, ws.u.data(), kp, out);

        // C and D: every later row.
        const int later = n - p1;
        const int tiles = (later + kTileRows - 1) / kTileRows;
        double work = static_cast<double>(later) * kp * (out.count() + kBlock);
        int parts = parts_for(work, tiles);
        run_parts(parts, [&](int p) {
            int j0 = p1 + split(tiles, parts, p) * kTileRows;
            int j1 = std::min(n, p1 + split(tiles, parts, p + 1) * kTileRows);
            for (int j = j0; j < j1; ++j) {
                double* aj = a[j];
                double* fj = ws.fr(j);
                for (int q = p0; q < p1; ++q) {
                    double f = aj[q] / a[q][q];
                    fj[q - p0] = f;
                    K.sub_scaled(aj, f, a[q], first_col(q), pe);
                }
            }
            apply_outside(K, ws.rows.data() + j0, j1 - j0, ws.frows.data() + j0, ws.u.data(),
                          kp, out, 0, w);
        });
        p0 = p1;
    }
    return true;
}

double diagonal_product(const Matrix& a, int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= a[i][i];
    return p;
}

void eliminate_backward(Matrix& a, int n, int w) {
    if (n < 2) return;
    const RowKernels& K = row_kernels();
    Workspace ws(a, n);

    int b1 = n;
    while (b1 > 1) {
        // Pivots b1-1 down to b0; their panel is columns b0 ... b1-1; later rows are 0 ... b0-1.
        const int b0 = std::max(b1 - kBlock, 0);
        const int kp = b1 - b0;
        for (int t = 0; t < kp; ++t) ws.u[t] = a[b1 - 1 - t];
        // Row pointers of the block in the order the pivots act (decreasing row), so that
        // pivot row b1-1-t takes the pivots u[0 .. t-1] as step B expects.
        std::vector<double*> prow(kp);
        std::vector<const double*> pf(kp);
        for (int t = 0; t < kp; ++t) {
            prow[t] = a[b1 - 1 - t];
            pf[t] = ws.frows[b1 - 1 - t];
        }

        // A: pivot rows over the panel, from the bottom up.
        for (int t = 1; t < kp; ++t) {
            double* ar = prow[t];
            double* fr = ws.fr(b1 - 1 - t);
            for (int s = 0; s < t; ++s) {
                int q = b1 - 1 - s;
                double f = ar[q] / a[q][q];
                fr[s] = f;
                K.sub_scaled(ar, f, a[q], b0, b1);
            }
        }
        const Outside out{b0, b1, w};

        // B: the pivot rows beyond the panel.
        pivot_rows_outside(K, prow.data(), pf.data(), ws.u.data(), kp, out);

        // C and D: every row above the block.
        const int tiles = (b0 + kTileRows - 1) / kTileRows;
        double work = static_cast<double>(b0) * kp * (out.count() + kBlock);
        int parts = parts_for(work, tiles);
        run_parts(parts, [&](int p) {
            int j0 = split(tiles, parts, p) * kTileRows;
            int j1 = std::min(b0, split(tiles, parts, p + 1) * kTileRows);
            for (int j = j0; j < j1; ++j) {
                double* aj = a[j];
                double* fj = ws.fr(j);
                for (int s = 0; s < kp; ++s) {
                    int q = b1 - 1 - s;
                    double f = aj[q] / a[q][q];
                    fj[s] = f;
                    K.sub_scaled(aj, f, a[q], b0, b1);
                }
            }
            apply_outside(K, ws.rows.data() + j0, j1 - j0, ws.frows.data() + j0, ws.u.data(),
                          kp, out, 0, w);
        });
        b1 = b0;
    }
}

void normalise_rows(Matrix& a, int n, int w) {
    const RowKernels& K = row_kernels();
    int parts = parts_for(static_cast<double>(n) * w * 4, n);
    run_parts(parts, [&](int p) {
        for (int j = split(n, parts, p); j < split(n, parts, p + 1); ++j) {
            double* rj = a[j];
            K.divide(rj, rj[j], 0, w);
        }
    });
}
