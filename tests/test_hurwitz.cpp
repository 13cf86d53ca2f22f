// The Hurwitz screen's dialogues, its minors against exact ones, and its stability verdict.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "linalg/determinant.h"
#include "linalg/kernel_threads.h"
#include "poly/coefficient_input.h"
#include "poly/hurwitz.h"
#include "tests/dialogue.h"
#include "tests/python_reference.h"

namespace {

const std::string kAsk =
    "<clear>请输入方程的最高次数，如果输入0 则退出！注意最高次项系数一定要是正的：";
const std::string kStable = "\n该系统是稳定的\n";
const std::string kUnstable = "\n因为Dn不全为正，存在位于右半平面的根，所以该系统不稳定\n";
// No minor negative, one exactly 0: roots on the imaginary axis or symmetric about 0.
const std::string kZeroMinor =
    "\n因为Dn中有等于0的且没有负的，存在位于虚轴上或关于原点对称的根，所以该系统不是渐近稳定的"
    "（临界稳定或不稳定）\n";

std::string coefficient_prompt(int count) {
    return "请输入" + std::to_string(count) + "个该一般式方程的系数，注意由高次按顺序输入，没有就输入0\n";
}

// What follows the coefficients: matrix, pause, D line, verdict, pause.
std::string result(const std::string& rows, const std::string& d_line,
                   const std::string& verdict) {
    return "霍尔维兹矩阵是：\n" + rows + "<pause>" + d_line + verdict + "<pause>";
}
std::string result(const std::string& rows, const std::string& d_line, bool stable) {
    return result(rows, d_line, stable ? kStable : kUnstable);
}

// One pass of the screen after its degree prompt.
std::string pass(int n, const std::string& rows, const std::string& d_line,
                 const std::string& verdict) {
    return coefficient_prompt(n + 1) + result(rows, d_line, verdict);
}
std::string pass(int n, const std::string& rows, const std::string& d_line, bool stable) {
    return pass(n, rows, d_line, stable ? kStable : kUnstable);
}

// a[0] s^n + ... + a[n] with the given roots; a root with a non-zero imaginary part stands
// for its conjugate pair.
std::vector<double> with_roots(const std::vector<std::complex<double>>& roots) {
    std::vector<double> p{1};
    auto times = [&p](std::vector<double> f) {
        std::vector<double> q(p.size() + f.size() - 1, 0.0);
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = 0; j < f.size(); ++j) q[i + j] += p[i] * f[j];
        p = q;
    };
    for (auto r : roots) {
        if (r.imag() == 0)
            times({1, -r.real()});
        else
            times({1, -2 * r.real(), std::norm(r)});
    }
    return p;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

}  // namespace

