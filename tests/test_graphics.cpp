#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "platform/terminal.h"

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
    // 80 x 24 terminal: 7.5 pixels a dot, 160 x 80 dots, 80 columns by 20 lines. Without
    // braille (the Windows console's fonts): 15 pixels a dot, 80 x 40 dots, the same lines.
    const bool braille = terminal_has_braille();
    std::string top;
    for (int i = 0; i < 80; ++i) top += braille ? "\u2809" : "'";  // the top of every cell
    std::string expected = "<clear>" + top + "\n";
    for (int i = 0; i < 18; ++i) expected += "\n";
    expected += braille ? "\u2840\n" : ".\n";  // the bottom dot, left
    EXPECT_EQ(out, expected);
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
