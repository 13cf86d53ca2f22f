// The linear-system screen's dialogues, and Gauss-Jordan elimination against the step-by-step
// reference and numpy.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "linalg/linear_system.h"
#include "tests/dialogue.h"
#include "tests/numpy_reference.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("GaussJordan.*");

namespace {

// The tests compare the whole transcript, so these texts have to match the screen byte for byte,
// down to the space after the colon and the missing line end: typed answers are not echoed, and
// whatever the screen prints next follows directly.
const std::string kCount = "输入0退出，请输入方程的元数（系数矩阵的阶数），本程序可以计算出 解: ";
const std::string kSingular =
    "该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！";
const std::string kExit = "欢迎使用，按任意键结束\n";

// The screen's entry clear and its first pass's clear and prompt.
const std::string kStart = "<clear><clear>" + kCount;
// A finished pass: the screen's pause, then the next pass's clears and prompt.
const std::string kNextPass = "<pause><clear><clear>" + kCount;
const std::string kLeave = kExit + "<pause>";

// Runs the screen on the typed text and returns everything it showed, with screen clears and key
// waits as "<clear>" and "<pause>", so that their number and place are compared too.
std::string screen(const std::string& input) { return dialogue(input, linear_system_screen); }

// What a pass prints up to the solver, for a 2 x 2 system.
std::string entered_2x2(const std::string& echo) {
    return "请输入系数矩阵：\n你刚输入的行列式是：\n" + echo + "请输入解矩阵 没有就填零：\n";
}

// Half of row one taken from row two leaves 0 2.5 3.5, hence 3.5 / 2.5 = 1.4. Clearing above with
// the factor 1 / 2.5 = 0.4 gives 3 - 0.4 * 3.5 = 1.6, and 1.6 / 2 = 0.8. The last 0 answers the
// next pass's prompt.
TEST(LinearSystemScreen, SolvesTwoUnknownsShowingEveryStage) {
    EXPECT_EQ(screen("2\n2 1\n1 3\n3 5\n0\n"),
              kStart + entered_2x2("2.00  1.00  \n1.00  3.00  \n") +
                  "那么增广矩阵是：\n2.00  1.00  3.00  \n1.00  3.00  5.00  \n<pause>"
                  "结果增广矩阵是：\n"
                  "1.0000000000 0.0000000000 0.8000000000 \n"
                  "0.0000000000 1.0000000000 1.4000000000 \n<pause>" +
                  kNextPass + kLeave);
}

TEST(LinearSystemScreen, SingularSystemsPauseAsOftenAsTheirPathSays) {
    // No pivot in the first column: the message follows the augmented matrix at once.
    EXPECT_EQ(screen("2\n0 1\n0 2\n7 8\n0\n"),
              kStart + entered_2x2("0.00  1.00  \n0.00  2.00  \n") +
                  "那么增广矩阵是：\n0.00  1.00  7.00  \n0.00  2.00  8.00  \n" + kSingular +
                  "<pause>" + kNextPass + kLeave);
    // The elimination runs and its pause comes before the zero determinant is found.
    EXPECT_EQ(screen("2\n1 2\n2 4\n7 8\n0\n"),
              kStart + entered_2x2("1.00  2.00  \n2.00  4.00  \n") +
                  "那么增广矩阵是：\n1.00  2.00  7.00  \n2.00  4.00  8.00  \n<pause>" +
                  kSingular + "<pause>" + kNextPass + kLeave);
}

// The exchange makes row one 1 0 3 and row two -0 -1 -2. Elimination turns that -0 into +0, and
// the final division by the pivot -1 makes it -0 again, which the printed text shows.
TEST(LinearSystemScreen, ZeroPivotExchangesRowsWithASignChange) {
    // The negated row leaves a negative zero in the identity part, as its arithmetic gives.
    EXPECT_EQ(screen("2\n0 1\n1 0\n2 3\n0\n"),
              kStart + entered_2x2("0.00  1.00  \n1.00  0.00  \n") +
                  "那么增广矩阵是：\n0.00  1.00  2.00  \n1.00  0.00  3.00  \n<pause>"
                  "结果增广矩阵是：\n"
                  "1.0000000000 0.0000000000 3.0000000000 \n"
                  "-0.0000000000 1.0000000000 2.0000000000 \n<pause>" +
                  kNextPass + kLeave);
}

TEST(LinearSystemScreen, OneUnknownIsDividedByItsCoefficient) {
    EXPECT_EQ(screen("1\n4\n2\n0\n"),
              kStart + "请输入系数矩阵：\n你刚输入的行列式是：\n4.00  \n请输入解矩阵 没有就填零：\n"
                       "那么增广矩阵是：\n4.00  2.00  \n<pause>结果增广矩阵是：\n"
                       "1.0000000000 0.5000000000 \n<pause>" +
                  kNextPass + kLeave);
    // With one unknown there is no column to eliminate, so no pivot search runs: the zero is found
    // only by the determinant, after the elimination's pause, unlike the 2 x 2 system with an
    // empty first column.
    EXPECT_EQ(screen("1\n0\n2\n0\n"),
              kStart + "请输入系数矩阵：\n你刚输入的行列式是：\n0.00  \n请输入解矩阵 没有就填零：\n"
                       "那么增广矩阵是：\n0.00  2.00  \n<pause>" +
                  kSingular + "<pause>" + kNextPass + kLeave);
}

TEST(LinearSystemScreen, ZeroAtTheFirstPromptLeaves) {
    EXPECT_EQ(screen("0\n"), kStart + kLeave);
}

// Neither refusal repeats the prompt; the next number is read right after the message, so kStart
// appears once. 2000000000 still fits an int, so it is refused for its size and not as an
// unreadable number.
TEST(LinearSystemScreen, RefusesNegativeAndOversizedCountsAndAsksAgain) {
    // 2e9 unknowns would need exabytes: refused before any matrix is made.
    EXPECT_EQ(screen("-3\n2000000000\n0\n"),
              kStart + kNegativeSize + kTooLarge + kLeave);
}

TEST(LinearSystemScreen, EntriesMayBeTypedInAnyGrouping) {
    // The first input carries the count, the matrix and the right side on a single line, so a read
    // must leave the rest of the line pending for the next one. Equal transcripts show that the
    // grouping leaves no trace in the output.
    EXPECT_EQ(screen("2 2 1 1 3 3 5\n0\n"), screen("2\n2\n1\n1\n3\n3\n5\n0\n"));
}

// ---------------------------------------------------------------------------------------
// The kernel against a plain transcription of the elimination steps.

using Rows = std::vector<std::vector<double>>;

// Gauss-Jordan on [A | B] written out step by step; false when singular.
bool reference_gauss_jordan(Rows& c, int n, int w) {
    // Stops before the last column, which has no rows below it to clear; a zero in the last
    // diagonal place is left for the determinant test.
    for (int i = 0; i <= n - 2; ++i) {
        // Only an exact zero is exchanged away; a tiny pivot is used as it is. The kernel has to
        // pick the same pivots, since a search for the largest one would change the rounding and
        // break the bit comparison.
        if (c[i][i] == 0.0) {
            for (int j = i + 1; j <= n - 1; ++j) {
                // Reaching the last row means that the rows between had zeros here, or the break
                // would have ended the search. One more zero leaves the column without a pivot.
                // The matrix is returned partly reduced.
                if (j == n - 1 && c[n - 1][i] == 0.0) return false;
                if (c[j][i] != 0.0) {
                    // An exchange alone flips the determinant's sign; negating the row that moves
                    // down restores it, so the diagonal product needs no separate sign.
                    for (int k = 0; k < w; ++k) {
                        double old = c[i][k];
                        c[i][k] = c[j][k];
                        c[j][k] = -old;
                    }
                    break;
                }
            }
        }
        for (int j = i + 1; j <= n - 1; ++j) {
            // Taken before the row loop, which overwrites c[j][i]. Rounding may leave a small
            // residue there instead of zero, and running from column 0 carries such residues
            // along.
            double f = c[j][i] / c[i][i];
            for (int k = 0; k < w; ++k) c[j][k] = c[j][k] - f * c[i][k];
        }
    }
    // The matrix is now upper triangular, so its determinant is the product of the diagonal. For 1
    // 2 / 2 4 the rows have become 1 2 / 0 0, and 1 * 0 reports it singular.
    double det = 1.0;
    for (int i = 0; i < n; ++i) det = det * c[i][i];
    if (det == 0.0) return false;
    // From the bottom up, each row i has already been cleared right of its diagonal by the rows
    // below it, so subtracting it from the rows above disturbs no column that is already done.
    for (int i = n - 1; i >= 1; --i)
        for (int j = i - 1; j >= 0; --j) {
            double f = c[j][i] / c[i][i];
            for (int k = w - 1; k >= 0; --k) c[j][k] = c[j][k] - f * c[i][k];
        }
    for (int j = 0; j < n; ++j) {
        // Saved first because the loop overwrites c[j][j] on its way; dividing by the entry itself
        // would use 1 for the columns after it.
        double d = c[j][j];
        for (int k = 0; k < w; ++k) c[j][k] = c[j][k] / d;
    }
    return true;
}

// Random augmented rows: small integers with many exact zeros (row exchanges, both singular
// paths) or arbitrary doubles.
Rows random_rows(std::mt19937_64& rng, int n, int w, bool sparse_integers) {
    std::uniform_int_distribution<int> small(-3, 3);
    std::uniform_real_distribution<double> real(-10.0, 10.0);
    Rows c(n, std::vector<double>(w));
    // The first draw is odd for four of the seven values; then a second draw is the entry,
    // otherwise it is 0. Counting second draws of 0, an entry is zero with chance 3/7 + 4/7 * 1/7
    // = 25/49, about half.
    for (auto& row : c)
        for (double& v : row) v = sparse_integers ? (small(rng) % 2 ? small(rng) : 0) : real(rng);
    return c;
}

Matrix to_matrix(const Rows& c, int n, int w) {
    Matrix m(n, w);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < w; ++k) m[i][k] = c[i][k];
    return m;
}

