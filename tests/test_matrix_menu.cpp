// The matrix sub-menu and its product, power, inverse and A^-1 B screens, whole dialogues and
// their kernels' memory budget.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>

#include "console/console.h"
#include "linalg/kernel_sizes.h"
#include "linalg/matrix_menu.h"
#include "linalg/matrix_product.h"
#include "tests/dialogue.h"
#include "tests/numpy_reference.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("KernelBudget.*");
NUMKIT_ON_EVERY_CPU("MatrixKernels.*");

namespace {

// Taken from the program itself, so these tests check when the menu is drawn, not its wording.
const std::string kMenu = matrix_menu_text();

const std::string kSingular =
    "该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！";

// Multiplication screen texts.
const std::string kIntro = "<clear>\n\t本程序只重点研究矩阵 乘法和除法 目前是测试版只支持乘法\n";
const std::string kSizes = "\t重要提示:对于乘法我们都知道 AxB时中 A的列数要等于B的行数\n"
                           "\t请分别输入 A矩阵的行数 和列数：";
const std::string kSizeB = "\t请分别输入 B矩阵的行数 和列数：";
// Ends with its own pause and clear, after which the size questions return but the introduction
// does not; that is why kIntro is kept apart from kSizes.
const std::string kMismatch =
    "\n重大错误警告!A的列数要和B的行数相等 才能进行矩阵乘法,请重新输入！\n<pause><clear>";
const std::string kProduct = "AxB矩阵结果是di=：\n";

// Power screen texts.
const std::string kOrder = "<clear>\t请输入 A方阵的阶数：请输入A矩阵：\n你刚输入的A矩阵是：\n";
const std::string kExponent = "请输入乘方的次数：\n";
const std::string kFinal = "最终结果是：\n";

// Inverse screen texts.
const std::string kInverseStart = "<clear>请输入A矩阵的阶数: 请输入A矩阵：\n";
// Two prompts in one text, since the typed count between them is not echoed. Where a count is
// refused the message falls between the two, so those tests cut the text just after the first ":
// ".
const std::string kColumns = "请输入B矩阵的列数，可以计算A逆乘B矩阵: 请输入B矩阵：\n";
const std::string kAugmented = "那么增广矩阵是：\n";
const std::string kResult = "结果增广矩阵是：\n";

// These four wrappers share one signature so that the menu test can keep them in a table and run
// any screen on its own.
std::string multiply(const std::string& input) { return dialogue(input, multiply_screen); }
std::string power(const std::string& input) { return dialogue(input, power_screen); }
std::string inverse(const std::string& input) { return dialogue(input, inverse_screen); }
std::string inverse_times_b(const std::string& input) {
    return dialogue(input, inverse_times_b_screen);
}

// ---------------------------------------------------------------------------------------
// The sub-menu.

TEST(MatrixMenu, RedrawsOnEveryOtherKeyAndLeavesOnZero) {
    // One menu on entry and one after each of 5, 9, x and the empty line make five; 0 leaves
    // without printing anything.
    std::string five;
    for (int i = 0; i < 5; ++i) five += kMenu;
    EXPECT_EQ(dialogue("5\n9\nx\n\n0\n", matrix_menu), five);
    EXPECT_EQ(dialogue("0\n", matrix_menu), kMenu);
}

TEST(MatrixMenu, EachKeyRunsItsScreenThenTheMenuReturns) {
    struct Case {
        const char* key;
        std::string screen_input;
        std::string (*run)(const std::string&);
    };
    // Each input must be exactly what its screen reads. A leftover line would reach the menu as a
    // key and draw it once more, and a missing one would swallow the closing 0.
    const Case cases[] = {
        {"1", "1 1\n1 1\n2\n3\n", multiply},
        {"2", "1\n2\n2\n", power},
        {"3", "1\n4\n", inverse},
        {"4", "1\n4\n1\n2\n", inverse_times_b},
    };
    // The inner parentheses make a std::string first; without them the key and "\n" would be two
    // character pointers, which cannot be added. The expected text is the screen's own transcript
    // between two menus, so this checks the routing and not the screens.
    for (const Case& c : cases)
        EXPECT_EQ(dialogue(c.key + ("\n" + c.screen_input) + "0\n", matrix_menu),
                  kMenu + c.run(c.screen_input) + kMenu)
            << "key " << c.key;
}

// Each 0 is read by whatever is open at that moment: the first leaves the linear-system screen,
// the second the sub-menu, the third the program. The main menu is therefore drawn three times.
TEST(MatrixMenu, MainMenuItemsThreeAndSevenReachTheirScreens) {
    EXPECT_EQ(session("3\n0\n7\n0\n0\n"),
              intro_text() + menu_pass() + "<clear><clear>" +
                  "输入0退出，请输入方程的元数（系数矩阵的阶数），本程序可以计算出 解: " +
                  "欢迎使用，按任意键结束\n<pause>" + menu_pass() + kMenu + menu_pass() +
                  farewell_text());
}

// ---------------------------------------------------------------------------------------
// Multiplication.

TEST(MultiplyScreen, ShowsBothMatricesAndTheProductThenPausesTwice) {
    EXPECT_EQ(multiply("2 2\n2 2\n1 2\n3 4\n5 6\n7 8\n"),
              kIntro + kSizes + kSizeB +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n1.000  2.000  \n3.000  4.000  \n"
                  "请输入B矩阵：\n你刚输入的B矩阵是：\n5.000  6.000  \n7.000  8.000  \n" +
                  kProduct + "19.000000  22.000000  \n43.000000  50.000000  \n<pause><pause>");
}

// A's 3 columns do not match B's 2 rows, so both pairs of sizes are asked for again, A's included.
// The second try, 1 x 2 by 2 x 1, gives 3 * 5 + 4 * 6 = 39.
TEST(MultiplyScreen, MismatchedSizesAreAskedAgainWithoutTheIntroduction) {
    EXPECT_EQ(multiply("2 3\n2 3\n1 2\n2 1\n3 4\n5\n6\n"),
              kIntro + kSizes + kSizeB + kMismatch + kSizes + kSizeB +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n3.000  4.000  \n"
                  "请输入B矩阵：\n你刚输入的B矩阵是：\n5.000  \n6.000  \n" +
                  kProduct + "39.000000  \n<pause><pause>");
}

// Were the rest of the line kept, "3 2" would become B's sizes and "3 1" the first entries of A.
// The product then shows that the right numbers arrived: 1 + 4 + 9 = 14 and 4 + 10 + 18 = 32.
TEST(MultiplyScreen, TheRestOfTheSizeLineIsDropped) {
    // "3 2" after A's sizes is dropped: B is 3 x 1 from its own line.
    EXPECT_EQ(multiply("2 3 3 2\n3 1\n1 2 3\n4 5 6\n1\n2\n3\n"),
              kIntro + kSizes + kSizeB +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n1.000  2.000  3.000  \n4.000  5.000  6.000  \n"
                  "请输入B矩阵：\n你刚输入的B矩阵是：\n1.000  \n2.000  \n3.000  \n" +
                  kProduct + "14.000000  \n32.000000  \n<pause><pause>");
}

// Each entry of the 2 x 3 product is a sum of no terms, hence 0. The echo of A still ends a line
// for each of its two empty rows, while B has no rows and prints nothing.
TEST(MultiplyScreen, EmptyInnerSizeGivesTheZeroProduct) {
    EXPECT_EQ(multiply("2 0\n0 3\n"),
              kIntro + kSizes + kSizeB +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n\n\n请输入B矩阵：\n你刚输入的B矩阵是：\n" +
                  kProduct + "0.000000  0.000000  0.000000  \n0.000000  0.000000  0.000000  \n"
                             "<pause><pause>");
}

TEST(MultiplyScreen, RefusesNegativeAndOversizedSizesAndAsksAgain) {
    const std::string tail = "请输入A矩阵：\n你刚输入的A矩阵是：\n2.000  \n"
                             "请输入B矩阵：\n你刚输入的B矩阵是：\n3.000  \n" +
                             kProduct + "6.000000  \n<pause><pause>";
    // A pair is refused if either number is negative, and both numbers are then read again without
    // a new prompt.
    EXPECT_EQ(multiply("-1 1\n1 1\n1 -1\n1 1\n2\n3\n"),
              kIntro + kSizes + kNegativeSize + kSizeB + kNegativeSize + tail);
    // 2e9 x 2e9 doubles are 3.2e19 bytes, more than an unsigned 64-bit integer holds, so a size
    // computed in one would wrap around.
    EXPECT_EQ(multiply("2000000000 2000000000\n1 1\n1 1\n2\n3\n"),
              kIntro + kSizes + kTooLarge + kSizeB + tail);
}

class SmallMemory : public ::testing::Test {
protected:
    // The budget is in bytes and outlives the test, so TearDown sets it back to -1 even when an
    // assertion has ended the test early.
    void SetUp() override { set_memory_budget(300 * sizeof(double)); }
    void TearDown() override { set_memory_budget(-1); }
};

TEST_F(SmallMemory, AProductThatWouldNotFitIsRefusedAtBsSizes) {
    // A (10 x 1) and B (1 x 10) fit; their 10 x 10 product with the kernel's packing does
    // not (about 335 doubles), a 10 x 1 one does (about 230).
    std::string out = multiply("10 1\n1 10\n1 1\n1 2 3 4 5 6 7 8 9 10\n2\n");
    // A's prompt right after the single refusal shows that the second answer, 1 x 1, was accepted
    // and that A's sizes were not asked for again.
    EXPECT_EQ(out.substr(0, (kIntro + kSizes + kSizeB + kTooLarge + "请输入A矩阵：\n").size()),
              kIntro + kSizes + kSizeB + kTooLarge + "请输入A矩阵：\n");
    // The ten numbers are A's column and the 2 is all of B, so the product begins 1 * 2 = 2 and 2
    // * 2 = 4.
    EXPECT_NE(out.find(kProduct + "2.000000  \n4.000000  \n"), std::string::npos) << out;
}

// The kernels' own buffers count too: A^-1 B of 3 x 3 and 3 x 1000 takes about 6,100 doubles
// of matrices and 2,100 more of elimination workspace; the product of 1 x 1 by 1 x 4000 about
// 8,000 of matrices and 4,000 of packing, with B packed 4096 columns at a time (processors
// with smaller caches pack it narrower, so the sizes are pinned).
TEST(KernelBudget, WorkspaceBesideTheMatricesCountsTowardTheBudget) {
    KernelSizes sizes = kernel_sizes();
    sizes.product_columns = 4096;
    set_kernel_sizes(sizes);
    const std::string ones = [] {
        std::string s;
        for (int i = 0; i < 4000; ++i) s += "1 ";
        return s + "\n";
    }();
    // Each kernel gets one budget between its matrices alone and its full need, and one above
    // both. For A^-1 B, 7000 lies between 6,100 and 8,200 and must be refused, 9000 must pass; for
    // the product, 9000 lies between 8,000 and 12,000 and 13000 is enough. If the workspace were
    // not counted, the first of each pair would be accepted.
    struct Case {
        const char* what;
        double budget_doubles;
        bool refused;
    } cases[] = {{"A^-1 B, matrices only", 7000, true}, {"A^-1 B with workspace", 9000, false},
                 {"product, matrices only", 9000, true}, {"product with packing", 13000, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_memory_budget(c.budget_doubles * sizeof(double));
        std::string out;
        // The label's first letter chooses the screen here and the heading looked for below, so
        // rewording a label can change what its case runs.
        if (c.what[0] == 'A') {
            // The same input serves both outcomes. If 1000 columns are refused, the following 1 is
            // the new count and B takes three of the ones; if they are accepted, that 1 is B's
            // first entry. What is left over is not read.
            out = inverse_times_b("3\n2 1 0 1 3 1 0 1 4\n1000\n1\n" + ones);
            EXPECT_EQ(out.find(kColumns.substr(0, kColumns.find(':') + 2) + kTooLarge) !=
                          std::string::npos,
                      c.refused)
                << out.substr(0, 400);
        } else {
            out = multiply("1 1\n1 4000\n1 1\n2\n" + ones);
            EXPECT_EQ(out.find(kSizeB + kTooLarge) != std::string::npos, c.refused)
                << out.substr(0, 400);
        }
        // Refused or not, the screen must go on to a result. The checks in this loop are EXPECTs,
        // which do not return, so a failed one still reaches the lines that restore the budget and
        // the kernel sizes.
        EXPECT_NE(out.find(c.what[0] == 'A' ? kResult : kProduct), std::string::npos);
        set_memory_budget(-1);
    }
    reset_kernel_sizes();
}

// ---------------------------------------------------------------------------------------
// Power.

const std::string kA1234 = "1.000  2.000  \n3.000  4.000  \n";

// The third power takes two products, each shown in full with six decimals, then the last one
// again with three. The first gives 1 * 1 + 2 * 3 = 7 in the corner, the second 7 * 1 + 10 * 3 =
// 37.
TEST(PowerScreen, ShowsEveryProductAndTheFinalPower) {
    EXPECT_EQ(power("2\n1 2\n3 4\n3\n"),
              kOrder + kA1234 + kExponent + "第1次相乘后：\n" + kProduct +
                  "7.000000  10.000000  \n15.000000  22.000000  \n<pause>第2次相乘后：\n" +
                  kProduct + "37.000000  54.000000  \n81.000000  118.000000  \n<pause>" + kFinal +
                  "37.000  54.000  \n81.000  118.000  \n<pause>");
}

// Neither exponent needs a multiplication, so no product heading or product pause may appear.
TEST(PowerScreen, ExponentOneShowsAAndZeroTheIdentity) {
    EXPECT_EQ(power("2\n1 2\n3 4\n1\n"), kOrder + kA1234 + kExponent + kFinal + kA1234 + "<pause>");
    EXPECT_EQ(power("2\n1 2\n3 4\n0\n"),
              kOrder + kA1234 + kExponent + kFinal + "1.000  0.000  \n0.000  1.000  \n<pause>");
}

TEST(PowerScreen, RefusesNegativeOrderAndExponentAndAsksAgain) {
    EXPECT_EQ(power("-2\n1\n5\n-1\n2\n"),
              std::string("<clear>\t请输入 A方阵的阶数：") + kNegativeSize +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n5.000  \n" + kExponent + kNegativeSize +
                  "第1次相乘后：\n" + kProduct + "25.000000  \n<pause>" + kFinal +
                  "25.000  \n<pause>");
    // An order of 0 is valid: the echo and the final matrix have no rows, so their headings stand
    // alone, and the exponent is still asked for.
    EXPECT_EQ(power("2000000000\n0\n1\n"),
              std::string("<clear>\t请输入 A方阵的阶数：") + kTooLarge +
                  "请输入A矩阵：\n你刚输入的A矩阵是：\n" + kExponent + kFinal + "<pause>");
}

// ---------------------------------------------------------------------------------------
// Inverse and A^-1 B.

TEST(InverseScreen, InverseIsTheRightHalfUnderItsHeading) {
    // Half of row one from row two leaves 0 0.5 -0.5 1. Twice that from row one leaves 2 0 2 -2,
    // and dividing by the diagonal gives the right half 1 -1 / -1 2.
    EXPECT_EQ(inverse("2\n2 1\n1 1\n"),
              kInverseStart + "A的逆矩阵是：\n" + kAugmented +
                  "2.00  1.00  1.00  0.00  \n1.00  1.00  0.00  1.00  \n<pause>" + kResult +
                  "1.0000000000 0.0000000000 1.0000000000 -1.0000000000 \n"
                  "0.0000000000 1.0000000000 -1.0000000000 2.0000000000 \n"
                  "<pause><pause><clear>");
    EXPECT_EQ(inverse("1\n4\n"), kInverseStart + "A的逆矩阵是：\n" + kAugmented +
                                     "4.00  1.00  \n<pause>" + kResult +
                                     "1.0000000000 0.2500000000 \n<pause><pause><clear>");
}

TEST(InverseScreen, InverseTimesBIsTheRightBlock) {
    EXPECT_EQ(inverse_times_b("2\n2 1\n1 1\n1\n3\n2\n"),
              kInverseStart + kColumns + kAugmented +
                  "2.00  1.00  3.00  \n1.00  1.00  2.00  \n<pause>" + kResult +
                  "1.0000000000 0.0000000000 1.0000000000 \n"
                  "0.0000000000 1.0000000000 1.0000000000 \n<pause><pause><clear>");
}

// The heading is printed before the elimination starts, so it stays above the message even though
// no inverse follows. Row two becomes 0 0 -2 1, and its zero on the diagonal is noticed only after
// the elimination's pause.
TEST(InverseScreen, SingularMatrixGetsTheMessageAndTheExtraPause) {
    EXPECT_EQ(inverse("2\n1 2\n2 4\n"),
              kInverseStart + "A的逆矩阵是：\n" + kAugmented +
                  "1.00  2.00  1.00  0.00  \n2.00  4.00  0.00  1.00  \n<pause>" + kSingular +
                  "<pause><pause><clear>");
}

TEST(InverseScreen, RefusesNegativeAndOversizedSizesAndAsksAgain) {
    // Both refused column counts are answered at the same prompt, one message after the other. A =
    // 2 and B = 4 then give 4 / 2 = 2.
    EXPECT_EQ(inverse_times_b("-1\n1\n2\n-1\n2000000000\n1\n4\n"),
              std::string("<clear>请输入A矩阵的阶数: ") + kNegativeSize + "请输入A矩阵：\n" +
                  "请输入B矩阵的列数，可以计算A逆乘B矩阵: " + kNegativeSize + kTooLarge +
                  "请输入B矩阵：\n" + kAugmented + "2.00  4.00  \n<pause>" + kResult +
                  "1.0000000000 2.0000000000 \n<pause><pause><clear>");
}

class GenerousMemory : public ::testing::Test {
protected:
    // With 1e30 bytes allowed, the budget cannot be what refuses the size, so only the limit on
    // the width is left to do it.
    void SetUp() override { set_memory_budget(1e30); }
    void TearDown() override { set_memory_budget(-1); }
};

TEST_F(GenerousMemory, AnAugmentedWidthBeyondIntIsRefused) {
    // 1 + INT_MAX columns cannot be indexed, whatever memory there is.
    std::string out = inverse_times_b("1\n1\n" + std::to_string(INT_MAX) + "\n");
    // The input ends with the refused count, so the transcript stops where the screen wants
    // another; the test looks only for the prompt followed by the refusal.
    EXPECT_NE(out.find(kColumns.substr(0, kColumns.find(':') + 2) + kTooLarge),
              std::string::npos)
        << out;
}

// ---------------------------------------------------------------------------------------
// The kernels the screens show, against numpy.

TEST(MatrixKernels, ProductAndInverseAgreeWithNumpy) {
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> real(-2.0, 2.0);
    for (int n : {1, 2, 4, 9, 30}) {
        // A is n x (n + 1) and B is (n + 1) x 3, so swapping a row count for a column count would
        // not go unnoticed.
        Matrix a(n, n + 1), b(n + 1, 3);
        for (int i = 0; i < n; ++i)
            for (int k = 0; k <= n; ++k) a[i][k] = real(rng);
        for (int i = 0; i <= n; ++i)
            for (int k = 0; k < 3; ++k) b[i][k] = real(rng);
        auto expected = numpy_eval("out = a @ b", {&a, &b});
        if (!expected) GTEST_SKIP() << "numpy not available";
        Matrix r;
        // The product prints as it computes; running it under dialogue gives that output somewhere
        // to go, while the matrix itself comes out through r.
        dialogue("", [&] { r = matrix_product(a, n, n + 1, b, n + 1, 3); });
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(r[i][k], (*expected)[i * 3 + k], 1e-12);
    }
    // The inverse as the screen shows it, read back from its ten-decimal text.
    for (int n : {2, 3, 6}) {
        Matrix a(n, n);
        std::string input = std::to_string(n) + "\n";
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) {
                // Entries are multiples of a quarter, which std::to_string writes exactly in its
                // six decimals (-0.75 as "-0.750000"). The screen therefore reads the very matrix
                // that numpy inverts.
                a[i][k] = (i == k ? 4.0 : 0.0) + std::uniform_int_distribution<int>(-3, 3)(rng) / 4.0;
                input += std::to_string(a[i][k]) + " ";
            }
        auto expected = numpy_eval("out = np.linalg.inv(a)", {&a});
        if (!expected) GTEST_SKIP() << "numpy not available";
        std::string out = inverse(input + "\n");
        std::size_t at = out.find(kResult);
        ASSERT_NE(at, std::string::npos) << out;
        const char* p = out.c_str() + at + kResult.size();
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < 2 * n; ++k) {
                char* end = nullptr;
                // strtod skips the spaces and line ends before a number and leaves end just after
                // it, so one pointer walks through the rows. It points into out, which must not
                // change meanwhile.
                double v = std::strtod(p, &end);
                p = end;
                // Each printed row holds n identity columns and then the n columns of the inverse,
                // hence k - n.
                double want = k < n ? (i == k ? 1.0 : 0.0) : (*expected)[i * n + (k - n)];
                // Ten printed decimals can be off by 5e-11 through rounding alone, so the
                // tolerance has to be wider than for the product above.
                EXPECT_NEAR(v, want, 1e-10) << "n=" << n << " at " << i << "," << k;
            }
    }
}

}  // namespace
