// Matrix product R = A * B, blocked.
//
//   R[i][j] = 0.0, then R[i][j] = A[i][k] * B[k][j] + R[i][j] for k = 0 ... ca-1.
//
// B is taken in blocks of at most KernelSizes::product_columns columns (of even width) by at
// most kBlockTerms terms, in increasing k: those rows of the block are packed into strips of
// 8 columns, and a register tile of 8, 6 or 4 rows x 8 or 16 columns of R takes a run of
// product_depth terms before it goes back to R until the next run. Each element still takes
// its terms one by one in increasing k, rounded after every product and every sum, so the
// bits are those of the plain loop.
//
// Threads split the packing by columns, and the block's products into parts of R, each a
// group of rows over a range of columns that takes every run of the block's terms in turn:
// one barrier per block, not per run, and the part's tiles of R stay in cache from run to
// run. The cut is chosen for the thread count (cut_for): equal parts whose count is a whole
// number of rounds, and wide and tall enough that the packed strips and the rows of A they
// read from the shared cache serve many products each. With parts by rows alone, at order
// 1000 on 15 threads a part had 16 to 24 rows, and every part read the whole packed block.
//
// The packing buffer is at most kBlockTerms x product_columns doubles, and never more than
// B itself: memory stays a small multiple of the data for any shape.
#include "linalg/product.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/progress.h"
#include "linalg/kernel_sizes.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

// Strips one part packs.
constexpr int kPackStrips = 16;
// Rows of B packed at once, at most: a block of runs of terms, each element of R going
// through memory once per block (once per 1024 operations or so), and the progress moving
// between blocks.
constexpr int kBlockTerms = 512;
// Rows of R whose terms of A are copied out together, at most.
constexpr int kGroupRows = 128;
// Columns of R per unit of a part's width: two strips, one 512-bit register tile.
constexpr int kUnitColumns = 2 * kStripWidth;

int ceil_div(long long a, long long b) { return static_cast<int>((a + b - 1) / b); }

struct ProductShape {
    int depth;    // terms per run
    int terms;    // terms per packed block, whole runs (or all of them)
    int columns;  // columns of B per packed block, a whole number of strips
};

ProductShape shape_for(int ca, int cb) {
    const KernelSizes& s = kernel_sizes();
    ProductShape p;
    p.depth = std::max(1, std::min(s.product_depth, ca));
    p.terms = std::min(ca, std::max(1, kBlockTerms / p.depth) * p.depth);
    // As wide as product_columns lets, in blocks of even width.
    const int widest = std::max(kStripWidth, s.product_columns / kStripWidth * kStripWidth);
    const int strips = ceil_div(cb, kStripWidth);
    const int blocks = ceil_div(strips, widest / kStripWidth);
    p.columns = ceil_div(strips, blocks) * kStripWidth;
    return p;
}

int a_rows_for(int ra) {
    const int tile = kernel_sizes().tile_rows;
    return std::min(ra, std::max(1, kGroupRows / tile) * tile);
}

// How a block of R (rows x columns) is cut into parts: `rows` groups of whole register
// tiles by `cols` ranges of whole units, each part one group's rows over one range.
struct Cut {
    int rows = 1, cols = 1;
};

// The cut that should finish first on `threads` threads: parts of equal size taken a round
// at a time, so the rounds count; and a part with few rows reads its packed strips for few
// products, one with few columns its rows of A: rows r and columns c of a part give
// r c / (r + c) products per element read.
Cut cut_for(int rows, int columns, int threads) {
    const int tile = kernel_sizes().tile_rows;
    const int tiles = ceil_div(rows, tile), units = ceil_div(columns, kUnitColumns);
    Cut best;
    if (threads <= 1) return best;
    double best_cost = HUGE_VAL;
    const int most = 16 * threads;
    for (int gr = 1; gr <= std::min(tiles, most); ++gr) {
        const int group = ceil_div(tiles, gr);
        if (ceil_div(tiles, group) != gr) continue;  // the same cut as a smaller gr
        for (int gc = 1; gc <= std::min(units, most / gr); ++gc) {
            const int range = ceil_div(units, gc);
            if (ceil_div(units, range) != gc) continue;
            const double r = 1.0 * group * tile, c = 1.0 * range * kUnitColumns;
            const double reuse = r * c / (r + c);
            const int rounds = ceil_div(gr * gc, threads);
            // Reading costs about as much as the products where each element read serves
            // 8 of them (from the shared L3, every thread at once); and the last round ends
            // about half a part late, a thread being slower than the others (the machine
            // may be busy), so that a few rounds of smaller parts finish sooner than one.
            const double cost = (rounds + 0.5) * r * c * (1 + 8 / reuse);
            if (cost < best_cost) {
                best_cost = cost;
                best.rows = gr;
                best.cols = gc;
            }
        }
    }
    return best;
}

