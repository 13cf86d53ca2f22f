// Circular and overlap-add convolution: the kernel against numpy and the direct sum, and the
// convolution screens' whole dialogues with their plots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "signal/circular_convolve.h"
#include "signal/convolution.h"
#include "signal/stem_plot.h"
#include "tests/dialogue.h"

namespace {

// Every plot shown, as its values.
std::vector<std::vector<double>> plots;
// Copies the n values at once, so an entry in plots does not depend on what later becomes of the
// buffer behind v. It is handed over as a plain function that captures nothing, which is why plots
// stands at namespace scope.
void watch(const double* v, int n) { plots.emplace_back(v, v + n); }

// Tests that look at plots use this fixture, which starts them with an empty list and the watcher
// installed. The CircularConvolve tests call the kernel directly and do without it.
struct Plots : ::testing::Test {
    void SetUp() override {
        plots.clear();
        set_plot_watcher(watch);
    }
    void TearDown() override {
        set_plot_watcher(nullptr);
        // Restored here and not in the test that lowers the budget, because TearDown also runs
        // after a failed ASSERT has left the test body early. A negative value means the default.
        set_memory_budget(-1);
    }
};

// Rows of hand-worked numbers as the circulant printing shows them: "%.2f  " and "\n\t".
std::string tabbed_rows(const std::vector<std::vector<double>>& rows) {
    std::string s;
    char buf[64];
    for (const auto& row : rows) {
        for (double v : row) {
            std::snprintf(buf, sizeof buf, "%.2f  ", v);
            s += buf;
        }
        // The last row gets its newline and tab too, so whatever follows a table starts after a
        // lone tab.
        s += "\n\t";
    }
    return s;
}

// The results are printed with six decimals, against two for the circulant, so the expected column
// has to be right to the sixth decimal for the transcripts to match.
std::string product_rows(const std::vector<double>& column) {
    std::string s = "AxB矩阵结果是di=：\n";
    char buf[64];
    for (double v : column) {
        std::snprintf(buf, sizeof buf, "%f  \n", v);
        s += buf;
    }
    return s;
}

// What circular_convolve prints for a hand-worked circulant, column and result.
std::string convolution_text(const std::vector<std::vector<double>>& circulant,
                             const std::vector<double>& column, const std::vector<double>& y) {
    // The column is turned into rows of one number each, so that the same helper prints it with
    // one value to a line.
    std::vector<std::vector<double>> col_rows;
    for (double v : column) col_rows.push_back({v});
    return "\n\t卷积矩阵是：\n\t" + tabbed_rows(circulant) + "\n卷积矩阵是：\n\t" +
           tabbed_rows(col_rows) + product_rows(y) + "<pause><clear>";
}

// Returns the result column of circular_convolve and drops the transcript. The call runs inside
// run_with_input because it prints and pauses. The pause takes no typed input, so an empty string
// is enough.
std::vector<double> convolved(std::vector<double> x, std::vector<double> h, int l) {
    std::vector<double> y;
    run_with_input("", [&] {
        Matrix r = circular_convolve(x.data(), static_cast<int>(x.size()), h.data(),
                                     static_cast<int>(h.size()), l);
        for (int i = 0; i < l; ++i) y.push_back(r[i][0]);
    });
    return y;
}

// Expected before the plot of each circular convolution. The sum plot of the segmented screen
// follows kSumStage directly, without this note.
const char kNote[] =
    "注意：即将进入图形部分，若显示不正确按任意键可刷新，若输入0按回车 则关闭图像，"
    "请不要手动关闭图形！<pause>";

// The prompts up to the second sequence, joined without gaps because typed answers do not appear
// in the transcript. It fits only a run in which no length is refused.
std::string full_screen_entry() {
    return "<clear>\t欢迎使用，本程序可实现，离散序列循环卷积分\n"
           "请输入序列1,x(n)的长度M，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n"
           "请输入序列1\n"
           "请输入序列2,h(n)的长度N，注意 序列卷积顺序可以任意\n"
           "请输入序列2，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n";
}

// points is M+N-1, fixed by the two lengths and not by the L that is typed: for lengths 3 and 2
// the prompt says 4, also in a second round that then uses 6 points.
std::string point_prompt(int points) {
    return "请输入循环点数L，注意 循环点数应大于或等于 最长序列的长度，若循环点数L=M+N-1=" +
           std::to_string(points) + "  则计算的是两个序列的线性卷积\n\n\t\t输入的对吗？，对的话就<pause>";
}

// Only an uppercase Y repeats the analysis. The tests below end the screen with y, n and N.
const char kRepeat[] = "是否需要分析其他点数？如过是请输入大写Y，否则将结束！";

// The echo of x = (1, 2, 3) and h = (1, 1), with a comma after the last number too. It comes once
// per pair of sequences: a repeat with another L goes straight to the point prompt.
const std::string kEcho123 =
    "<clear>\t序列1是:x(n)={1.00,2.00,3.00,}\n\t序列2是:h(n)={1.00,1.00,}\n";

}  // namespace

