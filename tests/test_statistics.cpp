// The statistics menu and the least-squares fit: its dialogues, numpy, mpmath and the warnings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "console/console.h"
#include "linalg/matrix.h"
#include "stats/least_squares.h"
#include "tests/dialogue.h"
#include "tests/numpy_reference.h"
#include "tests/python_reference.h"

namespace {

const std::string kMenu =
    "<clear>"
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n"
    "\t\t|\t: 欢迎使用,统计学分析系统           |\n"
    "\t\t|\t: 1:线性方程 y=ax+b                 |\n"
    "\t\t|\t: 0：退出                           |\n"
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n"
    "\t请输入序号：";
const std::string kCount = "请输入坐标点数";
const std::string kColumns = "请输入第一列系数（X）请输入第二列系数（Y）";

// The menu, the count prompt and the two column prompts, then the result and the pause.
std::string fit_dialogue(const std::string& result) {
    return kMenu + kCount + kColumns + "所以" + result + "<pause>";
}

const std::string kRecomputed = "\n警告：数据的原始和相消，结果已按离差重新计算！";
const std::string kUndetermined = "\n警告：部分结果无法确定，可能不正确！";

// The NaN that 0/0 gives, as numkit spells it on every system: x86-64 sets its sign bit.
std::string nan_text() {
    volatile double zero = 0.0;
    return std::signbit(zero / zero) ? "-nan" : "nan";
}

}  // namespace

TEST(StatisticsMenu, FitsTheLineAndPrintsItsFivePlaceholders) {
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        {"1\n3\n1 2 3\n3 5 7\n", "a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000"},
        {"1\n4\n1 2 3 4\n2 3 5 4\n", "a=1.5000  b=0.8000  r=0.8000\n\ty=0.8000x+1.5000"},
        {"1\n3\n1 2 3\n7 5 3\n", "a=9.0000  b=-2.0000  r=-1.0000\n\ty=-2.0000x+9.0000"},
        // A negative intercept follows the plus sign directly.
        {"1\n3\n1 2 3\n1 3 5\n", "a=-1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+-1.0000"},
        // "15" picks item 1 and counts 5 points; the columns may span lines.
        {"15\n1 2\n3 4 5\n2 4 6 8 10\n", "a=0.0000  b=2.0000  r=1.0000\n\ty=2.0000x+0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.input, statistics_menu), fit_dialogue(c.result)) << c.input;
}

// A single point gives 0/0 for the slope and r; no point at all makes the means 0/0. No line
// exists through them: NaN is printed, and warned.
TEST(StatisticsMenu, NoSlopeGivesNotANumber) {
    const std::string nan = nan_text();
    const std::string all_nan =
        "a=" + nan + "  b=" + nan + "  r=" + nan + "\n\ty=" + nan + "x+" + nan;
    EXPECT_EQ(dialogue("1\n1\n2\n3\n", statistics_menu), fit_dialogue(all_nan + kUndetermined));
    EXPECT_EQ(dialogue("1\n0\n", statistics_menu), fit_dialogue(all_nan + kUndetermined));
}

TEST(StatisticsMenu, AnyOtherKeyReturnsWithNothingElsePrinted) {
    for (const char* key : {"0\n", "2\n", "a\n", "\n", "01\n"})
        EXPECT_EQ(dialogue(key, statistics_menu), kMenu) << key;
}

TEST(StatisticsMenu, NegativeOrTooLargeCountIsAskedAgain) {
    const std::string line = "a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000<pause>";
    EXPECT_EQ(dialogue("1\n-3\n3\n1 2 3\n3 5 7\n", statistics_menu),
              kMenu + kCount + kNegativeSize + kColumns + "所以" + line);
    set_memory_budget(1e6);
    std::string out = dialogue("1\n100000\n3\n1 2 3\n3 5 7\n", statistics_menu);
    set_memory_budget(-1);
    EXPECT_EQ(out, kMenu + kCount + kTooLarge + kColumns + "所以" + line);
}

TEST(StatisticsMenu, ReturnsToTheMainMenuAfterOneFit) {
    EXPECT_EQ(session("6\n1\n3\n1 2 3\n3 5 7\n0\n"),
              intro_text() + menu_pass() +
                  fit_dialogue("a=1.0000  b=2.0000  r=1.0000\n\ty=2.0000x+1.0000") +
                  menu_pass() + farewell_text());
}

// Intercept, slope and r against numpy's polyfit and corrcoef on random point sets, to the
// four printed decimals.
TEST(LeastSquaresFit, AgreesWithNumpy) {
    std::mt19937_64 rng(23);
    std::uniform_real_distribution<double> x_of(-50, 50), noise(-10, 10);
    const std::regex printed("所以a=(\\S+)  b=(\\S+)  r=(\\S+)\n\ty=(\\S+)x\\+(\\S+)<pause>");
    for (int n : {2, 3, 7, 20, 100, 1000}) {
        std::uniform_real_distribution<double> slope(-3, 3);
        double b0 = slope(rng), a0 = noise(rng);
        Matrix xy(2, n);
        std::vector<double> x(n), y(n);
        for (int i = 0; i < n; ++i) {
            x[i] = xy[0][i] = x_of(rng);
            y[i] = xy[1][i] = a0 + b0 * x[i] + noise(rng);
        }
        auto ref = numpy_eval(
            "p = np.polyfit(a[0], a[1], 1)\n"
            "out = [p[1], p[0], np.corrcoef(a[0], a[1])[0, 1]]",
            {&xy});
        if (!ref) GTEST_SKIP() << "numpy not available";
        ASSERT_EQ(ref->size(), 3u);
        std::string out = dialogue("1\n" + std::to_string(n) + "\n" + typed_numbers(x) + "\n" +
                                       typed_numbers(y) + "\n",
                                   statistics_menu);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, printed)) << out;
        SCOPED_TRACE("n = " + std::to_string(n));
        EXPECT_NEAR(std::stod(m[1]), (*ref)[0], 0.5e-4 + 1e-9);
        EXPECT_NEAR(std::stod(m[2]), (*ref)[1], 0.5e-4 + 1e-9);
        EXPECT_NEAR(std::stod(m[3]), (*ref)[2], 0.5e-4 + 1e-9);
        EXPECT_EQ(m[4], m[2]);
        EXPECT_EQ(m[5], m[1]);
    }
}

