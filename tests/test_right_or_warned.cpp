// Every number the determinant, solver and inverse screens print is right to its printed
// digits, or a warning line follows: the issue's examples as whole dialogues, and random sets
// of matrices (small pivots in every position, graded and scaled ones, Hilbert matrices,
// exactly singular and plain integer ones) against the exact values of the typed doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <array>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "linalg/check/checks.h"
#include "linalg/determinant.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "tests/dialogue.h"
#include "tests/python_reference.h"

namespace {

const std::string kDetStart = "<clear><clear>输入0退出，请输入行列式的阶数: ";
const std::string kDetExit = "<clear>输入0退出，请输入行列式的阶数: 欢迎使用，按任意键结束\n<pause>";
const std::string kCount = "输入0退出，请输入方程的元数（系数矩阵的阶数），本程序可以计算出 解: ";
const std::string kSolveExit = "<pause><clear><clear>" + kCount + "欢迎使用，按任意键结束\n<pause>";
const std::string kSingular =
    "该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！";
// Orders up to 64 have their results decided exactly for the numbers as typed.
const std::string kReplaced =
    "警告：顺序消元的主元过小，损失了精度，以上结果已改为按输入的数精确算出的值！\n";
const std::string kRegularCalledSingular =
    "警告：该矩阵并非奇异，顺序消元误判它为奇异，以上结果按输入的数精确算出！\n";
const std::string kSingularCalledRegular =
    "警告：该矩阵是奇异的，顺序消元因舍入误差把它当作了非奇异矩阵，其结果不可信！\n";

std::string det_screen(const std::string& typed) {
    return dialogue(typed + "0\n", determinant_screen);
}
std::string solve_screen(const std::string& typed) {
    return dialogue(typed + "0\n", linear_system_screen);
}
std::string inverse_screen_of(const std::string& typed) {
    return dialogue(typed, inverse_screen);
}

// The echo of a matrix as the screens print it.
std::string echo(const std::vector<std::vector<double>>& rows, int decimals, const char* sep) {
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < rows[i].size(); ++k) m[i][k] = rows[i][k];
    MemoryConsole mc("");
    Console* before = current_console();
    set_console(&mc);
    print_matrix(m, m.rows, m.cols, decimals, sep);
    set_console(before);
    return mc.output();
}

}  // namespace

