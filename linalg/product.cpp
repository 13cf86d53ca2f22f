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
#include <vector>

#include "linalg/kernel_sizes.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

// Strips one part packs.
constexpr int kPackStrips = 16;

int split(int count, int parts, int p) {
    return static_cast<int>(static_cast<long long>(count) * p / parts);
}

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

}  // namespace

std::size_t product_workspace_doubles(int ra, int ca, int cb) {
    if (ra == 0 || cb == 0 || ca == 0) return 0;
    const ProductShape p = shape_for(ca, cb);
    // The packed block and the three row tables (pointers as wide as doubles).
    return static_cast<std::size_t>(p.depth) * p.columns + static_cast<std::size_t>(ra) * 2 +
           static_cast<std::size_t>(ca);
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
    for (int j0 = 0; j0 < cb; j0 += shape.columns) {
        const int j1 = std::min(cb, j0 + shape.columns);
        const int strips = (j1 - j0 + kStripWidth - 1) / kStripWidth;
        const int pack_units = (strips + kPackStrips - 1) / kPackStrips;
        for (int k0 = 0; k0 < ca; k0 += shape.depth) {
            const int kb = std::min(shape.depth, ca - k0);
            const std::size_t stride = static_cast<std::size_t>(kb) * kStripWidth;
            int parts = parts_for(static_cast<double>(kb) * (j1 - j0), pack_units);
            run_parts(parts, [&](int p) {
                int s0 = split(pack_units, parts, p) * kPackStrips;
                int s1 = std::min(strips, split(pack_units, parts, p + 1) * kPackStrips);
                if (s0 < s1)
                    K.pack(packed.data() + static_cast<std::size_t>(s0) * stride, stride,
                           brows.data() + k0, kb, j0 + s0 * kStripWidth,
                           std::min(j1, j0 + s1 * kStripWidth));
            });
            // The packed strips start at column j0: the row pointers are shifted to match.
            parts = parts_for(static_cast<double>(ra) * kb * (j1 - j0), units);
            run_parts(parts, [&](int p) {
                int i0 = split(units, parts, p) * row_unit;
                int i1 = std::min(ra, split(units, parts, p + 1) * row_unit);
                for (int i = i0; i < i1; ++i) {
                    arows[i] = a[i] + k0;
                    rrows[i] = r[i] + j0;
                }
                // The first run of terms starts every element from 0.0.
                (k0 == 0 ? K.apply_first : K.apply_add)(rrows.data() + i0, i1 - i0,
                                                        arows.data() + i0, packed.data(), stride,
                                                        kb, 0, j1 - j0, tiling);
            });
        }
    }
}
