// Gauss-Jordan elimination of the augmented matrix [A | B].
//
// Forward elimination brings A to upper-triangular form (a zero pivot is replaced by the first
// later row with a non-zero entry in its column, the old pivot row moving down negated, so the
// diagonal product stays det A). det A = 0 means no unique solution. Otherwise backward
// elimination clears the entries above each pivot, from the last pivot up, and dividing each
// row by its pivot leaves [I | A^-1 B]. Pivot and determinant tests are exact comparisons.
// What is printed as the result is checked first (linalg/check/checks.h): where it may be wrong,
// the careful result or a warning follows.
#include "linalg/linear_system.h"

#include <cmath>

#include "console/console.h"
#include "console/progress.h"
#include "linalg/check/checks.h"
#include "linalg/check/exact_rational.h"
#include "linalg/check/exact_verdict.h"
#include "linalg/elimination.h"
#include "linalg/matrix_io.h"

bool gauss_jordan(Matrix& c, int n, int w, void (*between_stages)(), double* largest_u,
                  Matrix* factors, double* identity_off) {
    // Forward and backward elimination each take about n^2 w / 2 multiply-adds. U's largest
    // entry (and U itself, for the factors) is kept as the elimination finishes each row.
    {
        ProgressStage forward(0.0, 0.5);
        double largest = 0;
        if (factors) {
            if (factors->rows != n || factors->cols != n) *factors = Matrix::uncleared(n, n);
            if (!eliminate_forward_keeping(c, n, w, *factors, largest)) {
                *factors = Matrix();
                return false;
            }
        } else if (!eliminate_forward(c, n, w, nullptr, largest_u ? &largest : nullptr)) {
            return false;
        }
        if (largest_u) *largest_u = largest;
    }
    if (between_stages) between_stages();
    if (diagonal_product(c, n) == 0.0) return false;
    ProgressStage backward(0.5, 1.0);
    eliminate_backward(c, n, w);
    normalise_rows(c, n, w, identity_off);
    return true;
}

void solve_augmented(const Matrix& A, int n, const Matrix& B, int m,
                     const std::vector<TypedDecimal>* typed_a,
                     const std::vector<TypedDecimal>* typed_b) {
    const int w = n + m;
    Matrix c(n, w);
    // The largest |entry| of A and of B for the check, found by the copy that reads them.
    double largest_a = 0, largest_b = 0;
    bool finite = true;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            const double v = A[i][k];
            c[i][k] = v;
            finite &= std::isfinite(v);
            largest_a = std::fmax(largest_a, std::fabs(v));
        }
        for (int k = 0; k < m; ++k) {
            const double v = B[i][k];
            c[i][n + k] = v;
            finite &= std::isfinite(v);
            largest_b = std::fmax(largest_b, std::fabs(v));
        }
    }
    if (!finite) largest_a = largest_b = NAN;
    print_text("那么增广矩阵是：\n");
    print_matrix(c, n, w, 2, "  ");
    double largest_u = 0, identity_off = -1;
    const bool regular = gauss_jordan(c, n, w, pause_screen, &largest_u, nullptr, &identity_off);
    ExactReduced exact;
    if (typed_a && typed_b && n <= kExactOrder)
        exact = exact_solution_check(*typed_a, n, *typed_b, m, regular ? &c : nullptr,
                                     small_pivot_growth(largest_u, largest_a));
    if (exact.decided) {
        if (exact.singular) {
            print_text("该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！");
            if (!exact.lines.empty()) print_text("\n" + exact.lines);
        } else {
            print_text("结果增广矩阵是：\n");
            if (exact.keep_stated)
                print_matrix(c, n, w, kSolutionDecimals, " ");
            else
                print_text(exact.rows);
            print_text(exact.lines);
        }
        pause_screen();
        return;
    }
    CheckedSolution checked =
        check_solution(A, n, B, m, {c, regular, largest_u, identity_off},
                       {largest_a, largest_b});
    if (checked.singular || (!regular && !checked.replaced)) {
        print_text("该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！");
        if (!checked.warning.empty()) print_text("\n" + checked.warning);
        pause_screen();
        return;
    }
    print_text("结果增广矩阵是：\n");
    print_matrix(checked.replaced ? checked.result : c, n, w, kSolutionDecimals, " ");
    print_text(checked.warning);
    pause_screen();
}
