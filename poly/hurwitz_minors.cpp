// The leading principal minors D1 ... Dn of a Hurwitz matrix.
//
// Eliminating the top-left k x k block on its own applies, to each of its elements, exactly
// the updates that the elimination of the whole matrix applies to it, in the same order, as
// long as no pivot is exactly 0: pivot i of the block is pivot i of the whole, and the whole
// elimination's later pivots only change rows below the block. So Dk, the product
// 1.0 * e[0][0] * ... * e[k-1][k-1] of the block's diagonal, is the running product of the
// whole matrix's diagonal after one elimination, O(n^3) in place of O(n^4).
//
// A zero pivot breaks this: the whole elimination looks for a replacement row among all
// rows, the block only among its own. To see where the first exchange happened, the
// elimination carries an identity matrix to the right of H. Without exchanges every row r
// only ever receives multiples of the rows above it, so its tag columns r+1 ... n-1 stay
// exactly zero. An exchange at pivot i brings up a row j > i whose tag column j holds 1, and
// row i is never changed again. So the first row with a non-zero (or NaN) tag right of its
// own column is the first exchange; the minors beyond it are eliminated block by block.
#include "console/progress.h"
#include "linalg/determinant.h"
#include "linalg/elimination.h"
#include "poly/hurwitz.h"

namespace {

// Fills d[0 ... k-1] from one elimination of [h | I]; returns k, the minors it could give.
int minors_from_one_elimination(const Matrix& h, int n, double* d) {
    Matrix e(n, 2 * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) e[i][j] = h[i][j];
        e[i][n + i] = 1.0;
    }
    if (!eliminate_forward(e, n, 2 * n)) return 0;

    int valid = n;
    for (int r = 0; r < n && valid == n; ++r)
        for (int s = r + 1; s < n; ++s)
            if (e[r][n + s] != 0.0) {
                valid = r;
                break;
            }

    double product = 1.0;
    for (int k = 1; k <= valid; ++k) {
        product *= e[k - 1][k - 1];
        d[k - 1] = product;
    }
    return valid;
}

}  // namespace

int hurwitz_minors(const Matrix& h, int n, double* d) {
    if (n < 1) return 0;
    int whole = n >= 2 ? minors_from_one_elimination(h, n, d) : 0;
    if (whole < 1) whole = 1;
    d[0] = h[0][0];
    // How far: the one elimination takes ~ n^3 multiply-adds, a block of order k ~ k^3 / 3.
    double done = 1.0 * n * n * n, total = done;
    for (int k = whole + 1; k <= n; ++k) total += 1.0 * k * k * k / 3;
    for (int k = whole + 1; k <= n; ++k) {
        const double work = 1.0 * k * k * k / 3;
        ProgressStage stage(done / total, (done + work) / total);
        done += work;
        Matrix block = copy_leading_minor(h, k);
        d[k - 1] = determinant_by_elimination(block, k);
    }
    return whole;
}