TEST(CircularConvolve, MatchesNumpyLinearAndWrapped) {
    // numpy.convolve([0.5,-1.25,2,3.75,-0.5], [1.5,-2,0.25]), and its 5-point wrap.
    std::vector<double> lin = {0.75, -2.875, 5.625, 1.3125, -7.75, 1.9375, -0.125};
    std::vector<double> x = {0.5, -1.25, 2, 3.75, -0.5}, h = {1.5, -2, 0.25};
    // The inputs are multiples of 1/4, so their products are multiples of 1/16 and the small sums
    // are exact in doubles. That allows a comparison without tolerance.
    EXPECT_EQ(convolved(x, h, 7), lin);
    // Five points are two fewer than the seven of the linear result, so samples 5 and 6 fold onto
    // 0 and 1: 0.75 + 1.9375 = 2.6875 and -2.875 - 0.125 = -3.
    std::vector<double> wrapped = {2.6875, -3.0, 5.625, 1.3125, -7.75};
    EXPECT_EQ(convolved(x, h, 5), wrapped);
    std::vector<double> padded = lin;
    padded.resize(10, 0.0);
    EXPECT_EQ(convolved(x, h, 10), padded);
}

TEST(CircularConvolve, AgreesWithTheDirectSumOnRandomSequences) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> value(-10, 10);
    for (int trial = 0; trial < 40; ++trial) {
        int m = 1 + static_cast<int>(rng() % 12), n = 1 + static_cast<int>(rng() % 12);
        // L starts at the longer length, the least the full screen accepts, and goes up to 13
        // beyond it, so the table holds wrapped results as well as zero-padded linear ones.
        int l = std::max(m, n) + static_cast<int>(rng() % 14);
        std::vector<double> x(m), h(n);
        for (double& v : x) v = value(rng);
        for (double& v : h) v = value(rng);
        std::vector<double> y = convolved(x, h, l);
        for (int i = 0; i < l; ++i) {
            // The linear convolution folded onto l points.
            double direct = 0;
            for (int a = 0; a < m; ++a)
                for (int b = 0; b < n; ++b)
                    if ((a + b) % l == i) direct += x[a] * h[b];
            // As n is at most l, each a meets at most one b for a given i. A sum thus has at most
            // 12 products of size up to 100, and the tolerance covers the rounding of adding them
            // in a different order.
            EXPECT_NEAR(y[i], direct, 1e-11) << "m=" << m << " n=" << n << " l=" << l << " i=" << i;
        }
    }
}

