// The product and power screens: every printed entry right to its digits for the numbers as
// typed, or warned; against Python's fractions.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "linalg/check/decimal.h"
#include "linalg/check/product_bound.h"
#include "linalg/check/product_check.h"
#include "linalg/matrix_menu.h"
#include "linalg/product.h"
#include "tests/dialogue.h"
#include "tests/python_reference.h"

namespace {

const std::string kIntro = "<clear>\n\t本程序只重点研究矩阵 乘法和除法 目前是测试版只支持乘法\n";
const std::string kSizes = "\t重要提示:对于乘法我们都知道 AxB时中 A的列数要等于B的行数\n"
                           "\t请分别输入 A矩阵的行数 和列数：\t请分别输入 B矩阵的行数 和列数：";
const std::string kProduct = "AxB矩阵结果是di=：\n";
const std::string kReplaced =
    "警告：乘积中有1个元素因舍入误差而不准确，以上已改为正确舍入的值！\n";
const std::string kOrder = "<clear>\t请输入 A方阵的阶数：请输入A矩阵：\n你刚输入的A矩阵是：\n";

}  // namespace

// [1e16 1 -1e16] [1 1 1]^T is exactly 1; the stated sum gives 0. 1e200 1e200 overflows and
// is warned with its value, as the determinant's overflow is. A plain product is unchanged.
TEST(ProductCheck, WrongEntriesArePrintedRightAndOverflowsWarned) {
    EXPECT_EQ(dialogue("1 3\n3 1\n1e16 1 -1e16\n1 1 1\n", multiply_screen),
              kIntro + kSizes + "请输入A矩阵：\n你刚输入的A矩阵是：\n"
                  "10000000000000000.000  1.000  -10000000000000000.000  \n请输入B矩阵：\n"
                  "你刚输入的B矩阵是：\n1.000  \n1.000  \n1.000  \n" +
                  kProduct + "1.000000  \n" + kReplaced + "<pause><pause>");
    std::string out = dialogue("1 1\n1 1\n1e200\n1e200\n", multiply_screen);
    EXPECT_NE(out.find(kProduct + "inf  \n警告：第1行第1列的元素超出了双精度数的范围，约为"
                                  "1.00000000e+400！\n<pause><pause>"),
              std::string::npos)
        << out;
    out = dialogue("2 2\n2 2\n1 2 3 4\n5 6 7 8\n", multiply_screen);
    EXPECT_NE(out.find(kProduct + "19.000000  22.000000  \n43.000000  50.000000  \n<pause><pause>"),
              std::string::npos)
        << out;
}

// Numbers typed with more digits than their doubles keep are judged as typed: 1.0000000000000001
// reads as 1.0, so the stated sum of [1.0000000000000001 -1] [1e16 1e16]^T is 0, but the
// product of what was typed is exactly 1. The power's step lines likewise: the first entry of
// A^2 for A = [[100000000.000000001 1e8] [-1e8 0]] is 0.200000000000000001, stated as 0.
TEST(ProductCheck, LongTypedNumbersAreJudgedAsTyped) {
    EXPECT_EQ(dialogue("1 2\n2 1\n1.0000000000000001 -1\n1e16 1e16\n", multiply_screen),
              kIntro + kSizes + "请输入A矩阵：\n你刚输入的A矩阵是：\n1.000  -1.000  \n请输入B矩阵：\n"
                  "你刚输入的B矩阵是：\n10000000000000000.000  \n10000000000000000.000  \n" +
                  kProduct + "1.000000  \n" + kReplaced + "<pause><pause>");
    const std::string out =
        dialogue("2\n100000000.000000001 100000000 -100000000 0\n2\n", power_screen);
    EXPECT_NE(out.find("第1次相乘后：\n" + kProduct + "0.200000  "), std::string::npos) << out;
    EXPECT_NE(out.find(kReplaced), std::string::npos) << out;
}

