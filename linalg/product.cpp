// Matrix product R = A * B, blocked.
//
//   R[i][j] = 0.0, then R[i][j] = A[i][k] * B[k][j] + R[i][j] for k = 0 ... ca-1.
//
// B is taken in blocks of at most KernelSizes::product_columns columns, and within a block the
// terms product_depth at a time, in increasing k: those rows of the block are packed into
// strips of 8 columns, and a register tile of 6 (or 4) rows x 8 columns of R takes the whole
// run of terms before it goes back to R until the next run. Each element still takes its terms
// one by one in increasing k, rounded after every product and every sum, so the bits are those
// of the plain loop. Threads split the packing by columns and the rows of R.
//
// The packing buffer is at most product_depth x product_columns doubles, and never more than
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
// Register tiles of rows whose terms of A are copied out together.
constexpr int kARowTiles = 16;

struct ProductShape {
    int depth;    // terms per run
    int columns;  // columns of B per block, a whole number of strips
};

ProductShape shape_for(int ca, int cb) {
    const KernelSizes& s = kernel_sizes();
    ProductShape p;
    p.depth = std::max(1, std::min(s.product_depth, ca));
    const int widest = std::max(kStripWidth, s.product_columns / kStripWidth * kStripWidth);
    p.columns = std::min(widest, (cb + kStripWidth - 1) / kStripWidth * kStripWidth);
    return p;
}

int a_rows_for(int ra) { return std::min(ra, kARowTiles * kernel_sizes().tile_rows); }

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
    const double columns = std::min<double>(std::max(kStripWidth, s.product_columns),
                                            std::ceil(cb / kStripWidth) * kStripWidth);
    const double a_rows = std::min<double>(ra, kARowTiles * s.tile_rows);
    // Threads at work on the largest run of terms: one for small products.
    const double units = std::min(std::ceil(ra / s.tile_rows), 1e9);
    const int threads = parts_for(ra * depth * columns, static_cast<int>(units));
    // The packed block of B, each thread's rows of A, and the three row tables (pointers as
    // wide as doubles).
    return depth * columns + std::min(threads, kernel_threads()) * a_rows * depth + 2 * ra + ca;
}

void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    if (ra == 0 || cb == 0) return;
    if (ca == 0) {
        for (int i = 0; i < ra; ++i) std::fill(r[i], r[i] + cb, 0.0);
        return;
    }
    const RowKernels& K = row_kernels();
    const KernelSizes& sizes = kernel_sizes();
    const Tiling tiling{sizes.tile_rows, sizes.run_bytes};
    const int row_unit = tiling.rows;  // rows of R per unit of work: whole register tiles
    const ProductShape shape = shape_for(ca, cb);
    std::vector<double*> rrows(ra);
    std::vector<const double*> arows(ra);
    std::vector<const double*> brows(ca);
    for (int i = 0; i < ra; ++i) rrows[i] = r[i];
    for (int k = 0; k < ca; ++k) brows[k] = b[k];
    std::vector<double> packed(static_cast<std::size_t>(shape.depth) * shape.columns);
    const int units = (ra + row_unit - 1) / row_unit;
    // Rows of A copied at once.
    const int a_rows = a_rows_for(ra);
    const std::size_t a_part = static_cast<std::size_t>(a_rows) * shape.depth;

    for (int j0 = 0; j0 < cb; j0 += shape.columns) {
        const int j1 = std::min(cb, j0 + shape.columns);
        const int strips = (j1 - j0 + kStripWidth - 1) / kStripWidth;
        const int pack_units = (strips + kPackStrips - 1) / kPackStrips;
        for (int k0 = 0; k0 < ca; k0 += shape.depth) {
            progress_update(static_cast<double>(j0) * ca + k0, static_cast<double>(cb) * ca);
            const int kb = std::min(shape.depth, ca - k0);
            const std::size_t stride = static_cast<std::size_t>(kb) * kStripWidth;
            // A copy costs about as much as several multiply-adds: packing is split sooner.
            int parts = parts_for(8.0 * kb * (j1 - j0), pack_units);
            run_parts(parts, [&](int p) {
                int s0 = part_start(pack_units, parts, p) * kPackStrips;
                int s1 = std::min(strips, part_start(pack_units, parts, p + 1) * kPackStrips);
                if (s0 < s1)
                    K.pack(packed.data() + static_cast<std::size_t>(s0) * stride, stride,
                           brows.data() + k0, kb, j0 + s0 * kStripWidth,
                           std::min(j1, j0 + s1 * kStripWidth));
            });
            // The packed strips start at column j0: the rows of R are shifted to match. The
            // part's rows of A are copied out in groups, each row's run of terms contiguous,
            // so a tile's multipliers share cache lines with nothing else.
            parts = parts_for(static_cast<double>(ra) * kb * (j1 - j0), units);
            double* rooms = rooms_of_a(a_part, std::min(parts, kernel_threads()));
            run_parts_with_slots(parts, [&](int p, int slot) {
                int i0 = part_start(units, parts, p) * row_unit;
                int i1 = std::min(ra, part_start(units, parts, p + 1) * row_unit);
                double* ap = rooms + static_cast<std::size_t>(slot) * a_part;
                for (int g = i0; g < i1; g += a_rows) {
                    const int ge = std::min(i1, g + a_rows);
                    for (int i = g; i < ge; ++i) {
                        double* dst = ap + static_cast<std::size_t>(i - g) * kb;
                        std::copy(a[i] + k0, a[i] + k0 + kb, dst);
                        arows[i] = dst;
                        rrows[i] = r[i] + j0;
                    }
                    // The first run of terms starts every element from 0.0.
                    (k0 == 0 ? K.apply_first : K.apply_add)(rrows.data() + g, ge - g,
                                                            arows.data() + g, packed.data(),
                                                            stride, kb, 0, j1 - j0, tiling);
                }
            });
        }
    }
}
