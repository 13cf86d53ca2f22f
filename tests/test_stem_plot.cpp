// The stem plot's geometry and scale, and the keys that close or redraw its window.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "signal/stem_plot.h"

namespace {

// Shows values, closes the plot with "0" and Enter, and hands back the picture.
const GraphicsPicture& plotted(const std::vector<double>& values) {
    run_with_input("0\n", [&] { show_stem_plot(values.data(), static_cast<int>(values.size())); });
    return graphics_picture();
}

// The tip of the stem at column x: the head's circles reach 4 pixels past it.
int tip_of_stem(const GraphicsPicture& p, int x) {
    if (p.lit(x, 349)) {
        int top = 349;
        while (top > 0 && p.lit(x, top - 1)) --top;
        return top + 4;
    }
    int bottom = 351;
    while (bottom < p.height - 1 && p.lit(x, bottom + 1)) ++bottom;
    return bottom - 4;
}

}  // namespace

TEST(StemPlot, DrawsBothAxesInTheFixedPicture) {
    const GraphicsPicture& p = plotted({});
    EXPECT_EQ(p.width, 1200);
    EXPECT_EQ(p.height, 600);
    for (int x : {50, 199, 201, 1150}) EXPECT_TRUE(p.lit(x, 350)) << x;
    for (int x : {49, 1151}) EXPECT_FALSE(p.lit(x, 350)) << x;
    for (int y : {20, 349, 351, 580}) EXPECT_TRUE(p.lit(200, y)) << y;
    for (int y : {19, 581}) EXPECT_FALSE(p.lit(200, y)) << y;
}

TEST(StemPlot, DrawsAStemFromItsTipToTheZeroLineWithARoundHead) {
    const GraphicsPicture& p = plotted({0, 5});  // sample 1 at x = 220, tip at 350 - 100
    for (int y = 250; y <= 350; ++y) EXPECT_TRUE(p.lit(220, y)) << y;
    for (auto [x, y] : {std::pair{224, 250}, {216, 250}, {220, 246}, {222, 250}, {219, 250}})
        EXPECT_TRUE(p.lit(x, y)) << x << "," << y;
    for (auto [x, y] : {std::pair{225, 250}, {215, 250}, {220, 245}, {221, 300}})
        EXPECT_FALSE(p.lit(x, y)) << x << "," << y;
    // Sample 0 at x = 200, on the vertical axis: its head at y = 350.
    EXPECT_TRUE(p.lit(204, 350 - 1) || p.lit(204, 350));
}

TEST(StemPlot, ScalesToThePeakInSinglePrecision) {
    struct Case {
        double peak;
        float scale;
        int tip;
    };
    for (Case c : {Case{17, 20.0f, 10}, {34, 10.0f, 10}, {100, 3.4000001f, 9}, {17.5, 0, 9},
                   {0.5, 20.0f, 340}, {0.33, 20.0f, 343}}) {
        const GraphicsPicture& p = plotted({0, c.peak});
        if (c.scale != 0) {
            EXPECT_EQ(plot_scale, c.scale) << c.peak;
        }
        EXPECT_EQ(tip_of_stem(p, 220), c.tip) << c.peak;
    }
}

TEST(StemPlot, NegativeSamplesHangBelowTheZeroLineAndNeverChangeTheScale) {
    const GraphicsPicture& p = plotted({0, -0.5, -12.5, -100, 0.5});
    EXPECT_EQ(plot_scale, 20.0f);
    EXPECT_EQ(tip_of_stem(p, 220), 360);
    // -12.5 puts the tip at y = 600, just below the picture: only the head's top shows.
    for (int y = 351; y <= 599; ++y) EXPECT_TRUE(p.lit(240, y)) << y;
    EXPECT_TRUE(p.lit(240, 596));
    EXPECT_FALSE(p.lit(235, 599));
    for (int y = 351; y <= 599; ++y) EXPECT_TRUE(p.lit(260, y)) << y;
    EXPECT_EQ(tip_of_stem(p, 280), 340);
}

TEST(StemPlot, HugeAndUndefinedSamplesAreCutOffWithoutHarm) {
    double inf = std::numeric_limits<double>::infinity();
    double nan = std::numeric_limits<double>::quiet_NaN();
    const GraphicsPicture& p = plotted({0, -1e300, nan, -inf, 1});
    EXPECT_EQ(plot_scale, 20.0f);
    for (int y = 350; y < 600; ++y) EXPECT_TRUE(p.lit(220, y)) << y;
    for (int y = 0; y < 600; ++y)  // nan: no stem at all, only the zero line crosses
        EXPECT_EQ(p.lit(240, y), y == 350) << y;
    for (int y = 350; y < 600; ++y) EXPECT_TRUE(p.lit(260, y)) << y;
    EXPECT_EQ(tip_of_stem(p, 280), 330);
}