// 1.3^k typed as 1.3: the stated products drift from the exact powers 13^k / 10^k in the
// sixth decimal from k = 71 on; every step line prints the exact power's digits, warned where
// replaced, and the final line too.
TEST(ProductCheck, PowerStepLinesHoldTheExactPowerAsTyped) {
    const char script[] = R"(from decimal import Decimal, ROUND_HALF_UP, getcontext
getcontext().prec = 200
for k in range(2, 81):
    print((Decimal(13 ** k) / Decimal(10 ** k)).quantize(Decimal('0.000001'), ROUND_HALF_UP))
)";
    auto exact = python_lines(script, "");
    if (!exact) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(exact->size(), 79u);
    std::string out = dialogue("1\n1.3\n80\n", power_screen);
    double x = 1.3, p = x;
    int replaced = 0;
    std::size_t at = 0;
    for (int k = 2; k <= 80; ++k) {
        p = x * p;
        // The exact power to six decimals (13^k / 10^k is never a tie).
        const std::string& six = (*exact)[k - 2];
        std::string stated(64, '\0');
        stated.resize(std::snprintf(stated.data(), stated.size(), "%.6f", p));
        std::string line = "第" + std::to_string(k - 1) + "次相乘后：\n" + kProduct + six + "  \n";
        if (stated != six) {
            line += kReplaced;
            ++replaced;
        }
        std::size_t found = out.find(line + "<pause>", at);
        ASSERT_NE(found, std::string::npos) << "k = " << k << ": " << line;
        at = found;
    }
    EXPECT_GT(replaced, 5);
    EXPECT_NE(out.find("最终结果是：\n1304572395.051  \n<pause>"), std::string::npos);
}

// Integer and short-decimal powers whose stated products are exact or right print as before.
TEST(ProductCheck, PlainPowersAreUnchanged) {
    EXPECT_EQ(dialogue("2\n1 2 3 4\n3\n", power_screen),
              kOrder + "1.000  2.000  \n3.000  4.000  \n请输入乘方的次数：\n第1次相乘后：\n" + kProduct +
                  "7.000000  10.000000  \n15.000000  22.000000  \n<pause>第2次相乘后：\n" + kProduct +
                  "37.000000  54.000000  \n81.000000  118.000000  \n<pause>最终结果是：\n"
                  "37.000  54.000  \n81.000  118.000  \n<pause>");
}

