// Whole inverse and A^-1 B dialogues above order 64 on matrices built to defeat checks that
// look through a few fixed vectors: every printed entry right for the numbers as typed, or
// the output warned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "linalg/matrix_menu.h"
#include "tests/dialogue.h"

namespace {

using IntMatrix = std::vector<std::vector<std::int64_t>>;

IntMatrix multiply(const IntMatrix& a, const IntMatrix& b) {
    IntMatrix c(a.size(), std::vector<std::int64_t>(b[0].size(), 0));
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t k = 0; k < b.size(); ++k)
            if (a[i][k])
                for (std::size_t j = 0; j < b[0].size(); ++j) c[i][j] += a[i][k] * b[k][j];
    return c;
}

IntMatrix identity(int n) {
    IntMatrix m(n, std::vector<std::int64_t>(n, 0));
    for (int i = 0; i < n; ++i) m[i][i] = 1;
    return m;
}

// A = P L U E with unit bidiagonal L and U (entries -1, 0, 1), a row permutation P and E the
// identity but for the block [[k, k+1], [k-1, k]] on columns j1, j2 (det 1, condition about
// 4k^2); its inverse E^-1 U^-1 L^-1 P^T is integer, entries up to about 2kn.
struct Built {
    IntMatrix a, inverse;
};

Built build(int n, std::int64_t k, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> sign(-1, 1);
    IntMatrix l = identity(n), u = identity(n), linv = identity(n), uinv = identity(n);
    for (int i = 0; i + 1 < n; ++i) {
        l[i + 1][i] = sign(rng);
        u[i][i + 1] = sign(rng);
    }
    // Bidiagonal inverses by substitution: (L^-1)[i][j] = -l[i][i-1] (L^-1)[i-1][j].
    for (int i = 1; i < n; ++i)
        for (int j = 0; j < i; ++j) linv[i][j] = -l[i][i - 1] * linv[i - 1][j];
    for (int i = n - 2; i >= 0; --i)
        for (int j = i + 1; j < n; ++j) uinv[i][j] = -u[i][i + 1] * uinv[i + 1][j];
    std::vector<int> perm(n);
    for (int i = 0; i < n; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), rng);
    IntMatrix p(n, std::vector<std::int64_t>(n, 0)), pt = p;
    for (int i = 0; i < n; ++i) p[i][perm[i]] = pt[perm[i]][i] = 1;
    const int j1 = n / 3, j2 = 2 * n / 3;
    IntMatrix e = identity(n), einv = identity(n);
    e[j1][j1] = k, e[j1][j2] = k + 1, e[j2][j1] = k - 1, e[j2][j2] = k;
    einv[j1][j1] = k, einv[j1][j2] = -(k + 1), einv[j2][j1] = -(k - 1), einv[j2][j2] = k;
    Built out{multiply(multiply(multiply(p, l), u), e), multiply(multiply(multiply(einv, uinv), linv), pt)};
    EXPECT_EQ(multiply(out.a, out.inverse), identity(n));
    return out;
}

std::string rows_text(const IntMatrix& m) {
    std::string s;
    for (const auto& r : m) {
        for (std::int64_t v : r) s += std::to_string(v) + " ";
        s += "\n";
    }
    return s;
}

// Whether the printed ten-decimal text is right for the integer x: its exact digits, or beyond
// a double's precision (|x| > 2^52 units of the tenth decimal) within half a unit of x's ninth
// significant digit.
bool right(const std::string& text, std::int64_t x) {
    char exact[64];
    std::snprintf(exact, sizeof exact, "%lld.0000000000", static_cast<long long>(x));
    if (text == exact || (x == 0 && text == "-0.0000000000")) return true;
    const double ax = std::fabs(static_cast<double>(x));
    if (ax <= 0x1p52 * 1e-10) return false;
    const double unit = std::pow(10.0, std::floor(std::log10(ax)) - 8);
    return std::fabs(std::strtod(text.c_str(), nullptr) - static_cast<double>(x)) <= unit / 2;
}

// The right block of the reduced [I | X] the screen printed: wrong entries counted.
int wrong_entries(const std::string& out, const IntMatrix& x, int n) {
    std::size_t at = out.find("结果增广矩阵是：\n");
    if (at == std::string::npos) return -1;
    std::istringstream in(out.substr(at + std::string("结果增广矩阵是：\n").size()));
    int wrong = 0;
    const int m = static_cast<int>(x[0].size());
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n + m; ++j) {
            std::string token;
            if (!(in >> token)) return -1;
            if (j >= n && !right(token, x[i][j - n])) ++wrong;
        }
    return wrong;
}

bool warned(const std::string& out) {
    return out.rfind("警告：", 0) == 0 || out.find("\n警告：") != std::string::npos;
}

}  // namespace

// B of 17 columns, a column and its negative and a column twice: the stated columns' errors
// are the same or opposite, so they cancel in every sign vector that agrees (or differs) on
// them. With the ill-conditioned block, the stated X is wrong in its printed digits somewhere;
// each such output must carry a warning, and an unwarned one must be right throughout.
TEST(AttackDialogues, InverseTimesBWithCancellingColumnsIsRightOrWarned) {
    int wrong_seen = 0;
    for (int n : {65, 100, 160}) {
        for (std::int64_t k : {1000, 10000}) {
            Built b = build(n, k, static_cast<unsigned>(n * 7 + k));
            std::mt19937 rng(static_cast<unsigned>(n + k));
            std::uniform_int_distribution<std::int64_t> entry(-10000000, 10000000);
            const int m = 17;
            IntMatrix x(n, std::vector<std::int64_t>(m));
            for (int j = 0; j < m; j += 3)
                for (int i = 0; i < n; ++i) {
                    const std::int64_t v = entry(rng);
                    x[i][j] = v;
                    if (j + 1 < m) x[i][j + 1] = -v;
                    if (j + 2 < m) x[i][j + 2] = v;
                }
            const std::string out = dialogue(std::to_string(n) + "\n" + rows_text(b.a) + std::to_string(m) +
                                                 "\n" + rows_text(multiply(b.a, x)),
                                             inverse_times_b_screen);
            const int wrong = wrong_entries(out, x, n);
            ASSERT_GE(wrong, 0) << "n = " << n << ", k = " << k;
            wrong_seen += wrong;
            if (wrong > 0) {
                EXPECT_TRUE(warned(out)) << wrong << " wrong entries unwarned, n = " << n << ", k = " << k;
            }
        }
    }
    EXPECT_GT(wrong_seen, 0) << "the attack should put wrong digits in some stated X";
}

// The inverse of the same matrices: entries up to about 2kn, the block's rows ill-conditioned.
TEST(AttackDialogues, InverseWithAnIllConditionedBlockIsRightOrWarned) {
    for (int n : {65, 128}) {
        for (std::int64_t k : {1000, 10000}) {
            Built b = build(n, k, static_cast<unsigned>(n * 11 + k));
            const std::string out = dialogue(std::to_string(n) + "\n" + rows_text(b.a), inverse_screen);
            const int wrong = wrong_entries(out, b.inverse, n);
            ASSERT_GE(wrong, 0) << "n = " << n << ", k = " << k;
            if (wrong > 0) {
                EXPECT_TRUE(warned(out)) << wrong << " wrong entries unwarned, n = " << n << ", k = " << k;
            }
        }
    }
}