TEST(HurwitzScreen, PrintsMatrixMinorsAndVerdictExactly) {
    struct Case {
        int n;
        const char* coeffs;
        const char* rows;
        const char* d_line;
        std::string verdict;
    } cases[] = {
        {3, "1 6 11 6", "6.00  6.00  0.00  \n1.00  11.00  0.00  \n0.00  6.00  6.00  \n",
         "D1=6.00  D2=60.00  D3=360.00  ", kStable},
        {3, "1 1 1 2", "1.00  2.00  0.00  \n1.00  1.00  0.00  \n0.00  1.00  2.00  \n",
         "D1=1.00  D2=-1.00  D3=-2.00  ", kUnstable},
        // D1 alone is negative.
        {2, "1 -1 -1", "-1.00  0.00  \n1.00  -1.00  \n", "D1=-1.00  D2=1.00  ", kUnstable},
        // (s + 1)(s^2 + 1): zero minors are not positive, but no root lies in the right
        // half-plane; the zero pivot leaves D2 and D3 to their own blocks.
        {3, "1 1 1 1", "1.00  1.00  0.00  \n1.00  1.00  0.00  \n0.00  1.00  1.00  \n",
         "D1=1.00  D2=0.00  D3=0.00  ", kZeroMinor},
        {4, "2 1 3 4 5",
         "1.00  4.00  0.00  0.00  \n2.00  3.00  5.00  0.00  \n0.00  1.00  4.00  0.00  \n"
         "0.00  2.00  3.00  5.00  \n",
         "D1=1.00  D2=-5.00  D3=-25.00  D4=-125.00  ", kUnstable},
        {1, "1 3", "3.00  \n", "D1=3.00  ", kStable},
        {1, "1 -3", "-3.00  \n", "D1=-3.00  ", kUnstable},
        // s^2 + 4: roots +-2i, on the imaginary axis.
        {2, "1 0 4", "0.00  0.00  \n1.00  4.00  \n", "D1=0.00  D2=0.00  ", kZeroMinor},
        // s: its root 0 lies on the axis.
        {1, "1 0", "0.00  \n", "D1=0.00  ", kZeroMinor},
        // s^4 + 1: every minor 0, two roots in the right half-plane, symmetric to two others.
        {4, "1 0 0 0 1",
         "0.00  0.00  0.00  0.00  \n1.00  0.00  1.00  0.00  \n0.00  0.00  0.00  0.00  \n"
         "0.00  1.00  0.00  1.00  \n",
         "D1=0.00  D2=0.00  D3=0.00  D4=0.00  ", kZeroMinor},
        // (s - 1)(s + 1)^4: no minor negative, yet the root 1 lies in the right half-plane,
        // mirror of -1.
        {5, "1 3 2 -2 -3 -1",
         "3.00  -2.00  -1.00  0.00  0.00  \n1.00  2.00  -3.00  0.00  0.00  \n"
         "0.00  3.00  -2.00  -1.00  0.00  \n0.00  1.00  2.00  -3.00  0.00  \n"
         "0.00  0.00  3.00  -2.00  -1.00  \n",
         "D1=3.00  D2=8.00  D3=8.00  D4=0.00  D5=-0.00  ", kZeroMinor},
    };
    for (const Case& c : cases) {
        std::string input = std::to_string(c.n) + "\n" + c.coeffs + "\n0\n";
        EXPECT_EQ(dialogue(input, hurwitz_screen),
                  kAsk + pass(c.n, c.rows, c.d_line, c.verdict) + kAsk)
            << c.coeffs;
    }
}

TEST(HurwitzScreen, DegreeZeroLeavesAtOnceAndOtherDegreesRepeat) {
    EXPECT_EQ(dialogue("0\n", hurwitz_screen), kAsk);
    EXPECT_EQ(dialogue("1\n1 3\n1\n1 -3\n0\n", hurwitz_screen),
              kAsk + pass(1, "3.00  \n", "D1=3.00  ", true) + kAsk +
                  pass(1, "-3.00  \n", "D1=-3.00  ", false) + kAsk);
}

TEST(HurwitzScreen, NegativeOrTooLargeDegreeIsAskedAgain) {
    EXPECT_EQ(dialogue("-2\n1\n1 3\n0\n", hurwitz_screen),
              kAsk + kNegativeSize + pass(1, "3.00  \n", "D1=3.00  ", true) + kAsk);
    set_memory_budget(1e6);
    std::string out = dialogue("200\n1\n1 3\n0\n", hurwitz_screen);
    set_memory_budget(-1);
    EXPECT_EQ(out, kAsk + kTooLarge + pass(1, "3.00  \n", "D1=3.00  ", true) + kAsk);
}

// The criterion is only valid for a positive leading coefficient: zero and negative ones are
// refused and the whole polynomial is typed again (the rest of the refused line is dropped).
TEST(HurwitzScreen, LeadingCoefficientThatIsNotPositiveIsAskedAgain) {
    const std::string again = "亲，最高次项系数一定要是正的，请重新输入3个系数：\n";
    for (const char* refused : {"0 1 1", "-1 6 11 6"}) {
        std::string input = std::string("2\n") + refused + "\n1 -1 -1\n0\n";
        EXPECT_EQ(dialogue(input, hurwitz_screen),
                  kAsk + coefficient_prompt(3) + again +
                      result("-1.00  0.00  \n1.00  -1.00  \n", "D1=-1.00  D2=1.00  ", false) +
                      kAsk)
            << refused;
    }
}

