// The picture drawn in the console, for terminals without a display.
//
// Only the picture's focus is shown (for a stem plot: the axis and the stems, not the empty
// rest of the zero line), and of it only the rows something is drawn in, with a margin. That
// part is scaled down, each direction on its own, to fill the terminal but two lines: one
// says how to close the picture, one is left for what the user types. Nothing is scaled up,
// so a one-pixel line never grows thicker than a dot. A dot is lit when any pixel of its
// block is, so one-pixel lines survive the scaling. UTF-8 terminals get braille cells of
// 2 x 4 dots; the GB charsets, which lack them, get ASCII cells of 1 x 2 dots
// (' ', '\'', '.', ':').
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/graphics_backends.h"
#include "platform/terminal.h"

namespace {

constexpr int kMargin = 10;  // pixels kept around what is drawn
constexpr const char kCloseLine[] = "（输入0并回车关闭图形）\n";

// The rows of columns left ... right that hold a lit pixel; false when none does.
bool lit_rows(const GraphicsPicture& p, int left, int right, int& top, int& bottom) {
    top = -1;
    for (int y = 0; y < p.height; ++y) {
        for (int x = left; x <= right; ++x) {
            if (!p.lit(x, y)) continue;
            if (top < 0) top = y;
            bottom = y;
            break;
        }
    }
    return top >= 0;
}

}  // namespace

void console_show(const GraphicsPicture& p) {
    if (p.width == 0 || p.height == 0) return;
    int left = std::max(p.focus_left, 0);
    int right = std::min(p.focus_right < 0 ? p.width - 1 : p.focus_right, p.width - 1);
    int top, bottom;
    if (!lit_rows(p, left, right, top, bottom)) {
        top = 0;
        bottom = p.height - 1;
    }
    top = std::max(top - kMargin, 0);
    bottom = std::min(bottom + kMargin, p.height - 1);
    const int w = right - left + 1, h = bottom - top + 1;

    int cols, rows;
    terminal_size(cols, rows);
    rows = std::max(rows - 2, 1);
    bool braille = terminal_has_braille();
    const int cell_w = braille ? 2 : 1, cell_h = braille ? 4 : 2;
    double sx = std::max(static_cast<double>(w) / (cell_w * cols), 1.0);
    double sy = std::max(static_cast<double>(h) / (cell_h * rows), 1.0);
    int dots_w = static_cast<int>(std::ceil(w / sx));
    int dots_h = static_cast<int>(std::ceil(h / sy));
    int out_cols = (dots_w + cell_w - 1) / cell_w;
    int out_rows = (dots_h + cell_h - 1) / cell_h;
    std::vector<unsigned char> cells(static_cast<std::size_t>(out_cols) * out_rows, 0);
    static const unsigned char kBraille[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int y = 0; y < h; ++y) {
        int dy = std::min(static_cast<int>(y / sy), dots_h - 1);
        for (int x = 0; x < w; ++x) {
            if (!p.lit(left + x, top + y)) continue;
            int dx = std::min(static_cast<int>(x / sx), dots_w - 1);
            unsigned char& cell =
                cells[static_cast<std::size_t>(dy / cell_h) * out_cols + dx / cell_w];
            cell |= braille ? kBraille[dy % 4][dx % 2] : (dy % 2 ? 2 : 1);
        }
    }
    std::string text;
    for (int r = 0; r < out_rows; ++r) {
        const unsigned char* row = &cells[static_cast<std::size_t>(r) * out_cols];
        int end = out_cols;
        while (end > 0 && row[end - 1] == 0) --end;
        for (int c = 0; c < end; ++c) {
            unsigned char bits = row[c];
            if (bits == 0) {
                text.push_back(' ');
            } else if (braille) {
                text.push_back(static_cast<char>(0xE2));
                text.push_back(static_cast<char>(0xA0 + (bits >> 6)));
                text.push_back(static_cast<char>(0x80 + (bits & 0x3F)));
            } else {
                text.push_back(" '.:"[bits]);
            }
        }
        text.push_back('\n');
    }
    text += kCloseLine;
    clear_screen();
    print_text(text);
}
