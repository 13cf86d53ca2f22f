#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/memory_console.h"
#include "signal/circular_convolve.h"
#include "signal/convolution.h"
#include "signal/stem_plot.h"

namespace {

// Every plot shown, as its values.
std::vector<std::vector<double>> plots;
void watch(const double* v, int n) { plots.emplace_back(v, v + n); }

struct Plots : ::testing::Test {
    void SetUp() override {
        plots.clear();
        set_plot_watcher(watch);
    }
    void TearDown() override {
        set_plot_watcher(nullptr);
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
        s += "\n\t";
    }
    return s;
}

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
    std::vector<std::vector<double>> col_rows;
    for (double v : column) col_rows.push_back({v});
    return "\n\t卷积矩阵是：\n\t" + tabbed_rows(circulant) + "\n卷积矩阵是：\n\t" +
           tabbed_rows(col_rows) + product_rows(y) + "<pause><clear>";
}

std::vector<double> convolved(std::vector<double> x, std::vector<double> h, int l) {
    std::vector<double> y;
    run_with_input("", [&] {
        Matrix r = circular_convolve(x.data(), static_cast<int>(x.size()), h.data(),
                                     static_cast<int>(h.size()), l);
        for (int i = 0; i < l; ++i) y.push_back(r[i][0]);
    });
    return y;
}

const char kNote[] =
    "注意：即将进入图形部分，若显示不正确按任意键可刷新，若输入0按回车 则关闭图像，"
    "请不要手动关闭图形！<pause>";

std::string full_screen_entry() {
    return "<clear>\t欢迎使用，本程序可实现，离散序列循环卷积分\n"
           "请输入序列1,x(n)的长度M，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n"
           "请输入序列1\n"
           "请输入序列2,h(n)的长度N，注意 序列卷积顺序可以任意\n"
           "请输入序列2，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n";
}

std::string point_prompt(int points) {
    return "请输入循环点数L，注意 循环点数应大于或等于 最长序列的长度，若循环点数L=M+N-1=" +
           std::to_string(points) + "  则计算的是两个序列的线性卷积\n\n\t\t输入的对吗？，对的话就<pause>";
}

const char kRepeat[] = "是否需要分析其他点数？如过是请输入大写Y，否则将结束！";

const std::string kEcho123 =
    "<clear>\t序列1是:x(n)={1.00,2.00,3.00,}\n\t序列2是:h(n)={1.00,1.00,}\n";

}  // namespace

TEST(CircularConvolve, MatchesNumpyLinearAndWrapped) {
    // numpy.convolve([0.5,-1.25,2,3.75,-0.5], [1.5,-2,0.25]), and its 5-point wrap.
    std::vector<double> lin = {0.75, -2.875, 5.625, 1.3125, -7.75, 1.9375, -0.125};
    std::vector<double> x = {0.5, -1.25, 2, 3.75, -0.5}, h = {1.5, -2, 0.25};
    EXPECT_EQ(convolved(x, h, 7), lin);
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
            EXPECT_NEAR(y[i], direct, 1e-11) << "m=" << m << " n=" << n << " l=" << l << " i=" << i;
        }
    }
}

TEST(CircularConvolve, TreatsEmptySequencesAsZeros) {
    EXPECT_EQ(convolved({}, {1, 2}, 3), (std::vector<double>{0, 0, 0}));
    EXPECT_EQ(convolved({1, 2}, {}, 2), (std::vector<double>{0, 0}));
    EXPECT_EQ(convolved({}, {}, 0), std::vector<double>{});
}

TEST_F(Plots, FullScreenLinearConvolutionWithFourPoints) {
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n4\n0\ny\n", full_convolution_screen);
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       convolution_text({{1, 0, 3, 2}, {2, 1, 0, 3}, {3, 2, 1, 0}, {0, 3, 2, 1}},
                                        {1, 1, 0, 0}, {1, 3, 5, 3}) +
                       kNote + kRepeat + "<pause>");
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{1, 3, 5, 3}}));
}

TEST_F(Plots, FullScreenRepeatsWithUppercaseYForThreeAndSixPoints) {
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n3\n0\nY\n6\n0\nN\n", full_convolution_screen);
    std::vector<std::vector<double>> six(6, std::vector<double>(6));
    const double x6[] = {1, 2, 3, 0, 0, 0};
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) six[r][c] = x6[(r - c + 6) % 6];
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       convolution_text({{1, 3, 2}, {2, 1, 3}, {3, 2, 1}}, {1, 1, 0}, {4, 3, 5}) +
                       kNote + kRepeat + "<clear>" + point_prompt(4) +
                       convolution_text(six, {1, 1, 0, 0, 0, 0}, {1, 3, 5, 3, 0, 0}) + kNote +
                       kRepeat + "<pause>");
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{4, 3, 5}, {1, 3, 5, 3, 0, 0}}));
}

TEST_F(Plots, FullScreenTooFewPointsAsksForTheSequencesAgain) {
    std::string out = run_with_input("3\n1 2 3\n2\n1 1\n2\n", full_convolution_screen);
    EXPECT_EQ(out, full_screen_entry() + kEcho123 + point_prompt(4) +
                       "重大错误 卷积点数要大于 最大序列长度，即将返回，重新输入吧：\n<pause>" +
                       full_screen_entry().substr(0, full_screen_entry().find("请输入序列1\n")));
    EXPECT_TRUE(plots.empty());
}

TEST_F(Plots, FullScreenRefusesNegativeLengthsAndPointCountsBeyondMemory) {
    set_memory_budget(8 * 1e6);  // a million doubles
    std::string out = run_with_input("-3\n1\n5\n1\n7\n2000\n1\n0\nn\n", full_convolution_screen);
    EXPECT_NE(out.find("个序列卷积顺序可以互换，不影响结果\n亲，这里不能是负数，请重新输入：请输入序列1\n"),
              std::string::npos);
    EXPECT_NE(out.find("则计算的是两个序列的线性卷积\n亲，这么大的数据内存放不下，请重新输入：\n\t\t输入的对吗"),
              std::string::npos);
    EXPECT_EQ(plots, (std::vector<std::vector<double>>{{35}}));
}

TEST_F(Plots, ConvolutionMenuLeadsToItsScreensAndBack) {
    const std::string menu =
        "<clear>\t\t - - - - - - - - - - - - - - - - - - - - - -\n"
        "\t\t|\t: 欢迎使用,离散序列卷积分分析系统   |\n"
        "\t\t|\t: 1:完整计算X(n)循环卷积分          |\n"
        "\t\t|\t: 2:分段计算计算循环卷积分          |\n"
        "\t\t|\t: 0：退出                           |\n"
        "\t\t - - - - - - - - - - - - - - - - - - - - - -\n"
        "\t请输入序号：";
    EXPECT_EQ(run_with_input("5\n0\n", convolution_menu), menu + menu);
    std::string out = run_with_input("1\n0\n0\n0\n0\nn\n0\n", convolution_menu);
    EXPECT_EQ(out.substr(0, menu.size()), menu);
    EXPECT_EQ(out.substr(out.size() - menu.size()), menu);
    EXPECT_EQ(plots.size(), 1u);
}