// Unlike ==, this tells 0.0 from -0.0 and accepts two NaNs with equal bits.
bool same_bits(double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; }

TEST(GaussJordan, BitIdenticalToTheStepByStepReference) {
    std::mt19937_64 rng(20240611);
    int singular = 0, solved = 0;
    for (int n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 64, 101}) {
        for (int m : {1, 3, n}) {
            for (bool sparse : {true, false}) {
                for (int trial = 0; trial < 4; ++trial) {
                    const int w = n + m;
                    Rows ref = random_rows(rng, n, w, sparse);
                    // Copied before the reference runs, because that reduces ref in place; both
                    // sides must start from the same numbers.
                    Matrix c = to_matrix(ref, n, w);
                    bool ref_ok = reference_gauss_jordan(ref, n, w);
                    ASSERT_EQ(gauss_jordan(c, n, w), ref_ok) << "n=" << n << " m=" << m;
                    (ref_ok ? solved : singular)++;
                    // Singular systems are compared as well, so the kernel must also leave the
                    // same partly reduced matrix behind when it returns false.
                    for (int i = 0; i < n; ++i)
                        for (int k = 0; k < w; ++k)
                            ASSERT_TRUE(same_bits(c[i][k], ref[i][k]))
                                << "n=" << n << " m=" << m << " at " << i << "," << k << ": "
                                << c[i][k] << " vs " << ref[i][k];
                }
            }
        }
    }
    // Both outcomes were exercised.
    EXPECT_GT(singular, 0);
    EXPECT_GT(solved, 0);
}

