// The plot's raster (lines, circles, clipping), its console picture in braille and its PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "signal/stem_plot.h"

namespace {

const GraphicsPicture& drawn(void (*draw)()) {
    open_graphics_window(100, 60);
    draw();
    close_graphics_window();
    return graphics_picture();
}

int lit_count(const GraphicsPicture& p) {
    int n = 0;
    for (std::uint32_t px : p.pixels) n += px != kGraphicsBlack;
    return n;
}

}  // namespace

TEST(Raster, OpensBlackAndDrawsInLightGrey) {
    const GraphicsPicture& p = drawn([] { draw_line(10, 20, 30, 20); });
    EXPECT_EQ(p.width, 100);
    EXPECT_EQ(p.height, 60);
    EXPECT_EQ(p.at(10, 20), 0xFCFCFCu);
    EXPECT_EQ(p.at(30, 20), 0xFCFCFCu);
    EXPECT_EQ(p.at(9, 20), 0u);
    EXPECT_EQ(p.at(31, 20), 0u);
    EXPECT_EQ(lit_count(p), 21);
}

TEST(Raster, SlopedLinesAreOnePixelWideAndReachBothEnds) {
    const GraphicsPicture& p = drawn([] { draw_line(0, 0, 40, 10); });
    EXPECT_TRUE(p.lit(0, 0));
    EXPECT_TRUE(p.lit(40, 10));
    EXPECT_TRUE(p.lit(20, 5));
    EXPECT_EQ(lit_count(p), 41);  // one pixel per column
}

TEST(Raster, LinesAreCutOffAtTheEdges) {
    EXPECT_EQ(lit_count(drawn([] { draw_line(-50, 30, 500, 30); })), 100);
    EXPECT_EQ(lit_count(drawn([] { draw_line(7, INT_MIN, 7, INT_MAX); })), 60);
    EXPECT_EQ(lit_count(drawn([] { draw_line(-10, -10, -1, 70); })), 0);
    EXPECT_EQ(lit_count(drawn([] { draw_line(200, 0, 300, 50); })), 0);
    const GraphicsPicture& p = drawn([] { draw_line(-20, -20, 20, 20); });
    EXPECT_TRUE(p.lit(0, 0));
    EXPECT_TRUE(p.lit(20, 20));
    EXPECT_EQ(lit_count(p), 21);
}

TEST(Raster, CirclesAreOutlines) {
    const GraphicsPicture& p = drawn([] { draw_circle(50, 30, 4); });
    for (auto [x, y] : {std::pair{54, 30}, {46, 30}, {50, 26}, {50, 34}}) EXPECT_TRUE(p.lit(x, y));
    EXPECT_FALSE(p.lit(50, 30));  // the centre stays dark
    EXPECT_FALSE(p.lit(55, 30));
    EXPECT_FALSE(p.lit(52, 30));
}

TEST(Raster, CircleOfRadiusZeroIsOnePoint) {
    const GraphicsPicture& p = drawn([] { draw_circle(50, 30, 0); });
    EXPECT_TRUE(p.lit(50, 30));
    EXPECT_EQ(lit_count(p), 1);
}

TEST(Raster, CirclesAreCutOffAtTheEdges) {
    const GraphicsPicture& p = drawn([] { draw_circle(0, 59, 3); });
    EXPECT_TRUE(p.lit(3, 59));
    EXPECT_TRUE(p.lit(0, 56));
    EXPECT_EQ(lit_count(drawn([] { draw_circle(-10, -10, 4); })), 0);
    EXPECT_EQ(lit_count(drawn([] { draw_circle(INT_MAX, INT_MIN, 4); })), 0);
}

TEST(Raster, NothingIsDrawnOnceTheWindowIsClosed) {
    const GraphicsPicture& p = drawn([] { draw_line(0, 0, 99, 0); });
    draw_line(0, 10, 99, 10);
    draw_circle(50, 30, 4);
    EXPECT_EQ(lit_count(p), 100);
}

