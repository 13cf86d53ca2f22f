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

std::string typed(const std::vector<double>& v) {
    std::string s;
    char buf[40];
    for (double x : v) {
        std::snprintf(buf, sizeof buf, "%.17g ", x);
        s += buf;
    }
    return s;
}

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
        // Equal Y values: the line is flat and r, which does not exist, reads 0.
        {"1\n5\n1 2 3 4 5\n0.1 0.1 0.1 0.1 0.1\n",
         "a=0.1000  b=0.0000  r=0.0000\n\ty=0.0000x+0.1000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.input, statistics_menu), fit_dialogue(c.result)) << c.input;
}

// A single point gives 0/0 for the slope and r; no point at all makes the means 0/0.
TEST(StatisticsMenu, NoSlopeGivesNotANumber) {
    const std::string nan = nan_text();
    const std::string all_nan =
        "a=" + nan + "  b=" + nan + "  r=" + nan + "\n\ty=" + nan + "x+" + nan;
    EXPECT_EQ(dialogue("1\n1\n2\n3\n", statistics_menu), fit_dialogue(all_nan));
    EXPECT_EQ(dialogue("1\n0\n", statistics_menu), fit_dialogue(all_nan));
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
        std::string out = dialogue("1\n" + std::to_string(n) + "\n" + typed(x) + "\n" +
                                       typed(y) + "\n",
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