// data() of an empty vector may be a null pointer, so these calls can pass null along with length
// 0. With l = 0 the result is empty as well.
TEST(CircularConvolve, TreatsEmptySequencesAsZeros) {
    EXPECT_EQ(convolved({}, {1, 2}, 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(convolved({1, 2}, {}, 2), (std::vector<double>{0, 0}));
    EXPECT_EQ(convolved({}, {}, 0), std::vector<double>{});
}

TEST_F(Plots, FullScreenLinearConvolutionWithFourPoints) {
    // After the two sequences come 4 for L, 0 to close the plot and a lowercase y, which ends the
    // screen. The pauses take nothing from this input.
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n4\n0\ny\n", full_convolution_screen);
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       convolution_text({{1, 0, 3, 2}, {2, 1, 0, 3}, {3, 2, 1, 0}, {0, 3, 2, 1}},
                                        {1, 1, 0, 0}, {1, 3, 5, 3}) +
                       kNote + kRepeat + "<pause>");
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{1, 3, 5, 3}}));
}

TEST_F(Plots, FullScreenRepeatsWithUppercaseYForThreeAndSixPoints) {
    // With L = 3 the fourth linear sample folds onto the first, so (1, 3, 5, 3) becomes (4, 3, 5).
    // With L = 6 it is padded with two zeros.
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n3\n0\nY\n6\n0\nN\n", full_convolution_screen);
    std::vector<std::vector<double>> six(6, std::vector<double>(6));
    const double x6[] = {1, 2, 3, 0, 0, 0};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) six[r][c] = x6[(r - c + 6) % 6];
    // Adding 6 before the remainder, as above, keeps the index from going negative: row 0, column
    // 1 takes x6[5] = 0. The second round shows neither the welcome nor the echo again.
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       convolution_text({{1, 3, 2}, {2, 1, 3}, {3, 2, 1}}, {1, 1, 0}, {4, 3, 5}) +
                       kNote + kRepeat + "<clear>" + point_prompt(4) +
                       convolution_text(six, {1, 1, 0, 0, 0, 0}, {1, 3, 5, 3, 0, 0}) + kNote +
                       kRepeat + "<pause>");
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{4, 3, 5}, {1, 3, 5, 3, 0, 0}}));
}

TEST_F(Plots, FullScreenTooFewPointsAsksForTheSequencesAgain) {
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n2\n", full_convolution_screen);
    // The search text ends in a newline because the length prompt already contains the same words
    // followed by a comma. The cut therefore keeps the clear, the welcome and the length prompt,
    // where the input runs out.
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       "重大错误 卷积点数要大于 最大序列长度，即将返回，重新输入吧：\n<pause>" +
                       full_screen_entry().substr(0, full_screen_entry().find("请输入序列1\n")));
    EXPECT_TRUE(plots.empty());
}

TEST_F(Plots, FullScreenRefusesNegativeLengthsAndPointCountsBeyondMemory) {
    set_memory_budget(8 * 1e6);  // a million doubles
    // -3 is refused as M, then x = (5) and h = (7) are read. L = 2000 would need a circulant of 4
    // million doubles, over the budget of one million, so L = 1 is read next and the plot holds 5
    // * 7 = 35.
    std::string out = run_with_input("-3\n1\n5\n1\n7\n2000\n1\n0\nn\n", full_convolution_screen);
    EXPECT_NE(out.find("个序列卷积顺序可以互换，不影响结果\n亲，这里不能是负数，请重新输入：请输入序列1\n"),
              std::string::npos);
    EXPECT_NE(out.find("则计算的是两个序列的线性卷积\n亲，这么大的数据内存放不下，请重新输入：\n\t\t输入的对吗"),
              std::string::npos);
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{35}}));
}

TEST_F(Plots, ConvolutionMenuLeadsToItsScreensAndBack) {
    const std::string menu = convolution_menu_text();
    EXPECT_EQ(run_with_input("5\n0\n", convolution_menu), menu + menu);
    // Choice 1 opens the full screen, which takes M = 0, N = 0 and L = 0. The next 0 closes its
    // plot, n declines a repeat and the last 0 leaves the menu. Even this empty result counts as
    // one plot.
    std::string out = run_with_input("1\n0\n0\n0\n0\nn\n0\n", convolution_menu);
    EXPECT_EQ(out.substr(0, menu.size()), menu);
    EXPECT_EQ(out.substr(out.size() - menu.size()), menu);
    EXPECT_EQ(plots.size(), 1u);
}

