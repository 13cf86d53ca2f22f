// The determinant kernel against cofactor expansion, and the determinant screen's dialogue.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "linalg/determinant.h"
#include "tests/dialogue.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("DeterminantKernel.*");

namespace {

Matrix make(int n, const std::vector<double>& v) {
    Matrix m(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) m[i][j] = v[i * n + j];
    return m;
}

// Laplace expansion along the first row: an independent way to the same value.
double cofactor_det(const std::vector<double>& a, int n) {
    if (n == 1) return a[0];
    double sum = 0;
    std::vector<double> minor((n - 1) * (n - 1));
    for (int c = 0; c < n; ++c) {
        int idx = 0;
        for (int i = 1; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (j != c) minor[idx++] = a[i * n + j];
        double term = a[c] * cofactor_det(minor, n - 1);
        sum += (c % 2 == 0) ? term : -term;
    }
    return sum;
}

double det(int n, const std::vector<double>& v) {
    Matrix m = make(n, v);
    return determinant_by_elimination(m, n);
}

// The screen from entry to its exit on order 0, given what is typed before that 0.
std::string screen(const std::string& typed) { return dialogue(typed + "0\n", determinant_screen); }

const std::string kStart = "<clear><clear>输入0退出，请输入行列式的阶数: ";
const std::string kExit = "欢迎使用，按任意键结束\n<pause>";
const std::string kAgain = "亲，您输入无效了无效的数！ 输入0退出，请重新输入行列式的阶数: ";

}  // namespace

TEST(DeterminantKernel, KnownValues) {
    EXPECT_EQ(det(2, {1, 2, 3, 4}), -2.0);
    EXPECT_EQ(det(2, {0, 2, 3, 4}), -6.0);       // row exchange keeps the sign
    EXPECT_EQ(det(3, {0, 1, 2, 0, 3, 4, 0, 5, 6}), 0.0);  // first column of zeros
    EXPECT_EQ(det(2, {2, 1, 4, 2}), 0.0);        // last diagonal element becomes exactly 0
    EXPECT_EQ(det(1, {-7.5}), -7.5);
    EXPECT_EQ(det(3, {0, 0, 1, 0, 1, 0, 1, 0, 0}), -1.0);  // two exchanges in a row
}

TEST(DeterminantKernel, ZeroColumnBelowALaterPivotReturnsZeroAtOnce) {
    Matrix m = make(3, {1, 2, 3, 2, 4, 7, 3, 6, 1});
    EXPECT_EQ(determinant_by_elimination(m, 3), 0.0);
    // The elimination stopped at the second pivot: the last row was not touched by it.
    EXPECT_EQ(m[2][2], 1.0 - 3.0 * 3.0);
}

TEST(DeterminantKernel, AgreesWithCofactorExpansion) {
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(-10, 10);
    for (int n = 1; n <= 8; ++n) {
        for (int trial = 0; trial < 5; ++trial) {
            std::vector<double> v(n * n);
            for (double& x : v) x = u(rng);
            if (trial == 0) v[0] = 0.0;  // also through the row exchange
            double expected = cofactor_det(v, n);
            EXPECT_NEAR(det(n, v), expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                << "order " << n;
        }
    }
}

TEST(DeterminantScreen, OrderTwoShowsEchoAndValue) {
    EXPECT_EQ(screen("2\n1 2\n3 4\n"),
              kStart + "请输入行列式：\n你刚输入的行列式是：\n1.00  2.00  \n3.00  4.00  \n"
                       "该行列式的值是-2.000000\n<pause><clear>" +
                  "<clear>输入0退出，请输入行列式的阶数: " + kExit);
}

TEST(DeterminantScreen, ValuesOfItsCases) {
    struct Case {
        const char* typed;
        const char* value_line;
    } cases[] = {
        {"2\n0 2\n3 4\n", "该行列式的值是-6.000000\n"},
        {"3\n0 1 2\n0 3 4\n0 5 6\n", "该行列式的值是0.000000\n"},
        {"2\n2 1\n4 2\n", "该行列式的值是0.000000\n"},
        {"3\n1 2 3 4 5 6 7 8 10\n", "该行列式的值是-3.000000\n"},  // one line, nine entries
        {"2\n1e308 0 0 10\n", "该行列式的值是inf\n"},
    };
    for (const Case& c : cases) {
        std::string out = screen(c.typed);
        EXPECT_NE(out.find(c.value_line), std::string::npos) << c.typed << "\n" << out;
    }
}

TEST(DeterminantScreen, OrderOneAndNegativeAreAskedAgain) {
    EXPECT_EQ(dialogue("1\n-2\n0\n", determinant_screen),
              kStart + "<clear>" + kAgain + "<clear>" + kAgain + kExit);
}

TEST(DeterminantScreen, OrderTooLargeForMemoryIsAskedAgain) {
    std::string out = dialogue("2000000000\n0\n", determinant_screen);
    EXPECT_EQ(out, kStart + "<clear>亲，阶数太大，内存放不下！ " + kAgain + kExit);
}

TEST(DeterminantScreen, NotANumberAtTheOrderIsAskedAgain) {
    EXPECT_EQ(dialogue("x\n0\n", determinant_screen), kStart + kNotANumber + kExit);
}

// A letter where the line also held row 1: that line is typed again, from row 1.
TEST(DeterminantScreen, LetterInTheEntriesAsksForItsLineAgain) {
    std::string out = screen("2\n1 2 x 9\n1 2 3 4\n");
    EXPECT_NE(out.find(std::string("请输入行列式：\n") + kNotANumber +
                       "（请从第1行的第一个数重新输入）"
                       "你刚输入的行列式是：\n1.00  2.00  \n3.00  4.00  \n"),
              std::string::npos)
        << out;
}

TEST(DeterminantScreen, EndOfInputAtEveryPromptEnds) {
    for (const char* typed : {"", "2\n", "2\n1 2 3\n", "1\n"}) {
        std::string out = dialogue(typed, determinant_screen);  // returns instead of hanging
        EXPECT_EQ(out.find("该行列式的值是"), std::string::npos) << typed;
    }
}

// Above the residual's order a dominant matrix whose determinant lies near a rounding
// boundary of its sixth decimal is still vouched for (the a priori bound, about 1e-9 here,
// cannot tell; the residual can), not warned as ill-conditioned.
TEST(DeterminantScreen, ALargeDominantValueNearARoundingBoundaryIsNotWarned) {
    const int n = 1100;
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<double> v(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            v[i * n + j] = std::nearbyint(((i == j ? 1 : 0) + u(rng) / n) * 1e6) / 1e6;
    // Row 0 scaled so that the determinant (elimination errs by about 1e-13 here) lies 2e-10
    // above the boundary between two printed values.
    const double d = det(n, v);
    const double target = std::floor(d * 1e6) / 1e6 + 0.5e-6 + 2e-10;
    for (int j = 0; j < n; ++j) v[j] *= target / d;
    std::string typed = "1100\n";
    char text[40];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            std::snprintf(text, sizeof text, "%.17g ", v[i * n + j]);
            typed += text;
        }
        typed += "\n";
    }
    const std::string out = screen(typed);
    std::snprintf(text, sizeof text, "该行列式的值是%.6f\n<pause>", target);
    EXPECT_NE(out.find(text), std::string::npos) << out.substr(out.rfind("该行列式"), 300);
    EXPECT_EQ(out.find("警告"), std::string::npos);
}