TEST(StemPlot, AHugePeakLeavesAScaleOfZeroInSinglePrecision) {
    const GraphicsPicture& p = plotted({0, 1e300, 5});
    EXPECT_EQ(plot_scale, 0.0f);  // 3.4e-299 has no float
    EXPECT_EQ(tip_of_stem(p, 220), 350);
    EXPECT_EQ(tip_of_stem(p, 240), 350);
}

TEST(StemPlot, EveryStemOfFiftySamplesFitsTheFixedPicture) {
    std::vector<double> v(50, 1.0);
    const GraphicsPicture& p = plotted(v);
    EXPECT_EQ(p.width, 1200);
    EXPECT_EQ(tip_of_stem(p, 1140), 330);  // sample 47, left of the zero line's end
    EXPECT_EQ(tip_of_stem(p, 1160), 330);  // sample 48, past it
    EXPECT_EQ(tip_of_stem(p, 1180), 330);  // sample 49
    EXPECT_FALSE(p.lit(1160, 351));
    EXPECT_FALSE(p.lit(1151, 350));
}

TEST(StemPlot, MoreSamplesWidenThePictureAtTwentyPixelsAStem) {
    std::vector<double> v(51, 1.0);
    const GraphicsPicture& p = plotted(v);
    EXPECT_EQ(p.width, 1260);
    EXPECT_EQ(tip_of_stem(p, 1200), 330);  // sample 50 is seen
    EXPECT_TRUE(p.lit(1210, 350));
    EXPECT_FALSE(p.lit(1211, 350));
    EXPECT_EQ(p.height, 600);
}

TEST(StemPlot, PastTheScreensWidthTheStemsMoveCloser) {
    std::vector<double> v(200, 0.0);
    v[199] = 2;
    v[100] = 3;
    const GraphicsPicture& p = plotted(v);  // the tests' screen is 1920 wide
    EXPECT_EQ(p.width, 1920);
    EXPECT_EQ(tip_of_stem(p, 1860), 310);           // the last stem, 60 pixels from the edge
    EXPECT_EQ(tip_of_stem(p, 200 + 100 * 1660 / 199), 290);
    EXPECT_TRUE(p.lit(1870, 350));
    EXPECT_FALSE(p.lit(1871, 350));
}

TEST(StemPlot, LayoutKeepsTheFixedGeometryUpToFiftySamples) {
    for (int count : {0, 1, 47, 48, 50}) {
        StemPlotLayout l = stem_plot_layout(count, 3000);
        EXPECT_EQ(l.width, 1200) << count;
        EXPECT_EQ(l.zero_line_end, 1150) << count;
        EXPECT_EQ(l.span / l.gaps, 20) << count;
    }
    EXPECT_EQ(stem_plot_layout(102, 1200).width, 1200);
    EXPECT_EQ(stem_plot_layout(102, 800).width, 1200);  // never narrower than the fixed one
}

TEST(StemPlotKeys, ZeroAndEnterClose) {
    int after = 0;
    std::string out = run_with_input("0\nX\n", [&] {
        double v[] = {1, 2};
        show_stem_plot(v, 2);
        after = read_key();
    });
    EXPECT_EQ(out, "");
    EXPECT_EQ(graphics_picture().presents, 1);
    EXPECT_EQ(after, 'X');  // the Enter after the 0 went with it
}

TEST(StemPlotKeys, EveryOtherCharacterDrawsThePictureAgain) {
    run_with_input("a\n0\n", [] {
        double v[] = {1, 2};
        show_stem_plot(v, 2);
    });
    EXPECT_EQ(graphics_picture().presents, 3);  // the first, then 'a' and its Enter
}

TEST(StemPlotKeys, TheCharacterAfterTheZeroIsDiscarded) {
    struct Case {
        const char* typed;
        int left;
    };
    for (Case c : {Case{"05\n", '\n'}, {"0 5\n", '5'}, {"a0b\n", '\n'}}) {
        int after = 0;
        run_with_input(c.typed, [&] {
            double v[] = {1};
            show_stem_plot(v, 1);
            after = read_key();
        });
        EXPECT_EQ(after, c.left) << c.typed;
    }
    EXPECT_EQ(graphics_picture().presents, 2);  // the first, then the 'a'
}

TEST(StemPlotKeys, EndOfInputClosesTheWindowOnTheWayOut) {
    run_with_input("ab\n", [] {
        double v[] = {1};
        show_stem_plot(v, 1);
    });
    const GraphicsPicture& p = graphics_picture();
    EXPECT_EQ(p.presents, 4);
    draw_line(0, 0, 1199, 0);  // the window is closed: this draws nothing
    EXPECT_FALSE(p.lit(600, 0));
}