// Known answers of the exact decimals: the shortest text of a double, sums and products, and
// rounding to fixed decimals with the neighbour on an exact tie.
TEST(DecimalArithmetic, KnownAnswers) {
    struct Case {
        Decimal value;
        int decimals;
        const char* text;
        const char* other;
    } cases[] = {
        {typed_decimal(1.3) * typed_decimal(1.3), 6, "1.690000", "1.690000"},
        {typed_decimal(-1e17) + typed_decimal(1e17) + typed_decimal(3), 6, "3.000000", "3.000000"},
        {typed_decimal(0.5) * typed_decimal(0.000001), 6, "0.000001", "0.000000"},  // a tie
        {typed_decimal(-0.5) * typed_decimal(0.000001), 6, "-0.000001", "0.000000"},
        {typed_decimal(0.1) + typed_decimal(0.2), 17, "0.30000000000000000", "0.30000000000000000"},
        {typed_decimal(2.5e-7) + typed_decimal(-1e-7), 6, "0.000000", "0.000000"},
        {typed_decimal(123456.789) * typed_decimal(1000), 2, "123456789.00", "123456789.00"},
        {typed_decimal(9.9999995), 6, "10.000000", "9.999999"},
        {typed_decimal(1e300) * typed_decimal(1e300), 0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        std::string other, text = fixed_text(c.value, c.decimals, &other);
        if (!c.text) {
            EXPECT_EQ(digit_text(c.value), "1");
            EXPECT_EQ(c.value.exponent, 600);
            continue;
        }
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(other, c.other) << c.text;
    }
}

// A number as typed, exactly: its decimal (even one longer than its double keeps), or, typed
// in hexadecimal, the double; and whether that is the double's shortest decimal.
TEST(DecimalArithmetic, TypedNumbersExactly) {
    struct Case {
        const char* text;
        const char* fixed;  // at 20 decimals
        bool shortest;
    } cases[] = {
        {"0.1", "0.10000000000000000000", true},
        {"1.0000000000000001", "1.00000000000000010000", false},
        {"0.30000000000000004", "0.30000000000000004000", true},
        {"-123.4500", "-123.45000000000000000000", true},
        {"0x1p-3", "0.12500000000000000000", true},
        {"0x1.999999999999ap-4", "0.10000000000000000555", false},
        {"0x1p60", "1152921504606846976.00000000000000000000", true},  // written whole
        {"1e-400", "0.00000000000000000000", false},
        {"1.7e-323", "0.00000000000000000000", false},
    };
    for (const Case& c : cases) {
        const TypedDecimal t = parse_typed_decimal(c.text, std::strtod(c.text, nullptr));
        EXPECT_EQ(fixed_text(decimal_of(t), 20), c.fixed) << c.text;
        EXPECT_EQ(typed_as_shortest(t), c.shortest) << c.text;
    }
}

// Random products of the kinds that go wrong (terms that cancel, 17-digit doubles, ties at the
// sixth decimal, overflows) and of plain ones, against Python's fractions of the typed text:
// every shown entry right to six decimals; replaced only where the stated one was wrong, and
// a warning exactly then.
TEST(ProductCheck, EveryShownEntryRightAgainstFractions) {
    std::mt19937_64 rng(28);
    std::uniform_int_distribution<int> small(-9, 9), size(1, 5), power10(8, 17);
    std::uniform_real_distribution<double> unit(-1, 1);
    struct Case {
        std::vector<std::string> a, b;  // typed texts, row by row
        int ra, ca, cb;
    };
    std::vector<Case> cases;
    for (int t = 0; t < 120; ++t) {
        Case c{{}, {}, size(rng), size(rng) + 1, size(rng)};
        for (int i = 0; i < c.ra * c.ca; ++i) {
            switch (t % 4) {
                case 0: c.a.push_back(std::to_string(small(rng))); break;
                case 1: c.a.push_back((small(rng) < 0 ? "-1e" : "1e") + std::to_string(power10(rng))); break;
                case 2: {
                    char text[40];
                    std::snprintf(text, sizeof text, "%.17g", unit(rng) * 1000);
                    c.a.push_back(text);
                    break;
                }
                default: c.a.push_back(std::to_string(small(rng)) + ".5"); break;
            }
        }
        for (int i = 0; i < c.ca * c.cb; ++i)
            c.b.push_back(t % 4 == 3 ? "0.0000" + std::to_string(1 + (small(rng) + 9) % 9)
                                     : std::to_string(small(rng)));
        cases.push_back(c);
    }
    std::string input;
    for (const Case& c : cases) {
        input += std::to_string(c.ra) + " " + std::to_string(c.ca) + " " + std::to_string(c.cb);
        for (const auto& v : c.a) input += " " + v;
        for (const auto& v : c.b) input += " " + v;
        input += "\n";
    }
    const char script[] = R"(import sys
from fractions import Fraction as F
from decimal import Decimal
for line in sys.stdin:
    t = line.split(); ra, ca, cb = int(t[0]), int(t[1]), int(t[2])
    a = [F(Decimal(v)) for v in t[3:3 + ra * ca]]; b = [F(Decimal(v)) for v in t[3 + ra * ca:]]
    print(' '.join(str(sum(a[i * ca + k] * b[k * cb + j] for k in range(ca))) for i in range(ra) for j in range(cb)))
)";
    auto exact = python_lines(script, input);
    if (!exact) GTEST_SKIP() << "no /usr/bin/python3";
    ASSERT_EQ(exact->size(), cases.size());
    for (std::size_t t = 0; t < cases.size(); ++t) {
        const Case& c = cases[t];
        Matrix a(c.ra, c.ca), b(c.ca, c.cb), r(c.ra, c.cb);
        for (int i = 0; i < c.ra * c.ca; ++i) a[i / c.ca][i % c.ca] = std::stod(c.a[i]);
        for (int i = 0; i < c.ca * c.cb; ++i) b[i / c.cb][i % c.cb] = std::stod(c.b[i]);
        for (int i = 0; i < c.ra; ++i)
            for (int j = 0; j < c.cb; ++j) {
                double s = 0;
                for (int k = 0; k < c.ca; ++k) s = a[i][k] * b[k][j] + s;
                r[i][j] = s;
            }
        ProductReport report = check_product(a, c.ra, c.ca, b, c.cb, r, 6);
        Matrix printed_matrix = r.copy();
        ShownEntries shown_entries(printed_matrix, report);
        std::vector<std::string> values;
        std::string rest = (*exact)[t], v;
        for (std::size_t p = 0; p <= rest.size(); ++p)
            if (p == rest.size() || rest[p] == ' ') {
                values.push_back(v);
                v.clear();
            } else {
                v += rest[p];
            }
        bool any_wrong = false;
        for (int i = 0; i < c.ra; ++i)
            for (int j = 0; j < c.cb; ++j) {
                const std::string& f = values[i * c.cb + j];
                std::size_t slash = f.find('/');
                // The exact value in millionths, as a long double is close enough to judge a
                // printed six-decimal text whose error is either 0 or at least 1e-7 here.
                long double num = std::stold(f.substr(0, slash));
                long double den = slash == std::string::npos ? 1 : std::stold(f.substr(slash + 1));
                long double value = num / den;
                double shown = printed_matrix[i][j];
                char text[400];
                std::snprintf(text, sizeof text, "%.6f", shown);
                long double printed = std::strtold(text, nullptr);
                bool huge = std::fabs(static_cast<double>(value)) > 1.7e308;
                bool stated_right;
                {
                    char s[400];
                    std::snprintf(s, sizeof s, "%.6f", r[i][j]);
                    long double p = std::strtold(s, nullptr);
                    stated_right = !huge && std::isfinite(r[i][j]) &&
                                   std::fabs(p - value) <= 0.5000001e-6L * (1 + std::fabs(value) * 1e-12L);
                }
                any_wrong = any_wrong || !stated_right;
                if (huge) {
                    EXPECT_NE(report.warning.find("超出了双精度数的范围"), std::string::npos);
                    continue;
                }
                EXPECT_LE(std::fabs(printed - value), 0.5000001e-6L * (1 + std::fabs(value) * 1e-12L))
                    << "case " << t << " entry " << i << "," << j << ": " << text << " vs " << f;
            }
        EXPECT_EQ(!report.warning.empty(), any_wrong) << "case " << t << ": " << report.warning;
    }
}