TEST(GaussJordan, SolverPrintsTheReducedMatrixOfTheReference) {
    std::mt19937_64 rng(7);
    const int n = 6, m = 2, w = n + m;
    Rows ref = random_rows(rng, n, w, false);
    Matrix a(n, n), b(n, m);
    // The first six columns go to the coefficients and the last two to the right sides. This has
    // to come before the reference overwrites ref.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < w; ++k) (k < n ? a[i][k] : b[i][k - n]) = ref[i][k];
    ASSERT_TRUE(reference_gauss_jordan(ref, n, w));
    std::string expected = "结果增广矩阵是：\n";
    for (const auto& row : ref) {
        for (double v : row) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.10f ", v);
            expected += buf;
        }
        expected += "\n";
    }
    std::string out = dialogue("", [&] { solve_augmented(a, n, b, m); });
    ASSERT_NE(out.find("<pause>"), std::string::npos);
    // Skips the augmented matrix as entered, which ends with the first pause; 7 is the length of
    // "<pause>". What remains must be the reduced matrix and one closing pause, nothing more.
    EXPECT_EQ(out.substr(out.find("<pause>") + 7), expected + "<pause>");
}

TEST(GaussJordan, LeavesItsInputsUnchanged) {
    Matrix a(2, 2), b(2, 1);
    // The zero in the corner forces a row exchange with negation, so a solver working directly in
    // a or b would visibly change them.
    a[0][0] = 0, a[0][1] = 1, a[1][0] = 1, a[1][1] = 0;
    b[0][0] = 2, b[1][0] = 3;
    dialogue("", [&] { solve_augmented(a, 2, b, 1); });
    EXPECT_EQ(a[0][0], 0.0);
    EXPECT_EQ(a[0][1], 1.0);
    EXPECT_EQ(a[1][0], 1.0);
    EXPECT_EQ(a[1][1], 0.0);
    EXPECT_EQ(b[0][0], 2.0);
    EXPECT_EQ(b[1][0], 3.0);
}

