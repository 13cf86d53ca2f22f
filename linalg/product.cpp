// Matrix product R = A * B, blocked.
//
//   R[i][j] = 0.0, then R[i][j] = A[i][k] * B[k][j] + R[i][j] for k = 0 ... ca-1.
//
// The terms are taken kDepth at a time, in increasing k: a tile of rows x 8 columns of R sits
// in registers while one run of terms is added to it, then goes back to R until the next run.
// Each element still takes its terms one by one in increasing k, rounded after every product
// and every sum, so the bits are those of the plain loop. Threads split the rows of R.
#include "linalg/product.h"

#include <algorithm>
#include <vector>

#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

namespace {

// A run of terms: kDepth rows of B, 8 columns wide, is 16 KiB and stays in L1 while it is
// applied to every row tile of a part.
constexpr int kDepth = 256;
constexpr int kTileRows = 4;

int split(int count, int parts, int p) {
    return static_cast<int>(static_cast<long long>(count) * p / parts);
}

}  // namespace

void multiply_into(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    for (int i = 0; i < ra; ++i) std::fill(r[i], r[i] + cb, 0.0);
    if (ra == 0 || ca == 0 || cb == 0) return;
    const RowKernels& K = row_kernels();
    std::vector<double*> rrows(ra);
    std::vector<const double*> arows(ra);
    std::vector<const double*> brows(ca);
    for (int i = 0; i < ra; ++i) rrows[i] = r[i];
    for (int k = 0; k < ca; ++k) brows[k] = b[k];

    const int tiles = (ra + kTileRows - 1) / kTileRows;
    int parts = parts_for(static_cast<double>(ra) * ca * cb, tiles);
    run_parts(parts, [&](int p) {
        int i0 = split(tiles, parts, p) * kTileRows;
        int i1 = std::min(ra, split(tiles, parts, p + 1) * kTileRows);
        for (int k0 = 0; k0 < ca; k0 += kDepth) {
            int kb = std::min(kDepth, ca - k0);
            // The multipliers of this run: row i of A from column k0.
            for (int i = i0; i < i1; ++i) arows[i] = a[i] + k0;
            K.tile_add(rrows.data() + i0, i1 - i0, arows.data() + i0, brows.data() + k0, kb, 0,
                       cb);
        }
    });
}