TEST(Raster, PresentsAreCounted) {
    const GraphicsPicture& p = drawn([] {
        present_graphics();
        present_graphics();
    });
    EXPECT_EQ(p.presents, 2);
}

TEST(ConsolePicture, ScalesThePictureToTheTerminalInBraille) {
    set_graphics_backend(GraphicsBackend::console);
    std::string out = run_with_input("", [] {
        open_graphics_window(1200, 600);
        draw_line(0, 0, 1199, 0);      // the top row of dots
        draw_line(0, 599, 0, 599);     // one pixel, bottom left
        present_graphics();
        close_graphics_window();
    });
    set_graphics_backend(GraphicsBackend::headless);
    // 80 x 24 terminal, two lines kept for the closing hint and the input: 160 x 88 dots,
    // 7.5 pixels a dot across and 600 / 88 down; 80 columns by 22 lines. Without braille
    // (the Windows console's fonts): ASCII cells of 1 x 2 dots, 80 x 44 dots, the same lines.
    const bool braille = terminal_has_braille();
    std::string top;
    for (int i = 0; i < 80; ++i) top += braille ? "\u2809" : "'";  // the top of every cell
    std::string expected = "<clear>" + top + "\n";
    for (int i = 0; i < 20; ++i) expected += "\n";
    expected += braille ? "\u2840\n" : ".\n";  // the bottom dot, left
    expected += "（输入0并回车关闭图形）\n";
    EXPECT_EQ(out, expected);
}

// Lines of the console picture in out (after its last clear), the closing hint left out.
std::vector<std::string> picture_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t at = out.rfind("<clear>") + 7;
    for (std::size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    lines.pop_back();
    return lines;
}

// Columns a line takes: every braille cell and every space is one.
int columns(const std::string& line) {
    int n = 0;
    for (unsigned char c : line) n += (c & 0xC0) != 0x80;
    return n;
}

TEST(ConsolePicture, ShowsOnlyTheAxisAndTheStemsAcrossTheTerminal) {
    set_graphics_backend(GraphicsBackend::console);
    const double six[] = {1, 3, 5, 3, 0, 0};
    std::string out = run_with_input("0\n\n", [&] { show_stem_plot(six, 6); });
    set_graphics_backend(GraphicsBackend::headless);
    std::vector<std::string> lines = picture_lines(out);
    // Axis and stems span 180 ... 320 of 1200 pixels: in braille unscaled across, 71 columns,
    // the stems 10 columns apart; without braille (one dot a column) squeezed into the 80
    // columns. The 560-pixel axis and its margins fill 22 lines.
    const bool braille = terminal_has_braille();
    ASSERT_EQ(lines.size(), 22u);
    int widest = 0;
    for (const std::string& l : lines) widest = std::max(widest, columns(l));
    EXPECT_EQ(widest, braille ? 71 : 80);
    // Just above the zero line: the axis and the stems of 1, 3, 5 and 3, each its own cell.
    const std::string& above = lines[11];
    auto count = [&](char c) {
        return static_cast<int>(std::count(above.begin(), above.end(), c));
    };
    int stems = braille ? count('\xE2') : static_cast<int>(above.size()) - count(' ');
    EXPECT_GE(stems, 5) << above;  // the axis and the stems of 1, 3, 5 and 3
}

TEST(Png, EncodesTheRasterInTwoColours) {
    open_graphics_window(9, 2);
    draw_line(0, 0, 0, 0);
    draw_line(8, 1, 8, 1);
    close_graphics_window();
    std::string png = encode_png(graphics_picture());
    ASSERT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x09\0\0\0\x02", 8));
    // The image data holds, unfiltered, 1000 0000 0000 0000 and 0000 0000 1000 0000.
    std::string rows("\0\x80\0\0\0\x80", 6);
    EXPECT_NE(png.find(rows), std::string::npos);
    EXPECT_EQ(png.substr(png.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
}