// A coefficient that is not a finite number says nothing about stability: it is refused
// (NaN would otherwise end as "unstable"), the rest of its line dropped, and that
// coefficient read again; here the polynomial is s^2 + 3s + 2 each time.
TEST(HurwitzScreen, NonFiniteCoefficientsAreRefusedAndReadAgain) {
    // The whole list is typed again where the refused one was not its first.
    const std::string again = "（请从第一个数重新输入）";
    for (const char* typed : {"nan 1 1\n1 3 2", "1 inf 1\n1 3 2", "1 3 -inf\n1 3 2",
                              "1\n3 1e400\n1 3 2", "-nan\n1 3 2"}) {
        std::string input = std::string("2\n") + typed + "\n0\n";
        bool first = typed[0] == 'n' || typed[0] == '-';
        EXPECT_EQ(dialogue(input, hurwitz_screen),
                  kAsk + coefficient_prompt(3) + kNotFinite + (first ? "" : again) +
                      result("3.00  0.00  \n1.00  2.00  \n", "D1=3.00  D2=6.00  ", true) + kAsk)
            << typed;
    }
}

// Stable exactly when every root has a negative real part: polynomials built from their roots,
// up to degree 10, each stable one next to an unstable twin with one root or pair moved to
// the right half-plane, and pairs on the imaginary axis where the coefficients are exact
// (elsewhere rounding decides the sign of a minor that is zero in exact arithmetic).
TEST(HurwitzScreen, VerdictAgreesWithTheSignsOfTheRealParts) {
    using C = std::complex<double>;
    std::vector<std::vector<C>> stable = {
        {-1.0},
        {-1.0, -2.0},
        {C(-0.5, 1), -3.0},
        {C(-1, 1), C(-2, 0.5)},
        {-1.0, -2.0, -3.0, -4.0, -5.0},
        {C(-0.1, 2), C(-0.3, 1), C(-2, 3)},
        {C(-0.2, 0.5), C(-1, 2), C(-3, 1), -0.5},
        {C(-0.25, 1), C(-0.5, 3), C(-1, 0.2), C(-2, 2)},
        {-1.0, -2.0, -3.0, -4.0, -5.0, -6.0, -7.0, -8.0, -9.0, -10.0},
        {C(-1, 1), C(-0.3, 2), C(-2, 0.5), C(-0.5, 3), C(-3, 1)},
    };
    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> re(0.2, 3), im(0.3, 3);
    for (int degree = 3; degree <= 10; ++degree) {
        std::vector<C> roots;
        while (static_cast<int>(roots.size()) < degree) {
            double x = -re(rng);
            roots.push_back(degree - static_cast<int>(roots.size()) >= 2 && rng() % 3
                                ? C(x, im(rng))
                                : C(x, 0));
        }
        stable.push_back(roots);
    }
    auto verdict = [](const std::vector<C>& roots) {
        std::vector<double> a = with_roots(roots);
        std::string out = dialogue(std::to_string(a.size() - 1) + "\n" + typed_numbers(a) + "\n0\n",
                                   hurwitz_screen);
        int says = (out.find(kStable) != std::string::npos) +
                   (out.find(kUnstable) != std::string::npos) +
                   (out.find(kZeroMinor) != std::string::npos);
        EXPECT_EQ(says, 1) << typed_numbers(a);
        return out;
    };
    // Roots on the imaginary axis: not stable, and none in the right half-plane.
    for (const std::vector<C>& marginal :
         {std::vector<C>{C(0, 1), -1.0}, {C(0, 1), -1.0, -2.0}, {C(0, 2), C(-1, 1)},
          {C(0, 1), C(-1, 2), -1.0, -3.0}})
        EXPECT_NE(verdict(marginal).find(kZeroMinor), std::string::npos)
            << typed_numbers(with_roots(marginal));
    for (const auto& roots : stable) {
        EXPECT_NE(verdict(roots).find(kStable), std::string::npos)
            << typed_numbers(with_roots(roots));
        // The twin: the first root (or pair) mirrored to the right.
        std::vector<C> twin = roots;
        twin[0] = C(-roots[0].real(), roots[0].imag());
        EXPECT_NE(verdict(twin).find(kUnstable), std::string::npos)
            << typed_numbers(with_roots(twin));
    }
}