TEST(RightOrWarned, DeterminantWithASmallPivotIsRecomputed) {
    EXPECT_EQ(det_screen("3\n1e-16 2 3 4 5 6 7 8 10\n"),
              kDetStart + "请输入行列式：\n你刚输入的行列式是：\n" +
                  echo({{1e-16, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 2, "  ") +
                  "该行列式的值是-5.000000\n" + kReplaced + "<pause><clear>" + kDetExit);
}

// Determinants whose product of pivots leaves a double's range on the way, or at its end.
TEST(RightOrWarned, DeterminantOutOfRange) {
    struct Case {
        const char* typed;
        const char* value_lines;
    } cases[] = {
        // 1e200 * 1e200 overflows before 1e-200 * 1e-200 brings it back: the value is 1.
        {"4\n1e200 0 0 0 0 1e200 0 0 0 0 1e-200 0 0 0 0 1e-200\n",
         "该行列式的值是1.000000\n警告：顺序消元的中间结果超出了双精度数的范围，以上结果已改为按输入的数精确算出的值！\n"},
        // Truly beyond the range: inf, with the value in the warning.
        {"2\n1e308 0 0 10\n",
         "该行列式的值是inf\n警告：行列式的值超出了双精度数的范围，约为1.00000000e+309！\n"},
        {"2\n-1e300 0 0 1e300\n",
         "该行列式的值是-inf\n警告：行列式的值超出了双精度数的范围，约为-1.00000000e+600！\n"},
        // Underflow is right as printed: 1e-400 reads 0.000000, and is not 0.
        {"2\n1e-200 0 0 1e-200\n", "该行列式的值是0.000000\n注：该行列式的值并不是0，约为1.000000e-400\n<pause>"},
    };
    for (const Case& c : cases) {
        std::string out = det_screen(c.typed);
        EXPECT_NE(out.find(c.value_lines), std::string::npos) << c.typed << "\n" << out;
    }
}

TEST(RightOrWarned, SystemWithASmallPivotIsRecomputed) {
    EXPECT_EQ(solve_screen("3\n1e-10 2 3 4 5 6 7 8 10\n1 2 3\n"),
              "<clear><clear>" + kCount + "请输入系数矩阵：\n你刚输入的行列式是：\n" +
                  echo({{1e-10, 2, 3}, {4, 5, 6}, {7, 8, 10}}, 2, "  ") +
                  "请输入解矩阵 没有就填零：\n那么增广矩阵是：\n" +
                  echo({{1e-10, 2, 3, 1}, {4, 5, 6, 2}, {7, 8, 10, 3}}, 2, "  ") +
                  "<pause>结果增广矩阵是：\n"
                  "1.0000000000 0.0000000000 0.0000000000 -0.2000000000 \n"
                  "0.0000000000 1.0000000000 0.0000000000 0.8000000000 \n"
                  "0.0000000000 0.0000000000 1.0000000000 -0.2000000000 \n" +
                  kReplaced + "<pause>" + kSolveExit);
}

TEST(RightOrWarned, InverseWithASmallPivotIsRecomputed) {
    EXPECT_EQ(inverse_screen_of("3\n1e-13 2 3 4 5 6 7 8 10\n"),
              "<clear>请输入A矩阵的阶数: 请输入A矩阵：\nA的逆矩阵是：\n那么增广矩阵是：\n" +
                  echo({{1e-13, 2, 3, 1, 0, 0}, {4, 5, 6, 0, 1, 0}, {7, 8, 10, 0, 0, 1}}, 2,
                       "  ") +
                  "<pause>结果增广矩阵是：\n"
                  "1.0000000000 0.0000000000 0.0000000000 -0.4000000000 -0.8000000000 "
                  "0.6000000000 \n"
                  "0.0000000000 1.0000000000 0.0000000000 -0.4000000000 4.2000000000 "
                  "-2.4000000000 \n"
                  "0.0000000000 0.0000000000 1.0000000000 0.6000000000 -2.8000000000 "
                  "1.6000000000 \n" +
                  kReplaced + "<pause><pause><clear>");
}

// A result beyond a double's range prints inf, which no reading makes right: warned. The
// inverse's other entries stay exact (its scaled right-hand side once overflowed into NaN).
TEST(RightOrWarned, ResultsBeyondTheRangeAreWarned) {
    const std::string kBeyond = "警告：部分结果超出了双精度数的范围，以上结果可能不准确！\n";
    struct Case {
        std::string out;
        const char* lines;
    } cases[] = {
        {solve_screen("2\n1e-300 1 0 1\n1e300 1\n"),
         "1.0000000000 0.0000000000 inf \n0.0000000000 1.0000000000 1.0000000000 \n"},
        {inverse_screen_of("2\n1e-310 0 0 1\n"),
         "1.0000000000 0.0000000000 inf 0.0000000000 \n"
         "0.0000000000 1.0000000000 0.0000000000 1.0000000000 \n"},
        {dialogue("2\n-1e-300 0 0 1\n1\n1e300 2\n", inverse_times_b_screen),
         "1.0000000000 -0.0000000000 -inf \n0.0000000000 1.0000000000 2.0000000000 \n"},
    };
    for (const Case& c : cases)
        EXPECT_NE(c.out.find(std::string("结果增广矩阵是：\n") + c.lines + kBeyond + "<pause>"),
                  std::string::npos)
            << c.out;
}

// The diagonal's product underflows: the stated test calls A singular, which it is not.
TEST(RightOrWarned, RegularMatrixCalledSingularIsSolved) {
    std::string out = solve_screen("2\n1e-200 0 0 1e-200\n1 1\n");
    // x = 10^200 exactly, as typed, with its ten decimals.
    const std::string x = "1" + std::string(200, '0') + ".0000000000 \n";
    EXPECT_NE(out.find("<pause>结果增广矩阵是：\n1.0000000000 0.0000000000 " + x +
                       "0.0000000000 1.0000000000 " + x + kRegularCalledSingular + "<pause>"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find(kSingular), std::string::npos);
}

// An exactly singular matrix (row 3 = 2 row 1 + 3 row 2) whose elimination leaves a rounding
// error for its last pivot: the stated method would print a huge "solution".
TEST(RightOrWarned, SingularMatrixCalledRegularIsSaidToBeSingular) {
    std::string out = solve_screen("3\n9 2 3 5 2 6 33 10 24\n1 2 3\n");
    EXPECT_NE(out.find("<pause>" + kSingular + "\n" + kSingularCalledRegular + "<pause>"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("结果增广矩阵是"), std::string::npos) << out;
    // Its determinant is 0 exactly: 0.000000, without the rounding error's sign.
    EXPECT_NE(det_screen("3\n9 2 3 5 2 6 33 10 24\n").find("该行列式的值是0.000000\n<pause>"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Random sets against the exact values (Python's fractions, mpmath at 80 digits for the
// logarithms), with numpy's answers to the same jobs for comparison.

namespace {

struct Job {
    std::string kind;
    int n = 0;
    std::vector<double> a, b;  // b: n x 1
};

std::vector<Job> random_jobs() {
    std::mt19937 rng(20);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Job> jobs;
    auto job = [&](const std::string& kind, int n) {
        Job j;
        j.kind = kind;
        j.n = n;
        j.a.assign(n * n, 0.0);
        j.b.resize(n);
        for (double& v : j.b) v = integer(-9, 9);
        return j;
    };
    for (int t = 0; t < 100; ++t) {
        Job j = job("plain", integer(3, 8));
        for (double& v : j.a) v = integer(-9, 9);
        jobs.push_back(j);
    }
    // An integer matrix whose entry a[p][p] makes the elimination's pivot at stage p about
    // 10^-k: the leading block of order p + 1 is nearly singular, the matrix is not.
    for (int t = 0; t < 150; ++t) {
        const int n = integer(3, 8);
        Job j = job("small pivot", n);
        const int p = t % (n - 1);
        const double tiny = std::pow(10.0, -integer(6, 16)) * (integer(0, 1) ? 1 : -1);
        for (double& v : j.a) v = integer(-9, 9);
        // The pivot at stage p without a[p][p]: eliminate the leading rows on a copy.
        std::vector<double> c = j.a;
        bool zero = false;
        for (int i = 0; i < p && !zero; ++i) {
            zero = c[i * n + i] == 0;
            for (int r = i + 1; r <= p && !zero; ++r) {
                const double f = c[r * n + i] / c[i * n + i];
                for (int k = 0; k < n; ++k) c[r * n + k] -= f * c[i * n + k];
            }
        }
        if (zero) continue;
        j.a[p * n + p] += tiny - c[p * n + p];
        jobs.push_back(j);
    }
    // Rows and columns scaled by powers of ten far apart.
    for (int t = 0; t < 60; ++t) {
        const int n = integer(3, 7);
        Job j = job("graded", n);
        const int g = std::vector<int>{1, 3, 8, 40}[t % 4];
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k)
                j.a[i * n + k] = integer(-9, 9) * std::pow(10.0, g * (t % 2 ? i : i - k));
        for (int i = 0; i < n; ++i) j.b[i] *= std::pow(10.0, g * i);
        jobs.push_back(j);
    }
    for (int n = 3; n <= 13; ++n) {
        Job j = job("Hilbert", n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) j.a[i * n + k] = 1.0 / (i + k + 1);
        for (double& v : j.b) v = 1;
        jobs.push_back(j);
        Job v = job("Vandermonde", n);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) v.a[i * n + k] = std::pow(i + 1.0, k);
        jobs.push_back(v);
    }
    // One row a combination of two others, exactly.
    for (int t = 0; t < 60; ++t) {
        const int n = integer(3, 8);
        Job j = job("singular", n);
        for (double& v : j.a) v = integer(-9, 9);
        const int r = integer(0, n - 1), s = (r + 1) % n, q = (r + 2) % n;
        const int x = integer(-3, 3), y = integer(1, 3);
        for (int k = 0; k < n; ++k) j.a[q * n + k] = x * j.a[r * n + k] + y * j.a[s * n + k];
        jobs.push_back(j);
    }
    return jobs;
}

// The text between `from` and `to` in out, or "".
std::string between(const std::string& out, const std::string& from, const std::string& to) {
    std::size_t a = out.find(from);
    if (a == std::string::npos) return "";
    a += from.size();
    return out.substr(a, out.find(to, a) - a);
}

struct Shown {
    std::string numbers;  // what is printed as the result, or "S" for the singular message
    bool warned = false;
    std::string stated;   // what the elimination without exchanges prints
};

Shown determinant_of(const Job& j) {
    std::string out = det_screen(std::to_string(j.n) + "\n" + typed_numbers(j.a) + "\n");
    Matrix m(j.n, j.n);
    for (int i = 0; i < j.n * j.n; ++i) m[i / j.n][i % j.n] = j.a[i];
    std::string stated;
    append_fixed(stated, determinant_by_elimination(m, j.n), 6);
    return {between(out, "该行列式的值是", "\n"), out.find("警告：") != std::string::npos, stated};
}

// The solver's reduced matrix for [A | B], B = b (m = 1) or the identity (m = n).
Shown reduced(const Job& j, bool inverse) {
    const int n = j.n, m = inverse ? n : 1;
    std::string out = inverse ? inverse_screen_of(std::to_string(n) + "\n" + typed_numbers(j.a) + "\n")
                              : solve_screen(std::to_string(n) + "\n" + typed_numbers(j.a) + "\n" +
                                             typed_numbers(j.b) + "\n");
    Shown s;
    s.warned = out.find("警告：") != std::string::npos;
    s.numbers = out.find(kSingular) != std::string::npos ? "S" : between(out, "结果增广矩阵是：\n", "<");
    s.numbers = s.numbers.substr(0, s.numbers.find("警告："));
    Matrix c(n, n + m);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) c[i][k] = j.a[i * n + k];
        for (int k = 0; k < m; ++k) c[i][n + k] = inverse ? (i == k) : j.b[i];
    }
    if (!gauss_jordan(c, n, n + m)) {
        s.stated = "S";
    } else {
        for (int i = 0; i < n; ++i) {
            for (int k = 0; k < n + m; ++k) {
                append_fixed(s.stated, c[i][k], 10);
                s.stated += " ";
            }
            s.stated += "\n";
        }
    }
    return s;
}

// Reads jobs, prints for each: numkit wrong (0/1), numpy wrong (0/1).
const std::string kJudge = std::string(kPythonExactAlgebra) + R"(
import sys, math
from fractions import Fraction
from decimal import Decimal
import mpmath as mp
import numpy as np
mp.mp.dps = 80
U = Fraction(1, 2**52)

# Large orders: mpmath's elimination at 80 digits, far beyond what the checks need.
def to_fraction(v):
    return Fraction(Decimal(mp.nstr(v, 38, min_fixed=-mp.inf, max_fixed=mp.inf)))

def solve_mp(af, n, b):
    mp.mp.dps = 40
    am = mp.matrix(n, n)
    for i in range(n):
        for k in range(n): am[i, k] = af[i * n + k]
    if mp.det(am) == 0: return None
    if len(b[0]) == n:  # the identity
        xm = mp.inverse(am)
        return [[to_fraction(xm[i, k]) for k in range(n)] for i in range(n)]
    xm = mp.lu_solve(am, mp.matrix([float(r[0]) for r in b]))
    return [[to_fraction(xm[i])] for i in range(n)]

def right(text, x, d):
    if text in ('inf', '-inf', 'nan', '-nan'): return False
    p = Fraction(Decimal(text))
    ax = abs(x)
    if ax * U <= Fraction(1, 10**d):
        unit = Fraction(1, 10**d)
    else:
        e = int(mp.floor(mp.log10(mp.mpf(ax.numerator) / ax.denominator)))
        unit = Fraction(10)**(e - 8)
    return abs(p - x) <= unit / 2 + ax * U

def matrix_right(tokens, n, m, xs):
    want = [[Fraction(int(i == k)) for k in range(n)] + xs[i] for i in range(n)]
    if len(tokens) != n * (n + m): return False
    return all(right(tokens[i * (n + m) + k], want[i][k], 10) for i in range(n) for k in range(n + m))

lines = sys.stdin.read().split('\n')
for line in lines:
    if not line: continue
    screen, n, rest = line.split(' ', 2)
    n = int(n)
    a_text, b_text, shown, stated = rest.split('|')
    af = [float(v) for v in a_text.split()]
    # The numbers as typed (decimals), which is what orders up to 64 are decided for.
    at = a_text.split()
    a = [[Fraction(at[i * n + k]) for k in range(n)] for i in range(n)]
    an = np.array(af).reshape(n, n)
    if screen == 'det':
        mp.mp.dps = 80 if n <= 16 else 40
        x = det_exact(a) if n <= 16 else to_fraction(mp.det(mp.matrix(an.tolist())))
        judge = lambda text: not right(text.strip(), x, 6)
        wrong = judge(shown)
        npw = not right('%.6f' % np.linalg.det(an), x, 6)
    else:
        if screen == 'solve':
            bf = [float(v) for v in b_text.split()]
            b = [[Fraction(v)] for v in b_text.split()]
            m = 1
        else:
            b = [[Fraction(int(i == k)) for k in range(n)] for i in range(n)]
            m = n
        xs = solve_exact(a, b) if n <= 16 else solve_mp(af, n, b)
        def judge(text):
            tokens = text.split()
            if xs is None:
                return tokens != ['S']
            return tokens == ['S'] or not matrix_right(tokens, n, m, xs)
        wrong = judge(shown)
        try:
            with np.errstate(all='ignore'):
                y = np.linalg.solve(an, np.array(bf)) if screen == 'solve' else np.linalg.inv(an)
            y = y.reshape(n, m)
            npw = xs is None or not all(right('%.10f' % y[i][k], xs[i][k], 10)
                                        for i in range(n) for k in range(m))
        except np.linalg.LinAlgError:
            npw = xs is not None
    print(int(wrong), int(npw), int(judge(stated)))
)";

// Orders beyond the double-double checks, where the cheap sign decides: small pivots in the
// first and in a later block, and plain integer matrices. Systems and determinants; the
// inverse once, through the reduction of [P A | P I].
std::vector<Job> large_jobs() {
    std::mt19937 rng(2020);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Job> jobs;
    for (int t = 0; t < 6; ++t) {
        Job j;
        j.n = t < 3 ? 80 : 72;
        const int n = j.n;
        j.kind = t % 3 == 2 ? "plain" : "small pivot";
        j.a.resize(n * n);
        j.b.resize(n);
        for (double& v : j.a) v = integer(-9, 9);
        for (int i = 0; i < n; ++i) j.a[i * n + i] += 40;  // no small pivot of its own
        for (double& v : j.b) v = integer(-9, 9);
        if (t % 3 == 0) j.a[0] = 1e-14;
        if (t % 3 == 1) {
            // The pivot at stage 70 made 1e-12, as for the small sets.
            const int p = 70;
            std::vector<double> c = j.a;
            for (int i = 0; i < p; ++i)
                for (int r = i + 1; r <= p; ++r) {
                    const double f = c[r * n + i] / c[i * n + i];
                    for (int k = 0; k < n; ++k) c[r * n + k] -= f * c[i * n + k];
                }
            j.a[p * n + p] += 1e-12 - c[p * n + p];
        }
        jobs.push_back(j);
    }
    // Plain systems whose solution lies within 1e-15 of rounding boundaries of the tenth
    // decimal (odd / 2048 ends in ...5 at the eleventh): the stated result, off by about as
    // much, misses some of them by one in the last decimal though it shows no growth.
    for (int n : {80, 100}) {
        Job j;
        j.n = n;
        j.kind = "near a boundary";
        j.a.resize(n * n);
        j.b.assign(n, 0.0);
        for (double& v : j.a) v = integer(-9, 9);
        for (int i = 0; i < n; ++i) j.a[i * n + i] += 40;
        std::vector<double> x(n);
        for (double& v : x) v = (2 * integer(0, 2000) + 1) / 2048.0 + integer(-999, 999) * 0x1p-60;
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) j.b[i] += j.a[i * n + k] * x[k];
        jobs.push_back(j);
    }
    return jobs;
}

}  // namespace

TEST(RightOrWarned, RandomSetsAgainstExactValues) {
    const std::vector<Job> jobs = random_jobs();
    struct Run {
        const Job* job;
        const char* screen;
        Shown shown;
    };
    std::vector<Run> runs;
    std::string input;
    for (const Job& j : jobs) {
        runs.push_back({&j, "det", determinant_of(j)});
        runs.push_back({&j, "solve", reduced(j, false)});
        runs.push_back({&j, "inverse", reduced(j, true)});
    }
    auto flat = [](std::string text) {
        for (char& ch : text)
            if (ch == '\n' || ch == '|') ch = ' ';
        return text;
    };
    for (const Run& r : runs)
        input += std::string(r.screen) + " " + std::to_string(r.job->n) + " " +
                 typed_numbers(r.job->a) + "|" + typed_numbers(r.job->b) + "|" + flat(r.shown.numbers) + "|" +
                 flat(r.shown.stated) + "\n";
    auto verdicts = python_lines(kJudge, input);
    if (!verdicts) GTEST_SKIP() << "no /usr/bin/python3 with numpy and mpmath";
    ASSERT_EQ(verdicts->size(), runs.size());

    // Per screen and kind: jobs, wrong before (the stated output), wrong, wrong and warned,
    // warned, numpy wrong.
    std::map<std::string, std::array<int, 6>> counts;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& r = runs[i];
        const std::string& v = (*verdicts)[i];
        const bool wrong = v[0] == '1', numpy_wrong = v[2] == '1', stated_wrong = v[4] == '1';
        std::array<int, 6>& c = counts[std::string(r.screen) + " / " + r.job->kind];
        c[0] += 1;
        c[1] += stated_wrong;
        c[2] += wrong;
        c[3] += wrong && r.shown.warned;
        c[4] += r.shown.warned;
        c[5] += numpy_wrong;
        SCOPED_TRACE(std::string(r.screen) + " " + r.job->kind + " n=" + std::to_string(r.job->n) +
                     ": " + typed_numbers(r.job->a) + "\n" + r.shown.numbers);
        EXPECT_TRUE(!wrong || r.shown.warned) << "wrong and not warned";
        // Without a warning the stated method's output stands, byte for byte, but for the
        // sign of a determinant that is exactly 0.
        if (!r.shown.warned && !(r.shown.stated == "-0.000000" && r.shown.numbers == "0.000000")) {
            EXPECT_EQ(r.shown.numbers, r.shown.stated);
        }
        // Plain matrices whose stated output is right are never warned.
        if (r.job->kind == "plain" && !stated_wrong) {
            EXPECT_FALSE(r.shown.warned);
        }
    }
    std::printf("| screen / kind | jobs | wrong before | wrong | wrong, warned | warned | "
                "numpy wrong |\n");
    for (const auto& [name, c] : counts)
        std::printf("| %s | %d | %d | %d | %d | %d | %d |\n", name.c_str(), c[0], c[1], c[2],
                    c[3], c[4], c[5]);
}

TEST(RightOrWarned, LargeOrdersAgainstMpmath) {
    const std::vector<Job> jobs = large_jobs();
    std::string input;
    std::vector<Shown> shown;
    std::vector<std::string> screens;
    for (std::size_t t = 0; t < jobs.size(); ++t) {
        const Job& j = jobs[t];
        shown.push_back(determinant_of(j));
        screens.push_back("det");
        shown.push_back(reduced(j, false));
        screens.push_back("solve");
        if (t == 0 || t == 2) {
            shown.push_back(reduced(j, true));
            screens.push_back("inverse");
        }
    }
    auto flat = [](std::string text) {
        for (char& ch : text)
            if (ch == '\n' || ch == '|') ch = ' ';
        return text;
    };
    for (std::size_t i = 0, t = 0; i < shown.size(); ++i) {
        if (i > 0 && screens[i] == "det") ++t;
        input += screens[i] + " " + std::to_string(jobs[t].n) + " " + typed_numbers(jobs[t].a) + "|" +
                 typed_numbers(jobs[t].b) + "|" + flat(shown[i].numbers) + "|" +
                 flat(shown[i].stated) + "\n";
    }
    auto verdicts = python_lines(kJudge, input);
    if (!verdicts) GTEST_SKIP() << "no /usr/bin/python3 with numpy and mpmath";
    ASSERT_EQ(verdicts->size(), shown.size());
    for (std::size_t i = 0, t = 0; i < shown.size(); ++i) {
        if (i > 0 && screens[i] == "det") ++t;
        const std::string& v = (*verdicts)[i];
        SCOPED_TRACE(screens[i] + " " + jobs[t].kind + " n=" + std::to_string(jobs[t].n) + "\n" +
                     shown[i].numbers.substr(0, 300));
        EXPECT_TRUE(v[0] == '0' || shown[i].warned) << "wrong, not warned";
        // Next to the boundaries the stated solution misses; what is printed does not.
        if (jobs[t].kind == "near a boundary" && screens[i] == "solve") {
            EXPECT_EQ(v[2], '1') << "the stated solution was right: the case shows nothing";
            EXPECT_EQ(v[0], '0');
        }
        if (!shown[i].warned) {
            EXPECT_EQ(shown[i].numbers, shown[i].stated);
        }
        // With a small pivot the stated system's result is wrong; what is printed is right.
        if (jobs[t].kind == "small pivot") {
            if (screens[i] != "det") {
                EXPECT_EQ(v[4], '1') << "the small pivot did no harm";
            }
            EXPECT_EQ(v[0], '0');
        }
    }
}

// ---------------------------------------------------------------------------------------
// Determinants beyond the double-double checks whose elimination shows no growth, against
// exact integer arithmetic: plain ones, which stand unwarned, and ones whose exact value lies
// two units of a double's last place from a rounding boundary of the sixth decimal, where
// the stated value, within its error, misses about every other time.

namespace {

// For an integer matrix B (its order, then its entries): its rows are to be multiplied by
// 2^-s_i, s_i = S / n or one more for the first S % n rows, bringing |det| near 3e4; and the
// entry (0, 0), changed by less than a unit, puts det above (sign +) or below
// (sign -) a boundary of the sixth decimal: 2 |det| 2^-52 from it. Prints S and that entry.
const char kNearBoundary[] = R"(
import sys
from fractions import Fraction

def det(a):
    # Bareiss: every division exact.
    a = [r[:] for r in a]; n = len(a); sign = 1; prev = 1
    for i in range(n - 1):
        if a[i][i] == 0:
            p = next((j for j in range(i + 1, n) if a[j][i]), None)
            if p is None: return 0
            a[i], a[p] = a[p], a[i]; sign = -sign
        for j in range(i + 1, n):
            for k in range(i + 1, n):
                a[j][k] = (a[j][k] * a[i][i] - a[j][i] * a[i][k]) // prev
        prev = a[i][i]
    return sign * a[n - 1][n - 1]

for line in sys.stdin.read().split('\n'):
    if not line: continue
    v = line.split()
    sign, n = int(v[0]), int(v[1])
    b = [[int(float(x)) for x in v[2 + i * n: 2 + (i + 1) * n]] for i in range(n)]
    d, c = det(b), det([r[1:] for r in b[1:]])
    S = d.bit_length() - 15
    s0 = S // n + (1 if S % n else 0)
    value = Fraction(d, 2**S)
    boundary = (Fraction(int(value * 10**6)) + Fraction(1, 2)) / 10**6
    target = boundary + sign * 2 * abs(boundary) / 2**52
    t = (target * 2**S - d) / c
    print(S, repr(float((b[0][0] + t) / 2**s0)))
)";

}  // namespace

