// Matrix product R = A * B, blocked.
//
//   R[i][j] = 0.0, then R[i][j] = A[i][k] * B[k][j] + R[i][j] for k = 0 ... ca-1.
//
// The terms are taken kDepth at a time, in increasing k: those rows of B are packed into
// strips of 8 columns, and a register tile of 6 rows x 8 columns of R takes the whole run of
// terms before it goes back to R until the next run. Each element still takes its terms one
// by one in increasing k, rounded after every product and every sum, so the bits are those of
// the plain loop. Threads split the packing by columns and the rows of R.
#include "linalg/product.h"

#include <algorithm>
#include <vector>

#include "console/progress.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

constexpr int kDepth = 256;
// Rows of R per unit of work: whole register tiles.
constexpr int kRowUnit = 6;
// Strips one part packs.
constexpr int kPackStrips = 16;

int split(int count, int parts, int p) {
    return static_cast<int>(static_cast<long long>(count) * p / parts);
}

}  // namespace

void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    if (ra == 0 || cb == 0) return;
    if (ca == 0) {
        for (int i = 0; i < ra; ++i) std::fill(r[i], r[i] + cb, 0.0);
        return;
    }
    const RowKernels& K = row_kernels();
    std::vector<double*> rrows(ra);
    std::vector<const double*> arows(ra);
    std::vector<const double*> brows(ca);
    for (int i = 0; i < ra; ++i) rrows[i] = r[i];
    for (int k = 0; k < ca; ++k) brows[k] = b[k];
    const int strips = (cb + kStripWidth - 1) / kStripWidth;
    std::vector<double> packed(static_cast<std::size_t>(strips) * kDepth * kStripWidth);

    const int units = (ra + kRowUnit - 1) / kRowUnit;
    const int pack_units = (strips + kPackStrips - 1) / kPackStrips;
    for (int k0 = 0; k0 < ca; k0 += kDepth) {
        progress_update(k0, ca);
        const int kb = std::min(kDepth, ca - k0);
        const std::size_t stride = static_cast<std::size_t>(kb) * kStripWidth;
        int parts = parts_for(static_cast<double>(kb) * cb, pack_units);
        run_parts(parts, [&](int p) {
            int s0 = split(pack_units, parts, p) * kPackStrips;
            int s1 = std::min(strips, split(pack_units, parts, p + 1) * kPackStrips);
            if (s0 < s1)
                K.pack(packed.data() + static_cast<std::size_t>(s0) * stride, stride,
                       brows.data() + k0, kb, s0 * kStripWidth, std::min(cb, s1 * kStripWidth));
        });
        parts = parts_for(static_cast<double>(ra) * kb * cb, units);
        run_parts(parts, [&](int p) {
            int i0 = split(units, parts, p) * kRowUnit;
            int i1 = std::min(ra, split(units, parts, p + 1) * kRowUnit);
            for (int i = i0; i < i1; ++i) arows[i] = a[i] + k0;
            // The first run of terms starts every element from 0.0.
            (k0 == 0 ? K.apply_first : K.apply_add)(rrows.data() + i0, i1 - i0, arows.data() + i0,
                                                    packed.data(), stride, kb, 0, cb);
        });
    }
}