namespace {

// A n x n matrix d I + U(-1, 1) with four decimals, as the doubles read for its texts, and
// those numbers times 10^4 as integers.
Matrix dominant(int n, double d, std::mt19937_64& rng, std::vector<long long>& whole) {
    std::uniform_int_distribution<int> ten_thousandths(-9999, 9999);
    Matrix m(n, n);
    whole.assign(static_cast<std::size_t>(n) * n, 0);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
            long long w = ten_thousandths(rng) + (i == k ? static_cast<long long>(d) * 10000 : 0);
            whole[static_cast<std::size_t>(i) * n + k] = w;
            char text[40];
            std::snprintf(text, sizeof text, "%lld.%04lld", w / 10000, std::llabs(w % 10000));
            m[i][k] = (w < 0 && w > -10000 ? -1 : 1) * std::fabs(std::strtod(text, nullptr));
        }
    return m;
}

}  // namespace

// The bound on sum_k |a_ik| |b_kj| holds for every entry, whatever the magnitudes (tiny
// numbers, zeros, a dominant diagonal, one large column), and is NaN only where a number is
// beyond its range; on a dominant diagonal it stays within a small factor of the sum itself,
// where the lines' norms would take the diagonal times the whole other line.
TEST(ProductBound, CoversEverySumOfAbsoluteProducts) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> unit(-1, 1);
    struct Shape {
        int ra, ca, cb;
        const char* kind;
    };
    const Shape shapes[] = {{3, 4, 5, "plain"},    {17, 31, 9, "plain"},   {40, 100, 33, "tiny"},
                            {25, 700, 20, "mixed"}, {64, 257, 70, "column"}, {90, 90, 90, "dominant"},
                            {12, 300, 12, "huge"}};
    for (const Shape& sh : shapes) {
        const std::string kind = sh.kind;
        Matrix a(sh.ra, sh.ca), b(sh.ca, sh.cb);
        for (int i = 0; i < sh.ra; ++i)
            for (int k = 0; k < sh.ca; ++k) {
                double v = unit(rng);
                if (kind == "tiny") v *= (k % 3 == 0) ? 1e-300 : (k % 3 == 1 ? 0.0 : 1e-140);
                if (kind == "mixed") v *= std::pow(10.0, (i * 7 + k * 3) % 40 - 20);
                if (kind == "dominant" && i == k) v = 1000 + v;
                if (kind == "huge" && i == 5 && k == 7) v = 1e150;
                a[i][k] = v;
            }
        for (int k = 0; k < sh.ca; ++k)
            for (int j = 0; j < sh.cb; ++j) {
                double v = unit(rng);
                if (kind == "tiny") v *= (j % 2) ? 1e-200 : 1e-10;
                if (kind == "column" && j == 3) v *= 1e12;
                if (kind == "dominant" && k == j) v = -1000 + v;
                b[k][j] = v;
            }
        DoubleRoom room;
        // The parts run on the kernel threads at once.
        std::atomic<int> checked = 0, nan = 0;
        abs_product_bounds(a, sh.ra, sh.ca, b, sh.cb, 3, room,
                           [&](int, int i0, int i1, int j0, int j1, const double* const* t) {
            for (int i = i0; i < i1; ++i)
                for (int j = j0; j < j1; ++j) {
                    long double sum = 0;
                    for (int k = 0; k < sh.ca; ++k)
                        sum += std::fabs(static_cast<long double>(a[i][k])) * std::fabs(b[k][j]);
                    const double bound = t[i - i0][j - j0];
                    ++checked;
                    if (std::isnan(bound)) {
                        ++nan;
                        continue;
                    }
                    // The long double sum is within ca 2^-63 of the exact one.
                    EXPECT_GE(bound, sum * (1 - sh.ca * 0x1p-63L))
                        << kind << " " << i << "," << j;
                    if (kind == "dominant" && i != j && sum > 0) {
                        EXPECT_LE(bound, 1.25L * sum) << i << "," << j;
                    }
                }
        });
        EXPECT_EQ(checked.load(), sh.ra * sh.cb) << kind;
        // 1e150 is beyond the range the bound takes: its row's bounds are NaN.
        EXPECT_EQ(nan.load(), kind == "huge" ? sh.cb : 0) << kind;
    }
}