TEST(RightOrWarned, LargeDeterminantsWithoutGrowth) {
    std::mt19937 rng(2072);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Job> jobs;
    std::string input;
    for (int t = 0; t < 16; ++t) {
        Job j;
        j.n = t % 2 ? 100 : 72;
        const int n = j.n;
        // Diagonally dominant: plain for an elimination without exchanges. The second pair
        // has a row of entries as large as the diagonal, dominant by columns only.
        j.kind = t < 4 ? "plain" : "near a boundary";
        j.a.resize(n * n);
        for (double& v : j.a) v = integer(-9, 9);
        for (int i = 0; i < n; ++i)
            j.a[i * n + i] = (integer(0, 1) ? 1 : -1) * integer(10 * n, 12 * n);
        if (t == 2 || t == 3)
            for (int k = 0; k < n; ++k)
                if (k != 1) j.a[n + k] = (integer(0, 1) ? 1 : -1) * n;
        jobs.push_back(j);
        if (t >= 4)
            input += (t % 4 < 2 ? "1 " : "-1 ") + std::to_string(n) + " " + typed_numbers(j.a) + "\n";
    }
    auto tuned = python_lines(kNearBoundary, input);
    if (!tuned) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(tuned->size(), jobs.size() - 4);
    for (std::size_t t = 4; t < jobs.size(); ++t) {
        Job& j = jobs[t];
        std::istringstream line((*tuned)[t - 4]);
        int S = 0;
        double a00 = 0;
        line >> S >> a00;
        for (int i = 0; i < j.n; ++i)
            for (int k = 0; k < j.n; ++k)
                j.a[i * j.n + k] = std::ldexp(j.a[i * j.n + k], -(S / j.n + (i < S % j.n)));
        j.a[0] = a00;
    }
    std::vector<Shown> shown;
    std::string judged;
    for (const Job& j : jobs) {
        shown.push_back(determinant_of(j));
        judged += "det " + std::to_string(j.n) + " " + typed_numbers(j.a) + "||" +
                  shown.back().numbers + "|" + shown.back().stated + "\n";
    }
    auto verdicts = python_lines(kJudge, judged);
    if (!verdicts) GTEST_SKIP() << "no /usr/bin/python3 with numpy and mpmath";
    ASSERT_EQ(verdicts->size(), jobs.size());
    int stated_wrong = 0;
    for (std::size_t t = 0; t < jobs.size(); ++t) {
        const std::string& v = (*verdicts)[t];
        SCOPED_TRACE(jobs[t].kind + " n=" + std::to_string(jobs[t].n) + ": " + shown[t].numbers +
                     " (stated " + shown[t].stated + ")");
        EXPECT_TRUE(v[0] == '0' || shown[t].warned) << "wrong, not warned";
        if (!shown[t].warned) {
            EXPECT_EQ(shown[t].numbers, shown[t].stated);
        }
        if (jobs[t].kind == "plain") {
            EXPECT_FALSE(shown[t].warned);
        } else {
            stated_wrong += v[4] == '1';
        }
    }
    // Without misses of the stated value the boundaries would show nothing.
    EXPECT_GE(stated_wrong, 2);
}

