// The large orders' bounds that hold for every input (linalg/check/residual_bounds.h,
// inverse_bound.h, solution_bound.h, determinant_bound.h): known answers, and stated results
// built to slip past checks that look through a few fixed vectors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "linalg/check/determinant_bound.h"
#include "linalg/check/inverse_bound.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/check/solution_bound.h"
#include "linalg/elimination.h"
#include "linalg/linear_system.h"

namespace {

// Printed with ten decimals, right wherever within err the exact value lies (|x| < 1e5).
bool ten_decimals_right(double x, double err) {
    char lo[64], hi[64];
    std::snprintf(lo, sizeof lo, "%.10f", x - err);
    std::snprintf(hi, sizeof hi, "%.10f", x + err);
    return err < 1e-11 && std::string(lo) == hi;
}

// n I + U(-1, 1): dominant by rows, as the plain sessions' matrices.
Matrix plain(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    Matrix a(n, n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) a[i][k] = u(rng) + (i == k ? n : 0);
    return a;
}

// [I | X] by the screens' reduction of [A | B] (B = I where b is nullptr).
Matrix reduced(const Matrix& a, int n, const Matrix* b, int m) {
    Matrix c(n, n + m);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) c[i][k] = a[i][k];
        for (int k = 0; k < m; ++k) c[i][n + k] = b ? (*b)[i][k] : (i == k ? 1.0 : 0.0);
    }
    EXPECT_TRUE(gauss_jordan(c, n, n + m));
    return c;
}

}  // namespace

TEST(DeterminantRatioBound, KnownAnswers) {
    struct Case {
        int n;
        double mu, lu, a_norm, u_a;
        double low, high;  // where the bound must lie
    };
    const double u = kUnit;
    const Case cases[] = {
        // One pivot, exact data: gamma_1 |L||U| = u, so n phi = u.
        {1, 1, 1, 1, 0, u * (1 - 1e-6), u * (1 + 1e-6)},
        // Order 100, ||T^-1|| 2, ||L|| ||U|| 3, typed numbers inexact (||A|| 2): n phi =
        // 100 * 2 * (100 u 3 + 2 u) to first order.
        {100, 2, 3, 2, u, 100 * 2 * (302 * u) * (1 - 1e-6), 100 * 2 * (302 * u) * (1 + 1e-5)},
    };
    for (const Case& c : cases) {
        const double r = determinant_ratio_bound(c.n, c.mu, c.lu, c.a_norm, c.u_a);
        EXPECT_GE(r, c.low) << c.n;
        EXPECT_LE(r, c.high) << c.n;
    }
    // No bound on the inverse, or one too large for the factors' error: none.
    EXPECT_EQ(determinant_ratio_bound(10, HUGE_VAL, 1, 1, 0), HUGE_VAL);
    EXPECT_EQ(determinant_ratio_bound(10, 1e15, 10, 1, 0), HUGE_VAL);
}

TEST(InverseNormBound, VarahAndApproximateInverse) {
    // diag(2, 4, 5) + 0.5 off the diagonal in row 0: margin min(2 - 1, 4, 5) = 1.
    Matrix d(3, 3);
    d[0][0] = 2, d[0][1] = 0.5, d[0][2] = 0.5, d[1][1] = 4, d[2][2] = 5;
    RowScan rows = scan_rows(d, 3, 0.0);
    EXPECT_NEAR(inverse_norm_dominant(rows), 1.0, 1e-7);
    EXPECT_GE(inverse_norm_dominant(rows), 1.0);
    // [[1, 2], [3, 4]]: not dominant; ||A^-1||_inf = ||[[-2, 1], [1.5, -0.5]]|| = 3.
    Matrix a(2, 2);
    a[0][0] = 1, a[0][1] = 2, a[1][0] = 3, a[1][1] = 4;
    rows = scan_rows(a, 2, 0.0);
    EXPECT_EQ(inverse_norm_dominant(rows), HUGE_VAL);
    const double mu = inverse_norm_by_elimination(a, 2, 0.0, rows);
    EXPECT_GE(mu, 3.0);
    EXPECT_LE(mu, 3.0 * (1 + 1e-6));
    // Singular: none.
    a[1][0] = 2, a[1][1] = 4;
    EXPECT_EQ(inverse_norm_by_elimination(a, 2, 0.0, scan_rows(a, 2, 0.0)), HUGE_VAL);
}

