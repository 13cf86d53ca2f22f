// numkit's icon, drawn by code: a small stem plot, light grey on the console's purple.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics_backends.h"
#include "platform/portable_math.h"

namespace {

constexpr int kSide = 128;
constexpr std::uint32_t kBackground = 0x5A1E78;
constexpr std::uint32_t kInk = 0xFCFCFC;

void fill(std::vector<std::uint32_t>& px, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (x >= 0 && y >= 0 && x < kSide && y < kSide) px[y * kSide + x] = kInk;
}

}  // namespace

std::vector<std::uint32_t> icon_pixels() {
    std::vector<std::uint32_t> px(kSide * kSide, kBackground);
    const int zero = 76;
    fill(px, 8, zero, 119, zero + 1);  // zero line
    fill(px, 16, 10, 17, 117);         // vertical axis
    // Eight samples of a damped cosine, each a stem with a round head (numkit's own cos and
    // exp: the same pixels from every C library).
    for (int i = 0; i < 8; ++i) {
        int x = 28 + 12 * i;
        int y = zero - static_cast<int>(std::lround(52 * portable_cos(i * 0.9) * portable_exp(-0.18 * i)));
        fill(px, x, std::min(y, zero), x + 1, std::max(y, zero));
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -4; dx <= 5; ++dx)
                if ((2 * dx - 1) * (2 * dx - 1) + 4 * dy * dy <= 84) fill(px, x + dx, y + dy, x + dx, y + dy);
    }
    return px;
}

std::string icon_bmp() {
    std::vector<std::uint32_t> px = icon_pixels();
    const std::uint32_t row = kSide * 3, image = row * kSide, size = 54 + image;
    std::string bmp;
    auto put16 = [&](std::uint32_t v) {
        bmp.push_back(static_cast<char>(v & 0xFF));
        bmp.push_back(static_cast<char>(v >> 8 & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    bmp += "BM";
    put32(size);
    put32(0);
    put32(54);
    put32(40);  // BITMAPINFOHEADER
    put32(kSide);
    put32(kSide);  // positive: rows from the bottom
    put16(1);
    put16(24);
    put32(0);  // no compression
    put32(image);
    put32(2835);  // 72 dpi
    put32(2835);
    put32(0);
    put32(0);
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            std::uint32_t c = px[y * kSide + x];
            bmp.push_back(static_cast<char>(c & 0xFF));
            bmp.push_back(static_cast<char>(c >> 8 & 0xFF));
            bmp.push_back(static_cast<char>(c >> 16 & 0xFF));
        }
    }
    return bmp;
}

std::string icon_png() { return encode_png(kSide, kSide, icon_pixels()); }

// The icon file Windows wants: the BMP's image (its header without the file header, the
// height doubled to count the mask) and a transparency mask of zeros, all of it opaque.
std::string icon_ico() {
    const std::string bmp = icon_bmp();
    std::string image = bmp.substr(14);
    const std::uint32_t doubled = kSide * 2;
    for (int b = 0; b < 4; ++b) image[8 + b] = static_cast<char>(doubled >> (8 * b) & 0xFF);
    image.append(static_cast<std::size_t>(kSide / 8) * kSide, '\0');  // rows of 16 bytes: aligned
    std::string ico;
    auto put16 = [&](std::uint32_t v) {
        ico.push_back(static_cast<char>(v & 0xFF));
        ico.push_back(static_cast<char>(v >> 8 & 0xFF));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);  // ICONDIR: reserved, type 1 (icon), one image
    put16(1);
    put16(1);
    ico.push_back(static_cast<char>(kSide));  // its entry: 128 x 128, no palette
    ico.push_back(static_cast<char>(kSide));
    ico.push_back(0);
    ico.push_back(0);
    put16(1);   // planes
    put16(24);  // bits per pixel
    put32(static_cast<std::uint32_t>(image.size()));
    put32(6 + 16);  // where the image starts
    return ico + image;
}