namespace {

const char kDemoQuestion[] = "是否演示x(n)=cos(pi*n/10)+cos(2*pi*n/5):\n";
const char kDemoPrompt[] = "请输入平均分段的长度M,即将演示x(n)=cos(pi*n/10)+cos(2*pi*n/5)：";
// Three prompts in a row, for the length, the samples and M. A test in which one of them is
// refused has to spell them out with the refusals in between.
const char kOwnPrompts[] = "请输入序列1,x(n)的长度a:\n请输入序列1:  请输入平均分段的长度M,即将将x1分段处理计算卷积分：";
const char kKernelPrompts[] = "请输入序列2的长度：请输入序列2：";
const char kSumStage[] = "下面是叠加阶段！";
const char kSegmentRefused[] = "亲，分段长度至少是1，请重新输入：";

// The demonstration signal as its prompt states it, pi shortened to 3.1415926.
std::vector<double> demonstration() {
    std::vector<double> x;
    // The plots are compared exactly, so the order of operations counts to the last bit: n times
    // the constant first, then the division. The shortened pi makes x(10) about -2e-14 instead of
    // 0, which prints as -0.00.
    for (int n = 0; n < 40; ++n) x.push_back(std::cos(n * 3.1415926 / 10) + std::cos(n * 6.2831852 / 5));
    return x;
}

// What circular_convolve prints for one segment, from the definition: the circulant entry
// at (r, c) is the segment's sample (r - c) mod l, and each result a sum over k = 0 ... l-1
// in that order, as the product's order of operations is fixed.
std::string segment_text(const std::vector<double>& segment, const std::vector<double>& h,
                         std::vector<double>* y_out = nullptr) {
    // The segment and h together give m + n - 1 points, so the circular result equals the linear
    // one and nothing wraps: 8 and 8 samples give 15.
    int l = static_cast<int>(segment.size() + h.size()) - 1;
    auto xt = [&](int i) { return i < static_cast<int>(segment.size()) ? segment[i] : 0.0; };
    auto ht = [&](int i) { return i < static_cast<int>(h.size()) ? h[i] : 0.0; };
    std::vector<std::vector<double>> c(l, std::vector<double>(l));
    std::vector<double> column(l), y(l);
    for (int r = 0; r < l; ++r) {
        // The remainder of a negative number is negative or zero in C++, hence the added l: for r
        // = 0, k = 1 and l = 15, -1 becomes 14, a padded zero when the segment has 8 samples.
        for (int k = 0; k < l; ++k) c[r][k] = xt(((r - k) % l + l) % l);
        column[r] = ht(r);
    }
    for (int r = 0; r < l; ++r) {
        double sum = 0.0;
        for (int k = 0; k < l; ++k) sum = c[r][k] * column[k] + sum;
        y[r] = sum;
    }
    // Hands back the unrounded results, which the expected plots need; the text carries only six
    // decimals.
    if (y_out) *y_out = y;
    return convolution_text(c, column, y);
}

// The linear convolution of x and h by the direct double sum.
std::vector<double> linear_convolution(const std::vector<double>& x, const std::vector<double>& h) {
    // At least one sequence must hold a sample, since the size is unsigned and two empty ones
    // would wrap it round. The tests pass non-empty ones.
    std::vector<double> y(x.size() + h.size() - 1, 0.0);
    for (std::size_t i = 0; i < x.size(); ++i)
        for (std::size_t j = 0; j < h.size(); ++j) y[i + j] += x[i] * h[j];
    return y;
}

// Tests that compare plots exactly rely on this text reading back as the very same doubles.
std::string samples_line(const std::vector<double>& v) { return typed_numbers(v) + "\n"; }

// The segmented screen on x, m and h: what it must print, and the plots it must show (every
// segment's result at its start, then the sum), all `positions` long. Each plot is closed by
// "0" and Enter.
struct Segmented {
    std::string transcript;
    std::vector<std::vector<double>> plots;
};

Segmented expected_segmented(const std::string& opening, const std::vector<double>& x, int m,
                             const std::vector<double>& h, int positions) {
    Segmented e;
    e.transcript = opening + kKernelPrompts;
    std::vector<double> sum(positions, 0.0);
    // m must be at least 1, or s would not advance. A length that is no multiple of m gives one
    // more, partly filled segment: 100 samples at m = 30 start segments at 0, 30, 60 and 90.
    for (std::size_t s = 0; s < x.size(); s += m) {
        std::vector<double> segment(m, 0.0);  // the last one padded with zeros
        for (int k = 0; k < m && s + k < x.size(); ++k) segment[k] = x[s + k];
        std::vector<double> y;
        e.transcript += segment_text(segment, h, &y) + kNote;
        std::vector<double> placed(positions, 0.0);
        for (std::size_t k = 0; k < y.size(); ++k) {
            // positions must reach the end of the last segment's result, m times the number of
            // segments plus n - 1, or this writes past the vector. Five segments of 8 with n = 8
            // need exactly 47.
            placed[s + k] = y[k];
            // Neighbouring results overlap in n - 1 positions, and adding them there is what
            // restores the linear convolution. The segments are added in ascending order, as the
            // exact comparison of the sum plot depends on rounding.
            sum[s + k] = sum[s + k] + y[k];
        }
        e.plots.push_back(placed);
    }
    e.transcript += kSumStage;
    e.plots.push_back(sum);
    return e;
}

// One "0" and Enter for each plot, so callers pass the number of segments plus one for the sum.
std::string closes(std::size_t plots) {
    std::string s;
    for (std::size_t i = 0; i < plots; ++i) s += "0\n";
    return s;
}

// The sum plot against the direct linear convolution, zeros past its end.
void expect_linear_convolution(const std::vector<double>& sum, const std::vector<double>& x,
                               const std::vector<double>& h) {
    std::vector<double> direct = linear_convolution(x, h);
    // Without this a sum plot that is too short would pass, because the loop below runs only over
    // the positions the plot has. A failure leaves this helper but not the test that called it.
    ASSERT_GE(sum.size(), direct.size());
    for (std::size_t i = 0; i < sum.size(); ++i)
        EXPECT_NEAR(sum[i], i < direct.size() ? direct[i] : 0.0, 1e-12) << "position " << i;
}

}  // namespace