TEST(DeterminantFromResidual, FactorsOfAKnownDeterminant) {
    // A = L0 U0 in quarters (det = the product of U0's diagonal), banded; its factors
    // by the elimination: the bound covers |det A / det(L U) - 1| and is near the rounding.
    const int n = 80;
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> small(-3, 3);
    Matrix l(n, n), u(n, n), a(n, n);
    for (int i = 0; i < n; ++i) {
        l[i][i] = 1;
        // Banded, so the matrix is well conditioned though not dominant.
        for (int k = std::max(0, i - 3); k < i; ++k) l[i][k] = small(rng) * 0.25;
        u[i][i] = (i % 2 ? 2 : 1);
        for (int k = i + 1; k < std::min(n, i + 4); ++k) u[i][k] = small(rng) * 0.5;
    }
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j) a[i][k] += l[i][j] * u[j][k];  // exact: quarters
    Matrix lu = a.copy();
    ASSERT_TRUE(eliminate_forward(lu, n, n));
    for (int j = 1; j < n; ++j)
        for (int i = 0; i < j; ++i) lu[j][i] /= lu[i][i];
    double log_ratio = 0;  // log(det(L U) / det A)
    for (int i = 0; i < n; ++i) log_ratio += std::log(std::fabs(lu[i][i] / u[i][i]));
    const double rel = determinant_ratio_from_residual(a, n, 0.0, lu, nullptr);
    ASSERT_LT(rel, 1e-6);
    EXPECT_GE(rel, std::fabs(std::expm1(-log_ratio)) * (1 - 1e-3));
}

TEST(StatedSolution, PlainResultsAreVouched) {
    for (int n : {65, 120}) {
        const Matrix a = plain(n, n);
        Matrix b(n, 1);
        for (int i = 0; i < n; ++i) b[i][0] = std::sin(i + 1.0);
        SolutionVerdict v = stated_solution_vouched(a, n, &b, 1, reduced(a, n, &b, 1), true, true,
                                                    ten_decimals_right);
        EXPECT_TRUE(v.vouched) << n;
        // The inverse: through the product kernel, X its own approximate inverse.
        v = stated_solution_vouched(a, n, nullptr, n, reduced(a, n, nullptr, n), true, false,
                                    ten_decimals_right);
        EXPECT_TRUE(v.vouched) << n;
        EXPECT_LT(v.inverse_norm, 3.0 / n);
    }
}

// X v for the sign vectors v of any fixed set cannot see an error that cancels in it; every
// entry of the residual sees it.
TEST(StatedSolution, ErrorsThatCancelInSignVectorsAreSeen) {
    const int n = 100, m = 24;
    const Matrix a = plain(n, 7);
    Matrix b(n, m);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < m; ++k) b[i][k] = std::cos(1.0 + i * m + k);
    // A column and its negative, and a column twice.
    for (int i = 0; i < n; ++i) {
        b[i][9] = -b[i][3];
        b[i][12] = b[i][5];
    }
    const Matrix right = reduced(a, n, &b, m);
    ASSERT_TRUE(stated_solution_vouched(a, n, &b, m, right, false, false, ten_decimals_right).vouched);
    struct Case {
        int j, k;
        double dj, dk;  // what is added to X[i][j] and X[i][k], every row
    } cases[] = {{3, 9, 1e-7, 1e-7}, {5, 12, 1e-7, -1e-7}, {0, 1, 1e-9, -1e-9}};
    for (const Case& c : cases) {
        Matrix wrong = right.copy();
        for (int i = 0; i < n; ++i) {
            wrong[i][n + c.j] += c.dj;
            wrong[i][n + c.k] += c.dk;
        }
        EXPECT_FALSE(stated_solution_vouched(a, n, &b, m, wrong, false, false, ten_decimals_right)
                         .vouched)
            << c.j << " " << c.k;
    }
}

// An ill-conditioned 2 x 2 block on two columns: the reduction's inverse is off there in
// its printed digits, and no bound vouches for it.
TEST(StatedSolution, AnIllConditionedBlockIsNotVouched) {
    const int n = 90;
    Matrix a = plain(n, 11);
    const int p = 17, q = 61;
    for (int k = 0; k < n; ++k) a[p][k] = a[q][k] = a[k][p] = a[k][q] = 0;
    a[p][p] = 1, a[p][q] = 1, a[q][p] = 1, a[q][q] = 1 + 1e-9;
    const SolutionVerdict v = stated_solution_vouched(a, n, nullptr, n, reduced(a, n, nullptr, n),
                                                      false, false, ten_decimals_right);
    EXPECT_FALSE(v.vouched);
}

// 0.1 [[1, 2, 3], [4, 5, 6], [7, 8, 9]] typed in decimals is singular; its doubles are not.
// Counted as typed (inexact), no bound holds; the solution of the doubles' system is then not
// vouched for.
TEST(StatedSolution, ANearlySingularDecimalBlockIsNotVouched) {
    const int n = 70;
    Matrix a = plain(n, 13);
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < n; ++k) a[i][k] = a[k][i] = 0;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) a[i][k] = (3 * i + k + 1) / 10.0;
    Matrix b(n, 1);
    for (int i = 0; i < n; ++i) b[i][0] = 1 + i % 3;
    Matrix c(n, n + 1);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) c[i][k] = a[i][k];
        c[i][n] = b[i][0];
    }
    if (!gauss_jordan(c, n, n + 1)) GTEST_SKIP() << "the doubles' elimination found it singular";
    EXPECT_FALSE(stated_solution_vouched(a, n, &b, 1, c, true, false, ten_decimals_right).vouched);
}