// The threads' room for their copies of rows of A, one after another by slot:
// kept from one product to the next, as a fresh block would cost more to map and clear than
// the copy saves. Made on the calling thread, before the threads start.
std::vector<double> a_rooms;

double* rooms_of_a(std::size_t doubles_each, int threads) {
    const std::size_t doubles = doubles_each * static_cast<std::size_t>(threads);
    if (a_rooms.size() < doubles) {
        // The old room goes first: the workspace counts one room, not two.
        std::vector<double>().swap(a_rooms);
        a_rooms.resize(doubles);
    }
    return a_rooms.data();
}

}  // namespace

double product_workspace_doubles(double ra, double ca, double cb) {
    if (ra <= 0 || cb <= 0 || ca <= 0) return 0;
    const KernelSizes& s = kernel_sizes();
    const double depth = std::min<double>(s.product_depth, ca);
    const double terms = std::min(ca, std::max(1.0, std::floor(kBlockTerms / depth)) * depth);
    const double columns = std::min<double>(std::max(kStripWidth, s.product_columns),
                                            std::ceil(cb / kStripWidth) * kStripWidth);
    const double a_rows = std::min<double>(ra, std::max(1, kGroupRows / s.tile_rows) * s.tile_rows);
    // Threads at work on the largest block: one for small products.
    const double units = std::min(std::ceil(ra / s.tile_rows) * std::ceil(columns / kUnitColumns), 1e9);
    const int threads =
        parts_for(ra * terms * columns, static_cast<int>(units)) > 1 ? kernel_threads() : 1;
    // The packed block of B, each thread's rows of A, and the tables of rows (a pointer as
    // wide as a double).
    return terms * columns + threads * a_rows * depth + ca + 2 * ra;
}

void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    if (ra == 0 || cb == 0) return;
    std::vector<const double*> arows(ra), brows(ca);
    std::vector<double*> rrows(ra);
    for (int i = 0; i < ra; ++i) {
        arows[i] = a[i];
        rrows[i] = r[i];
    }
    for (int k = 0; k < ca; ++k) brows[k] = b[k];
    multiply_rows(arows.data(), ra, ca, brows.data(), cb, rrows.data());
}