// Integer matrices that are not dominant: the a priori bound on the elimination's error (and
// on the pivoted one's) is thousands of times the truth for them, and they printed the
// condition warning though right. Their residual shows the error itself: they stand.
TEST(RightOrWarned, LargeIntegerDeterminantsStandUnwarned) {
    std::mt19937 rng(4072);
    auto integer = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<Job> jobs;
    for (int t = 0; t < 8; ++t) {
        Job j;
        j.n = t % 2 ? 100 : 72;
        j.kind = t < 4 ? "entries -9 ... 9" : "40 added on the diagonal";
        j.a.resize(j.n * j.n);
        for (double& v : j.a) v = integer(-9, 9);
        if (t >= 4)
            for (int i = 0; i < j.n; ++i) j.a[i * j.n + i] += 40;
        jobs.push_back(j);
    }
    std::vector<Shown> shown;
    std::string judged;
    for (const Job& j : jobs) {
        shown.push_back(determinant_of(j));
        judged += "det " + std::to_string(j.n) + " " + typed_numbers(j.a) + "||" +
                  shown.back().numbers + "|" + shown.back().stated + "\n";
    }
    auto verdicts = python_lines(kJudge, judged);
    if (!verdicts) GTEST_SKIP() << "no /usr/bin/python3 with numpy and mpmath";
    ASSERT_EQ(verdicts->size(), jobs.size());
    for (std::size_t t = 0; t < jobs.size(); ++t) {
        SCOPED_TRACE(jobs[t].kind + " n=" + std::to_string(jobs[t].n) + ": " + shown[t].numbers);
        EXPECT_EQ((*verdicts)[t][0], '0') << "wrong";
        EXPECT_FALSE(shown[t].warned);
        EXPECT_EQ(shown[t].numbers, shown[t].stated);
    }
}