// The minors from one elimination of the whole matrix carry the same bits as eliminating
// each leading block on its own copy; zero pivots (an exchange of rows in the whole
// elimination) hand the minors from there on to one elimination per block.
TEST(HurwitzMinors, SameBitsAsEliminatingEachBlockFromScratch) {
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> real(-5, 5);
    std::uniform_int_distribution<int> small(-1, 2);
    std::vector<std::vector<double>> polys = {
        {1, 1, 1, 1},           // exchange at the second pivot
        {1, 0, 2, 3, 1},        // a1 = 0: exchange at the first pivot
        {1, 2, 1, 2, 1, 2, 1},  // a row vanishes in the middle
        {1, INFINITY, 2, 3},
    };
    for (int n = 2; n <= 40; n += 3) {
        std::vector<double> a(n + 1);
        for (double& v : a) v = real(rng);
        a[0] = std::fabs(a[0]);
        polys.push_back(a);
        for (double& v : a) v = small(rng);  // zeros everywhere: zero pivots
        a[0] = 1;
        polys.push_back(a);
    }
    int whole_runs = 0, fallback_runs = 0;
    for (const auto& a : polys) {
        const int n = static_cast<int>(a.size()) - 1;
        Matrix h = hurwitz_matrix(a.data(), n);
        std::vector<double> d(n);
        int from_whole = hurwitz_minors(h, n, d.data());
        (from_whole == n ? whole_runs : fallback_runs)++;
        EXPECT_EQ(bits(d[0]), bits(a[1]));
        for (int k = 2; k <= n; ++k) {
            Matrix block = copy_leading_minor(h, k);
            double expected = determinant_by_elimination(block, k);
            EXPECT_EQ(bits(d[k - 1]), bits(expected))
                << "D" << k << " of " << typed_numbers(a) << ": " << d[k - 1] << " vs " << expected;
        }
    }
    // Both ways were taken.
    EXPECT_GT(whole_runs, 0);
    EXPECT_GT(fallback_runs, 0);
}

namespace {

const std::string kRecomputedWarning = "警告：部分霍尔维兹行列式的舍入误差大，结果已重新计算！\n";
const std::string kValuesInDoubt =
    "警告：部分霍尔维兹行列式超出双精度范围或误差较大，其打印值可能不正确，稳定性判断不受影响！\n";
const std::string kVerdictInDoubt =
    "警告：部分霍尔维兹行列式的符号无法确定，稳定性判断可能不正确！\n";

// The exact leading minors of the typed doubles' Hurwitz matrix (Bareiss on the integers
// they are multiples of; a zero minor hands the rest to exact elimination per block); per
// line of "coefficients | printed minors", the exact verdict and the first minor printed
// wrong (0 for none), as the screen promises: within half its last decimal, or nine
// significant digits where two decimals lie beyond a double.
const char kExactMinors[] = R"(import sys
from fractions import Fraction as F
def minors(a):
    n = len(a) - 1
    fr = [F(x) for x in a]
    s = max(f.denominator for f in fr)
    ia = [int(f * s) for f in fr]
    h = [[ia[2*j+1-i] if 0 <= 2*j+1-i <= n else 0 for j in range(n)] for i in range(n)]
    m = [r[:] for r in h]; out = []; prev = 1
    for k in range(n):
        if m[k][k] == 0: break
        out.append(F(m[k][k], s ** (k + 1)))
        for i in range(k + 1, n):
            for j in range(k + 1, n):
                m[i][j] = (m[k][k] * m[i][j] - m[i][k] * m[k][j]) // prev
        prev = m[k][k]
    while len(out) < n:
        k = len(out) + 1
        b = [[F(v) for v in r[:k]] for r in h[:k]]; det = F(1)
        for i in range(k):
            p = next((r for r in range(i, k) if b[r][i] != 0), None)
            if p is None: det = F(0); break
            if p != i: b[i], b[p] = b[p], b[i]; det = -det
            det *= b[i][i]
            for r in range(i + 1, k):
                f = b[r][i] / b[i][i]
                for c in range(i, k): b[r][c] -= f * b[i][c]
        out.append(det / s ** k)
    return out
def right(text, exact):
    if text in ("inf", "-inf") or "nan" in text: return False
    p = F(text)
    if abs(exact) >= F(45 * 10**12):
        # Half a unit of the exact value's ninth significant digit.
        return abs(p - exact) <= F(10) ** (len(str(int(abs(exact)))) - 9) / 2
    return abs(p - exact) <= F(1, 200)
for line in sys.stdin:
    cs, ds = line.split('|')
    ex = minors([float(v) for v in cs.split()])
    wrong = [k + 1 for k, (t, e) in enumerate(zip(ds.split(), ex)) if not right(t, e)]
    print(int(all(v > 0 for v in ex)), wrong[0] if wrong else 0)
)";