void multiply_rows(const double* const* a, int ra, int ca, const double* const* brows, int cb,
                   double* const* r) {
    if (ra == 0 || cb == 0) return;
    if (ca == 0) {
        for (int i = 0; i < ra; ++i) std::fill(r[i], r[i] + cb, 0.0);
        return;
    }
    const RowKernels& K = row_kernels();
    const KernelSizes& sizes = kernel_sizes();
    const Tiling tiling{sizes.tile_rows, sizes.run_bytes};
    const int tile = tiling.rows;
    const ProductShape shape = shape_for(ca, cb);
    std::vector<double> packed(static_cast<std::size_t>(shape.terms) * shape.columns);
    // Rows of A copied at once.
    const int a_rows = a_rows_for(ra);
    const std::size_t a_part = static_cast<std::size_t>(a_rows) * shape.depth;

    for (int j0 = 0; j0 < cb; j0 += shape.columns) {
        const int j1 = std::min(cb, j0 + shape.columns);
        const int strips = (j1 - j0 + kStripWidth - 1) / kStripWidth;
        const int pack_units = (strips + kPackStrips - 1) / kPackStrips;
        const int tiles = ceil_div(ra, tile), units = ceil_div(j1 - j0, kUnitColumns);
        for (int t0 = 0; t0 < ca; t0 += shape.terms) {
            progress_update(static_cast<double>(j0) * ca + t0, static_cast<double>(cb) * ca);
            const int tb = std::min(shape.terms, ca - t0);
            // Each run of terms packed on its own, as one block of strips: a run's rows of
            // strip s start at packed + d0 * width + s * (kb * 8), d0 the run's first term.
            const std::size_t width = static_cast<std::size_t>(strips) * kStripWidth;
            // A copy costs about as much as several multiply-adds: packing is split sooner.
            int parts = parts_for(8.0 * tb * (j1 - j0), pack_units);
            run_parts(parts, [&](int p) {
                int s0 = part_start(pack_units, parts, p) * kPackStrips;
                int s1 = std::min(strips, part_start(pack_units, parts, p + 1) * kPackStrips);
                if (s0 >= s1) return;
                for (int d0 = 0; d0 < tb; d0 += shape.depth) {
                    const int kb = std::min(shape.depth, tb - d0);
                    const std::size_t stride = static_cast<std::size_t>(kb) * kStripWidth;
                    K.pack(packed.data() + d0 * width + static_cast<std::size_t>(s0) * stride,
                           stride, brows + t0 + d0, kb, j0 + s0 * kStripWidth,
                           std::min(j1, j0 + s1 * kStripWidth));
                }
            });
            // Each part takes its rows of R over its columns through every run of the
            // block's terms: with one group of rows, its tiles of R stay in cache from one
            // run to the next. Its rows of A are copied out a group and a run at a time, each
            // row's run of terms contiguous, so a tile's multipliers share cache lines with
            // nothing else.
            const double work = static_cast<double>(ra) * tb * (j1 - j0);
            const bool split_up = parts_for(work, tiles * units) > 1;
            const Cut cut = split_up ? cut_for(ra, j1 - j0, kernel_threads()) : Cut{};
            parts = cut.rows * cut.cols;
            double* rooms = rooms_of_a(a_part, std::min(parts, kernel_threads()));
            run_parts_with_slots(parts, [&](int p, int slot) {
                // Parts that share their columns run side by side: their strips are read
                // from the shared cache once.
                const int gi = p % cut.rows, gc = p / cut.rows;
                const int i0 = std::min(ra, part_start(tiles, cut.rows, gi) * tile);
                const int i1 = std::min(ra, part_start(tiles, cut.rows, gi + 1) * tile);
                const int c0 = std::min(j1 - j0, part_start(units, cut.cols, gc) * kUnitColumns);
                const int c1 = std::min(j1 - j0, part_start(units, cut.cols, gc + 1) * kUnitColumns);
                if (i0 >= i1 || c0 >= c1) return;
                double* ap = rooms + static_cast<std::size_t>(slot) * a_part;
                double* rrows[kGroupRows];
                const double* arows[kGroupRows];
                // Run by run, each run's strips in cache while the groups go over them.
                for (int d0 = 0; d0 < tb; d0 += shape.depth) {
                    const int kb = std::min(shape.depth, tb - d0);
                    const std::size_t stride = static_cast<std::size_t>(kb) * kStripWidth;
                    const double* up = packed.data() + d0 * width +
                                       static_cast<std::size_t>(c0 / kStripWidth) * stride;
                    for (int g = i0; g < i1; g += a_rows) {
                        const int ge = std::min(i1, g + a_rows);
                        for (int i = g; i < ge; ++i) {
                            double* dst = ap + static_cast<std::size_t>(i - g) * kb;
                            std::copy(a[i] + t0 + d0, a[i] + t0 + d0 + kb, dst);
                            arows[i - g] = dst;
                            rrows[i - g] = r[i] + j0;
                        }
                        // The first run of terms starts every element from 0.0.
                        (t0 + d0 == 0 ? K.apply_first : K.apply_add)(rrows, ge - g, arows, up,
                                                                    stride, kb, c0, c1, tiling);
                    }
                }
            });
        }
    }
}
