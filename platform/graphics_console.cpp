// The picture drawn in the console, for terminals without a display.
//
// The raster is scaled down to fit the terminal (one line is left for what the user types)
// and a dot is lit when any pixel of its block is, so one-pixel lines survive the scaling.
// UTF-8 terminals get braille cells of 2 x 4 dots; the GB charsets, which lack them, get
// ASCII cells of 1 x 2 dots (' ', '\'', '.', ':'). Both dots are about square on a terminal.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/graphics_backends.h"
#include "platform/terminal.h"

void console_show(const GraphicsPicture& p) {
    if (p.width == 0 || p.height == 0) return;
    int cols, rows;
    terminal_size(cols, rows);
    bool braille = terminal_has_braille();
    const int cell_w = braille ? 2 : 1, cell_h = braille ? 4 : 2;
    double scale = std::max({static_cast<double>(p.width) / (cell_w * cols),
                             static_cast<double>(p.height) / (cell_h * (rows - 1)), 1.0});
    int dots_w = static_cast<int>(std::ceil(p.width / scale));
    int dots_h = static_cast<int>(std::ceil(p.height / scale));
    int out_cols = (dots_w + cell_w - 1) / cell_w;
    int out_rows = (dots_h + cell_h - 1) / cell_h;
    std::vector<unsigned char> cells(static_cast<std::size_t>(out_cols) * out_rows, 0);
    static const unsigned char kBraille[4][2] = {
        {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    for (int y = 0; y < p.height; ++y) {
        int dy = std::min(static_cast<int>(y / scale), dots_h - 1);
        for (int x = 0; x < p.width; ++x) {
            if (!p.lit(x, y)) continue;
            int dx = std::min(static_cast<int>(x / scale), dots_w - 1);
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
    clear_screen();
    print_text(text);
}