// Where every x is the same double no line exists: what the raw sums give is printed as
// before, with a warning, unless all of it reads NaN (a single point).
TEST(LeastSquaresFit, NoLineWhenEveryXIsTheSameIsWarned) {
    struct Case {
        const char* input;
        const char* result;
    } cases[] = {
        // lxx, lxy and lyy are what rounding leaves of the raw sums less n times the means,
        // multiplied in that order; another order prints otherwise.
        {"1\n4\n0.7 0.7 0.7 0.7\n1 2 3 4\n", "a=inf  b=-inf  r=-inf\n\ty=-infx+inf"},
        {"1\n6\n0.1 0.1 0.1 0.1 0.1 0.1\n1 0 0 0 0 0\n",
         "a=0.1000  b=0.6667  r=0.0000\n\ty=0.6667x+0.1000"},
        {"1\n5\n0.1 0.1 0.1 0.1 0.1\n1 2 3 4 5\n",
         "a=3.0000  b=0.0000  r=0.0000\n\ty=0.0000x+3.0000"},
        // Three equal points: lxx and lyy both come out negative, their product positive.
        {"1\n3\n0.1 0.1 0.1\n0.2 0.2 0.2\n", "a=0.0000  b=2.0000  r=-1.0000\n\ty=2.0000x+0.0000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.input, statistics_menu), fit_dialogue(c.result + kUndetermined))
            << c.input;
}

// Where every y is the same no r exists: whatever is printed for it, NaN or a number (the raw
// sums leave a rounding residue of lyy where y is not exact in binary), is warned.
TEST(LeastSquaresFit, NoCorrelationWhenEveryYIsTheSame) {
    EXPECT_EQ(dialogue("1\n5\n-3 1 4 10 12\n2.5 2.5 2.5 2.5 2.5\n", statistics_menu),
              fit_dialogue("a=2.5000  b=0.0000  r=" + nan_text() + "\n\ty=0.0000x+2.5000" +
                           kUndetermined));
    EXPECT_EQ(dialogue("1\n9\n-30 -22 -17 6 7 8 12 15 24\n100000.1 100000.1 100000.1 100000.1 "
                       "100000.1 100000.1 100000.1 100000.1 100000.1\n",
                       statistics_menu),
              fit_dialogue("a=100000.1000  b=-0.0000  r=-0.0000\n\ty=-0.0000x+100000.1000" +
                           kUndetermined));
    // The flat line is right; the 0 printed for r is warned.
    EXPECT_EQ(dialogue("1\n5\n1 2 3 4 5\n0.1 0.1 0.1 0.1 0.1\n", statistics_menu),
              fit_dialogue("a=0.1000  b=0.0000  r=0.0000\n\ty=0.0000x+0.1000" + kUndetermined));
}

// Where every x is the same double and the raw sums give 0/0: NaN, warned as no line.
TEST(LeastSquaresFit, NoLineThatPrintsNotANumberIsWarnedToo) {
    const std::string nan = nan_text();
    EXPECT_EQ(dialogue("1\n3\n2 2 2\n1 2 3\n", statistics_menu),
              fit_dialogue("a=" + nan + "  b=" + nan + "  r=" + nan + "\n\ty=" + nan + "x+" +
                           nan + kUndetermined));
}

// Data anywhere in the range of doubles: the raw sums of x near 1e154 or 1e200 overflowed
// (NaN), those near 1e-160 fell below the normal range (b = 2.1502, "recomputed"). Scaled by a
// power of two before the sums, the stated method prints the exact fit (mpmath at 60 digits:
// b = 1.5e-154, 2.15, -5.38e-201 ...), unwarned. A slope beyond a double prints inf, warned.
TEST(LeastSquaresFit, DataAnywhereInTheRangeOfDoublesGiveTheRightLine) {
    struct Case {
        const char* input;
        std::string result;
    } cases[] = {
        {"1\n3\n1e154 2e154 3e154\n1 2 4\n", "a=-0.6667  b=0.0000  r=0.9820\n\ty=0.0000x+-0.6667"},
        {"1\n4\n1.5e200 2.5e200 3e200 4e200\n3 1 4 1\n",
         "a=3.7308  b=-0.0000  r=-0.3736\n\ty=-0.0000x+3.7308"},
        {"1\n5\n1e-300 1e-100 1 1e100 1e300\n1 2 3 4 5\n",
         "a=2.5000  b=0.0000  r=0.7071\n\ty=0.0000x+2.5000"},
        {"1\n4\n1e-160 2e-160 3e-160 4e-160\n2e-160 4e-160 6e-160 8.5e-160\n",
         "a=-0.0000  b=2.1500  r=0.9984\n\ty=2.1500x+-0.0000"},
        // b = 1.5e310.
        {"1\n3\n1e-310 2e-310 3e-310\n1 2 4\n",
         "a=-0.6667  b=inf  r=0.9820\n\ty=infx+-0.6667"
         "\n警告：部分结果超出了双精度数的范围，以上结果可能不准确！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.input, statistics_menu), fit_dialogue(c.result)) << c.input;
}

// Raw sums that cancel: x near 1e5 ... 1e9. Where the raw sums' a, b or r are off in the
// printed digits, the line from the deviations is printed (the exact fit of the typed
// doubles, from mpmath at 60 digits) and the warning follows; where they hold, nothing
// changes.
TEST(LeastSquaresFit, CancelledRawSumsGiveTheCarefulLineAndAWarning) {
    struct Case {
        const char* input;
        const char* result;
        bool recomputed;
    } cases[] = {
        // The raw sums gave r = 1.1134.
        {"1\n5\n100000001 100000002 100000003 100000004 100000005\n1 2 3 4 5.5\n",
         "a=-110000000.2000  b=1.1000  r=0.9959\n\ty=1.1000x+-110000000.2000", true},
        // Exactly on y = x - 1e8; the raw sums gave b = 1.2500, r = 1.1180.
        {"1\n5\n100000001 100000002 100000003 100000004 100000005\n1 2 3 4 5\n",
         "a=-100000000.0000  b=1.0000  r=1.0000\n\ty=1.0000x+-100000000.0000", true},
        {"1\n4\n100000001 100000002 100000003 100000004\n1 2 3 4\n",
         "a=-100000000.0000  b=1.0000  r=1.0000\n\ty=1.0000x+-100000000.0000", true},
        // lxx came out 0: the raw sums gave inf, -inf, -inf.
        {"1\n4\n1000000001 1000000003 1000000004 1000000008\n7 5 4 -1\n",
         "a=1153846162.2115  b=-1.1538  r=-0.9981\n\ty=-1.1538x+1153846162.2115", true},
        // Near 1e5 and 1e6 the raw sums still hold every printed digit.
        {"1\n6\n100001 100002 100003 100004 100005 100006\n2.5 2.9 3.6 3.8 4.7 5.1\n",
         "a=-53140.9505  b=0.5314  r=0.9909\n\ty=0.5314x+-53140.9505", false},
        {"1\n4\n1000000.5 1000001.25 1000002 1000003.75\n10 12.5 14 18\n",
         "a=-2397840.3333  b=2.3978  r=0.9960\n\ty=2.3978x+-2397840.3333", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.input, statistics_menu),
                  fit_dialogue(c.result + (c.recomputed ? kRecomputed : std::string())))
            << c.input;
}

// Random lines at offsets 0 and 1e3 ... 1e9 against the exact fit of the typed doubles
// (mpmath, 60 digits): every printed a, b and r is right to its four decimals (to nine
// significant digits where four decimals lie beyond a double), r within [-1, 1], and the
// sets near 0 are printed as the raw sums give them, unwarned.
TEST(LeastSquaresFit, EveryPrintedNumberIsRightAgainstMpmath) {
    const char script[] = R"(import sys
from mpmath import mp, mpf, sqrt
mp.dps = 60
for line in sys.stdin:
    xs, ys = line.split('|')
    x = [mpf(float(v)) for v in xs.split()]; y = [mpf(float(v)) for v in ys.split()]
    n = len(x); mx = sum(x) / n; my = sum(y) / n
    lxx = sum((u - mx) ** 2 for u in x); lyy = sum((v - my) ** 2 for v in y)
    lxy = sum((u - mx) * (v - my) for u, v in zip(x, y))
    b = lxy / lxx
    print(mp.nstr(my - b * mx, 30), mp.nstr(b, 30), mp.nstr(lxy / sqrt(lxx * lyy), 30))
)";
    std::mt19937_64 rng(2020);
    std::uniform_real_distribution<double> unit(0, 1);
    struct Set {
        double offset;
        std::vector<double> x, y;
    };
    std::vector<Set> sets;
    std::string input;
    for (double offset : {0.0, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9}) {
        for (int k = 0; k < 25; ++k) {
            Set s{offset, {}, {}};
            int n = 3 + static_cast<int>(rng() % 40);
            double spread = std::pow(10.0, 2 * unit(rng)), slope = 6 * unit(rng) - 3;
            double noise = spread * std::pow(10.0, -3 * unit(rng));
            for (int i = 0; i < n; ++i) {
                double dx = std::round(spread * unit(rng) * 100) / 100;
                s.x.push_back(offset + dx);
                s.y.push_back(std::round((slope * dx + noise * (2 * unit(rng) - 1)) * 1e4) / 1e4);
            }
            input += typed_numbers(s.x) + "|" + typed_numbers(s.y) + "\n";
            sets.push_back(s);
        }
    }
    auto exact = python_lines(script, input);
    if (!exact) GTEST_SKIP() << "no /usr/bin/python3 with mpmath";
    ASSERT_EQ(exact->size(), sets.size());
    const std::regex printed("所以a=(\\S+)  b=(\\S+)  r=(\\S+)\n\ty=(\\S+)x\\+(\\S+)(\n警告：.*)?<pause>");
    auto right = [](double shown, double value) {
        double tolerance = std::fabs(value) >= 4.5e11 ? 5e-10 * std::fabs(value) : 0.5e-4;
        return std::fabs(shown - value) <= tolerance * (1 + 1e-12);
    };
    int warned = 0;
    for (std::size_t k = 0; k < sets.size(); ++k) {
        const Set& s = sets[k];
        std::string out = dialogue("1\n" + std::to_string(s.x.size()) + "\n" + typed_numbers(s.x) +
                                       "\n" + typed_numbers(s.y) + "\n",
                                   statistics_menu);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(out, m, printed)) << out;
        double a, b, r;
        ASSERT_EQ(std::sscanf((*exact)[k].c_str(), "%lf %lf %lf", &a, &b, &r), 3);
        SCOPED_TRACE("offset " + std::to_string(s.offset) + ": " + typed_numbers(s.x) + "| " + typed_numbers(s.y));
        EXPECT_TRUE(right(std::stod(m[1]), a)) << m[1] << " vs " << a;
        EXPECT_TRUE(right(std::stod(m[2]), b)) << m[2] << " vs " << b;
        EXPECT_TRUE(right(std::stod(m[3]), r)) << m[3] << " vs " << r;
        EXPECT_LE(std::fabs(std::stod(m[3])), 1.0);
        if (m[6].matched) {
            EXPECT_EQ(m[6], kRecomputed);
            EXPECT_NE(s.offset, 0.0);
            ++warned;
        }
    }
    RecordProperty("warned", warned);
}