TEST_F(Plots, SegmentedDemonstrationInSegmentsOfEight) {
    std::vector<double> x = demonstration(), h(8, 1.0);
    Segmented e = expected_segmented(std::string(kDemoQuestion) + kDemoPrompt, x, 8, h, 47);
    std::string out = run_with_input("Y\n8\n8\n1 1 1 1 1 1 1 1\n" + closes(6),
                                     segmented_convolution_screen);
    EXPECT_EQ(out, e.transcript);
    ASSERT_EQ(plots.size(), 6u);  // segments at 0, 8, 16, 24 and 32, then the sum
    EXPECT_EQ(plots, e.plots);
    // The segments' 15 x 15 circulants show the signal's values in their first columns.
    // Row 0 wraps round: x(0), seven zeros, then x(7) ... x(1).
    EXPECT_NE(out.find("\n\t卷积矩阵是：\n\t2.00  0.00  0.00  0.00  0.00  0.00  0.00  0.00  "
                       "-1.40  0.00  1.00  0.62  -0.22  0.00  1.26  \n\t1.26  2.00  0.00"),
              std::string::npos);
    EXPECT_NE(out.find("\n\t1.00  0.62  -0.22  0.00  1.26  2.00  0.00"), std::string::npos);  // x(5) ... x(0)
    // The second segment starts at x(8) = -1.62; the shortened pi leaves x(10) at -0.00.
    EXPECT_NE(out.find("\n\t-1.62  0.00  0.00"), std::string::npos);
    EXPECT_NE(out.find("\n\t-0.00  -0.64  -1.62  0.00"), std::string::npos);
    expect_linear_convolution(plots.back(), x, h);
}