// On a plain product with a dominant diagonal (2000 I + U(-1, 1), four decimals, as the
// timed sessions) the entries the bound leaves in doubt are the exact ties of the sixth
// decimal (the exact value's eighth and seventh decimals "50", about 1 in 100, which no bound
// can settle) and at most the diagonal: not the whole product, as with the lines' norms.
TEST(ProductCheck, FewEntriesInDoubtOnPlainInput) {
    std::mt19937_64 rng(2000);
    const int n = 300;
    std::vector<long long> wa, wb;
    Matrix a = dominant(n, 2000, rng, wa), b = dominant(n, 2000, rng, wb), r(n, n);
    multiply_into(a, n, n, b, n, r);
    std::size_t ties = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            __int128 s = 0;
            for (int k = 0; k < n; ++k)
                s += static_cast<__int128>(wa[static_cast<std::size_t>(i) * n + k]) *
                     wb[static_cast<std::size_t>(k) * n + j];
            ties += (s < 0 ? -s : s) % 100 == 50;
        }
    const ProductReport report = check_product(a, n, n, b, n, r, 6);
    EXPECT_GE(report.doubtful, ties);
    EXPECT_LE(report.doubtful, ties + n + n * n / 1000) << ties << " ties";
    EXPECT_EQ(report.warning.find("可能不准确"), std::string::npos) << report.warning;
}
