// Backward elimination, pivots i = n-1 ... 1, rows j < i in decreasing i:
//   f[j][i] = a[j][i] / a[i][i],   a[j][k] = a[j][k] - f[j][i] a[i][k]   over every column k,
// in blocks of pivots from the bottom up (linalg/elimination_block.h); then each row divided
// by its own diagonal element.
#include "linalg/elimination.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "console/progress.h"
#include "linalg/elimination_block.h"
#include "linalg/kernel_threads.h"
#include "linalg/row_kernels.h"

double diagonal_product(const Matrix& a, int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= a[i][i];
    return p;
}

void eliminate_backward(Matrix& a, int n, int w) {
    if (n < 2) return;
    const RowKernels& K = row_kernels();
    EliminationWorkspace ws(a, n, w);

    int b1 = n;
    while (b1 > 1) {
        progress_update(1.0 * n * n - 1.0 * b1 * b1, 1.0 * n * n);
        // Pivots b1-1 down to b0; their panel is columns b0 ... b1-1; later rows are 0 ... b0-1.
        const int b0 = std::max(b1 - ws.block, 0);
        PivotBlock b;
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