TEST_F(Plots, SegmentedDemonstrationInSegmentsOfTenWithLowercaseY) {
    std::vector<double> x = demonstration(), h = {0.5, -1, 2, 0.25, 3, -0.75, 1, 1.5};
    Segmented e = expected_segmented(std::string(kDemoQuestion) + kDemoPrompt, x, 10, h, 47);
    std::string out = run_with_input("y\n10\n8\n" + samples_line(h) + closes(5),
                                     segmented_convolution_screen);
    EXPECT_EQ(out, e.transcript);
    ASSERT_EQ(plots.size(), 5u);  // four 17-point results at 0, 10, 20 and 30, then the sum
    EXPECT_EQ(plots, e.plots);
    // A result of 10 + 8 - 1 = 17 points starting at 10s ends at 10s + 16; segment 1 covers 10 to
    // 26. The plot must be zero outside that range.
    for (int s = 0; s < 4; ++s)
        for (int i = 0; i < 47; ++i)
            if (i < 10 * s || i > 10 * s + 16) {
                EXPECT_EQ(plots[s][i], 0.0) << s << " " << i;
            }
    expect_linear_convolution(plots.back(), x, h);
}

TEST_F(Plots, SegmentedOwnSequenceOfSixInSegmentsOfTwo) {
    std::string out =
        run_with_input("n\n6\n1 2 3 4 5 6\n2\n3\n1 -1 2\n" + closes(4), segmented_convolution_screen);
    // Hand-worked: each segment's 4-point circulant, the column (1, -1, 2, 0), the result.
    auto segment = [](double a, double b, std::vector<double> y) {
        return convolution_text({{a, 0, 0, b}, {b, a, 0, 0}, {0, b, a, 0}, {0, 0, b, a}},
                                {1, -1, 2, 0}, y) +
               kNote;
    };
    EXPECT_EQ(out, std::string(kDemoQuestion) + kOwnPrompts + kKernelPrompts +
                       segment(1, 2, {1, 1, 0, 4}) + segment(3, 4, {3, 1, 2, 8}) +
                       segment(5, 6, {5, 1, 4, 12}) + kSumStage);
    ASSERT_EQ(plots.size(), 4u);
    std::vector<double> sum(47, 0.0);
    // The results start at 0, 2 and 4 and overlap in two positions: 0 + 3 = 3 and 4 + 1 = 5, then
    // 2 + 5 = 7 and 8 + 1 = 9. The rest of the 47 positions stay zero.
    const double linear[] = {1, 1, 3, 5, 7, 9, 4, 12};
    std::copy(std::begin(linear), std::end(linear), sum.begin());
    EXPECT_EQ(plots[3], sum);
    std::vector<double> third(47, 0.0);
    third[4] = 5, third[5] = 1, third[6] = 4, third[7] = 12;
    EXPECT_EQ(plots[2], third);
}

TEST_F(Plots, SegmentedHundredSamplesWidenTheBuffersAndPadTheLastSegment) {
    // 100 samples in segments of 30: the last one holds 10 samples and 20 zeros, and the
    // results reach position 30 * 4 + 4 - 2 = 122, past the fixed 47.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(-5, 5);
    std::vector<double> x(100), h = {1.5, -0.5, 0.25, 2};
    for (double& v : x) v = value(rng);
    Segmented e = expected_segmented(std::string(kDemoQuestion) + kOwnPrompts, x, 30, h, 123);
    std::string out = run_with_input("N\n100\n" + samples_line(x) + "30\n4\n" + samples_line(h) +
                                         closes(5),
                                     segmented_convolution_screen);
    EXPECT_EQ(out, e.transcript);
    EXPECT_EQ(plots, e.plots);
    ASSERT_EQ(plots.size(), 5u);
    expect_linear_convolution(plots.back(), x, h);
    // 123 stems do not fit the tests' 1920-pixel screen at 20 pixels: the picture takes it all.
    EXPECT_EQ(graphics_picture().width, 1920);
}