struct Checked {
    std::string minors;  // the printed D values, space-separated
    bool says_stable;
    std::string warning;  // the line after the verdict, or ""
};

Checked run_screen_on(const std::vector<double>& a) {
    const int n = static_cast<int>(a.size()) - 1;
    std::string out = dialogue(std::to_string(n) + "\n" + typed_numbers(a) + "\n0\n", hurwitz_screen);
    Checked c;
    std::size_t from = out.find("<pause>D1=") + 7;
    std::size_t end = out.find('\n', from);
    std::string line = out.substr(from, end - from);
    for (std::size_t at = 0; (at = line.find('=', at)) != std::string::npos; ++at)
        c.minors += line.substr(at + 1, line.find(' ', at) - at - 1) + " ";
    c.says_stable = out.compare(end, kStable.size(), kStable) == 0;
    std::size_t after = end + (c.says_stable ? kStable : kUnstable).size();
    std::size_t pause = out.find("<pause>", after);
    c.warning = out.substr(after, pause - after);
    return c;
}

}  // namespace

// (s+1)^n as typed doubles (from degree 57 on the binomials round) against the exact minors.
// The stated elimination loses printed digits at degree 10, prints inf from 46 on and calls
// the system unstable at 62. Every verdict is now right and every minor printed right or
// warned; where minors lie beyond a double's range, the one warning line says so.
// The exact minors split their primes and their minors over the threads: the same for any
// count, on the one elimination and on the blocks a zero pivot leaves (small integers with
// zeros among them), at degrees whose work is split.
TEST(HurwitzExact, SameMinorsOnAnyNumberOfThreads) {
    std::mt19937_64 rng(30);
    std::uniform_int_distribution<int> decimals(5000, 20000), small(-1, 2);
    std::vector<std::vector<double>> polys;
    for (int n : {45, 90, 150}) {
        std::vector<double> a(n + 1);
        for (double& v : a) v = decimals(rng) / 1e4;
        polys.push_back(a);
        for (double& v : a) v = small(rng);
        a[0] = 1;
        polys.push_back(a);
    }
    for (const auto& a : polys) {
        const int n = static_cast<int>(a.size()) - 1;
        std::vector<std::vector<MinorBound>> runs;
        for (int threads : {1, 3, 0}) {
            set_kernel_threads(threads);
            runs.emplace_back();
            ASSERT_TRUE(hurwitz_minors_exact(a.data(), n, runs.back(), 2e9)) << n;
        }
        set_kernel_threads(0);
        for (std::size_t t = 1; t < runs.size(); ++t)
            for (int k = 0; k < n; ++k) {
                const MinorBound &x = runs[0][k], &y = runs[t][k];
                ASSERT_TRUE(x.known && y.known);
                EXPECT_EQ(x.sign, y.sign) << "D" << k + 1 << " of degree " << n;
                EXPECT_EQ(bits(x.value), bits(y.value)) << "D" << k + 1 << " of degree " << n;
                EXPECT_EQ(bits(x.low), bits(y.low)) << "D" << k + 1 << " of degree " << n;
                EXPECT_EQ(bits(x.error), bits(y.error)) << "D" << k + 1 << " of degree " << n;
            }
    }
}