// A well-conditioned system: random entries with a dominant diagonal.
void fill_dominant(std::mt19937_64& rng, Matrix& a, int n) {
    std::uniform_real_distribution<double> real(-1.0, 1.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) a[i][k] = real(rng);
        // Each off-diagonal entry is at most 1 in size and the diagonal at least n, so the
        // diagonal outweighs the rest of its row: for n = 5, at least 5 against at most 4. Such a
        // matrix is never singular.
        a[i][i] += (real(rng) < 0 ? -1 : 1) * (n + 1.0);
    }
}

TEST(GaussJordan, AgreesWithNumpyOnWellConditionedSystems) {
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> real(-5.0, 5.0);
    for (int n : {1, 2, 3, 5, 10, 25, 60}) {
        const int m = n % 3 + 1, w = n + m;
        Matrix a(n, n), b(n, m);
        fill_dominant(rng, a, n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < m; ++k) b[i][k] = real(rng);
        auto x = numpy_eval("out = np.linalg.solve(a, b)", {&a, &b});
        // Without numpy there is nothing to compare with, so the test counts as skipped, not
        // failed.
        if (!x) GTEST_SKIP() << "numpy not available";
        ASSERT_EQ(x->size(), static_cast<std::size_t>(n * m));
        Matrix c(n, w);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < w; ++k) c[i][k] = k < n ? a[i][k] : b[i][k - n];
        ASSERT_TRUE(gauss_jordan(c, n, w));
        for (int i = 0; i < n; ++i) {
            // The reduced left block must be the identity; only then is the right block the
            // solution. numpy's answer is a flat list, row after row with m values each, hence i *
            // m + k.
            for (int k = 0; k < n; ++k) EXPECT_NEAR(c[i][k], i == k ? 1.0 : 0.0, 1e-12);
            for (int k = 0; k < m; ++k)
                EXPECT_NEAR(c[i][n + k], (*x)[i * m + k], 1e-11) << "n=" << n;
        }
    }
}

}  // namespace