TEST_F(Plots, SegmentedOverlapAddIsTheLinearConvolutionOnRandomSequences) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(-10, 10);
    for (int trial = 0; trial < 12; ++trial) {
        int a = 1 + static_cast<int>(rng() % 60), m = 1 + static_cast<int>(rng() % 12);
        int n = 1 + static_cast<int>(rng() % 9);
        std::vector<double> x(a), h(n);
        for (double& v : x) v = value(rng);
        for (double& v : h) v = value(rng);
        // SetUp clears the list only once per test, so each trial has to drop the plots of the one
        // before.
        plots.clear();
        // Division rounded up: 7 samples in segments of 3 give 9 / 3 = 3 segments.
        std::size_t segments = (a + m - 1) / m;
        // An empty answer to the first question: an own sequence.
        std::string input = "\n";
        input += std::to_string(a);
        input += '\n';
        input += samples_line(x);
        input += std::to_string(m);
        input += '\n';
        input += std::to_string(n);
        input += '\n';
        input += samples_line(h);
        input += closes(segments + 1);
        run_with_input(input, segmented_convolution_screen);
        // Stops the test before plots.back() is called on a list that may be empty.
        ASSERT_EQ(plots.size(), segments + 1) << "a=" << a << " m=" << m << " n=" << n;
        // The plot has at least 47 positions and grows with the padded length: a = 60, m = 12 and
        // n = 9 need 5 * 12 + 8 = 68, while a = 5, m = 2 and n = 3 need only 8 and get 47.
        std::size_t positions = std::max<std::size_t>(47, m * segments + n - 1);
        EXPECT_EQ(plots.back().size(), positions);
        expect_linear_convolution(plots.back(), x, h);
    }
}

TEST_F(Plots, SegmentedRefusesShortSegmentsAndNegativeLengths) {
    // An empty answer chooses an own sequence; a = -2, M = 0, M = -3 and N = -1 are asked again.
    std::string out = run_with_input("\n-2\n2\n1 2\n0\n-3 9\n1\n-1\n1\n1\n" + closes(3),
                                     segmented_convolution_screen);
    // Refusing -3 drops the rest of its line, so the 9 is not taken as M and the 1 on the next
    // line is. Hence two segments of one sample each, and three plots.
    EXPECT_EQ(out, std::string(kDemoQuestion) + "请输入序列1,x(n)的长度a:" + kNegativeSize +
                       "\n请输入序列1:  请输入平均分段的长度M,即将将x1分段处理计算卷积分：" +
                       kSegmentRefused + kSegmentRefused + "请输入序列2的长度：" + kNegativeSize +
                       "请输入序列2：" + segment_text({1}, {1}) + kNote +
                       segment_text({2}, {1}) + kNote + kSumStage);
    std::vector<double> sum(47, 0.0);
    sum[0] = 1, sum[1] = 2;
    ASSERT_EQ(plots.size(), 3u);
    EXPECT_EQ(plots.back(), sum);
    // The demonstration refuses them too.
    plots.clear();
    out = run_with_input("Y\n0\n-1\n40\n1\n2\n" + closes(2), segmented_convolution_screen);
    const std::string opening = std::string(kDemoQuestion) + kDemoPrompt + kSegmentRefused +
                                kSegmentRefused + kKernelPrompts + "\n\t卷积矩阵是：";
    // Only the opening is compared, up to the heading of the 40 x 40 circulant; the plot below
    // checks the numbers.
    EXPECT_EQ(out.substr(0, opening.size()), opening);
    ASSERT_EQ(plots.size(), 2u);  // one segment of all 40 samples, then the sum
    // h is the single sample 2, so the sum is the signal doubled. Doubling is exact in binary,
    // which allows the comparison without tolerance.
    std::vector<double> twice = demonstration();
    for (double& v : twice) v *= 2;
    twice.resize(47, 0.0);
    EXPECT_EQ(plots.back(), twice);
}