TEST(HurwitzScreen, BinomialPolynomialsGetTheExactVerdictAndRightOrWarnedMinors) {
    struct Case {
        int n;
        const std::string& warning;
    } cases[] = {
        {8, ""},
        {10, kRecomputedWarning},
        {30, ""},
        {40, kRecomputedWarning},
        {56, kValuesInDoubt},
        {57, kValuesInDoubt},
        {61, kValuesInDoubt},
        {62, kValuesInDoubt},
        {63, kValuesInDoubt},
        {66, kValuesInDoubt},
        {70, kValuesInDoubt},
        {80, kValuesInDoubt},
    };
    std::string input;
    std::vector<Checked> got;
    for (const Case& c : cases) {
        std::vector<double> a(c.n + 1);
        double b = 1;
        for (int k = 0; k <= c.n; ++k) {
            a[k] = b;
            b = b * (c.n - k) / (k + 1);
        }
        got.push_back(run_screen_on(a));
        input += typed_numbers(a) + "| " + got.back().minors + "\n";
    }
    auto reference = python_lines(kExactMinors, input);
    if (!reference) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(reference->size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        int exact_stable = 0, first_wrong = 0;
        std::sscanf((*reference)[i].c_str(), "%d %d", &exact_stable, &first_wrong);
        const Checked& c = got[i];
        EXPECT_EQ(c.warning, cases[i].warning) << "degree " << cases[i].n;
        EXPECT_EQ(c.says_stable, exact_stable == 1) << "degree " << cases[i].n;
        if (c.warning != kValuesInDoubt) {
            EXPECT_EQ(first_wrong, 0) << "degree " << cases[i].n << ": D" << first_wrong;
        }
    }
}

// Random polynomials of degree 2 ... 12 from their roots (most of them stable), with
// coefficients as the product gives them and rounded to integers: where the stated
// elimination is right to the printed digits, the output is unchanged and unwarned; where it
// is not, the exact minors are printed with the warning, right to their digits.
TEST(HurwitzScreen, RandomPolynomialsRightOrWarnedAgainstExactMinors) {
    std::mt19937_64 rng(20);
    std::uniform_real_distribution<double> re(0.1, 5), im(0.1, 5), coin(0, 1);
    std::string input;
    std::vector<Checked> got;
    std::vector<std::vector<double>> polys;
    for (int t = 0; t < 120; ++t) {
        std::vector<std::complex<double>> roots;
        int degree = 2 + static_cast<int>(rng() % 11), placed = 0;
        while (placed < degree) {
            double x = (coin(rng) < 0.8 ? -1 : 1) * re(rng);
            if (degree - placed >= 2 && coin(rng) < 0.5) {
                roots.emplace_back(x, im(rng));
                placed += 2;
            } else {
                roots.emplace_back(x, 0);
                placed += 1;
            }
        }
        std::vector<double> a = with_roots(roots);
        if (t % 2) {
            for (double& v : a) v = std::round(v);
            a[0] = std::max(a[0], 1.0);
        }
        polys.push_back(a);
        got.push_back(run_screen_on(a));
        input += typed_numbers(a) + "| " + got.back().minors + "\n";
    }
    auto reference = python_lines(kExactMinors, input);
    if (!reference) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(reference->size(), polys.size());
    int recomputed = 0;
    for (std::size_t i = 0; i < polys.size(); ++i) {
        int exact_stable = 0, first_wrong = 0;
        std::sscanf((*reference)[i].c_str(), "%d %d", &exact_stable, &first_wrong);
        const Checked& c = got[i];
        EXPECT_EQ(c.says_stable, exact_stable == 1) << typed_numbers(polys[i]);
        EXPECT_EQ(first_wrong, 0) << typed_numbers(polys[i]) << ": D" << first_wrong;
        if (c.warning.empty()) {
            // Unwarned: the stated method's own minors, byte for byte.
            const int n = static_cast<int>(polys[i].size()) - 1;
            Matrix h = hurwitz_matrix(polys[i].data(), n);
            std::vector<double> d(n);
            hurwitz_minors(h, n, d.data());
            std::string stated;
            for (double v : d) {
                append_fixed(stated, v, 2);
                stated += " ";
            }
            EXPECT_EQ(c.minors, stated) << typed_numbers(polys[i]);
        } else {
            EXPECT_EQ(c.warning, kRecomputedWarning) << typed_numbers(polys[i]);
            ++recomputed;
        }
    }
    // The set does reach the careful path.
    EXPECT_GT(recomputed, 0);
}
