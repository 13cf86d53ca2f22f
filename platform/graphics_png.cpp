// PNGs with a palette: the plot's two colours at one bit a pixel, or the colours of any
// small image (the icon). The image data go in stored (uncompressed) deflate blocks, so no
// compression library is needed.
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics.h"

namespace {

// CRC-32 of data from offset `from` to its end, a byte at a time through a table built on the
// first call. The register starts as all ones and is inverted at the end, as PNG's chunk checksum
// requires.
std::uint32_t crc32(const std::string& data, std::size_t from) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = from; i < data.size(); ++i)
        c = table[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, the order of PNG's integers and of zlib's checksum: 13 becomes 00
// 00 00 0D.
void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
}

void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    std::size_t start = png.size();
    png.append(type, 4);
    png.append(data);
    // start lies just past the length field, so the CRC covers the type and the data but not the
    // length, as PNG demands.
    put32(png, crc32(png, start));
}

// Wraps raw in a zlib stream of stored blocks. A block's length is a 16-bit field, so 70000 bytes
// become blocks of 65535 and 4465, the second flagged as last. The loop tests at its end, so empty
// input still gets the one final block a stream needs.
std::string zlib_stored(const std::string& raw) {
    std::string z = "\x78\x01";
    std::size_t pos = 0;
    do {
        std::size_t n = std::min<std::size_t>(raw.size() - pos, 65535);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        // The length's ones' complement follows it, and decoders check one against the other. Both
        // go low byte first, unlike what put32 writes.
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, pos, n);
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        // Adler-32 of the uncompressed bytes. Reducing at each step keeps both sums below 65521,
        // so each fits its 16-bit half of the checksum.
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    return z;
}

// The signature, the header and the palette of an indexed PNG, then its rows (each with its
// filter byte) as the image data.
std::string indexed_png(int width, int height, int bits, const std::string& palette,
                        const std::string& rows) {
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.push_back(static_cast<char>(bits));
    // The explicit length keeps the zero bytes, at which a plain literal would end.
    header += std::string("\x03\x00\x00\x00", 4);  // palette, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "PLTE", palette);
    chunk(png, "IDAT", zlib_stored(rows));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace

std::string encode_png(const GraphicsPicture& picture) {
    std::size_t row_bytes = (static_cast<std::size_t>(picture.width) + 7) / 8;
    std::string raw;
    raw.reserve((row_bytes + 1) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // no filter
        std::size_t start = raw.size();
        raw.append(row_bytes, '\0');
        // The leftmost pixel is the top bit: x = 10 sets 0x20 in the row's second byte. Unlit
        // pixels stay 0, the palette's black.
        for (int x = 0; x < picture.width; ++x)
            if (picture.lit(x, y)) raw[start + x / 8] |= static_cast<char>(0x80 >> (x % 8));
    }
    return indexed_png(picture.width, picture.height, 1, std::string("\x00\x00\x00\xFC\xFC\xFC", 6),
                       raw);
}

// pixels must hold at least width * height entries, since the packing loop looks up index[y *
// width + x].
std::string encode_png(int width, int height, const std::vector<std::uint32_t>& pixels) {
    // The palette in the order the colours first appear, at the fewest bits a pixel.
    std::vector<std::uint32_t> colours;
    std::vector<int> index(pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        auto it = std::find(colours.begin(), colours.end(), pixels[i]);
        if (it == colours.end()) {
            if (colours.size() == 256)
                throw std::invalid_argument("encode_png: more than 256 colours");
            it = colours.insert(colours.end(), pixels[i]);
        }
        index[i] = static_cast<int>(it - colours.begin());
    }
    // PNG allows palette indices of 1, 2, 4 or 8 bits, so five colours already take 4.
    int bits = colours.size() <= 2 ? 1 : colours.size() <= 4 ? 2 : colours.size() <= 16 ? 4 : 8;
    std::string palette;
    for (std::uint32_t c : colours) {
        palette.push_back(static_cast<char>(c >> 16 & 0xFF));
        palette.push_back(static_cast<char>(c >> 8 & 0xFF));
        palette.push_back(static_cast<char>(c & 0xFF));
    }
    std::size_t row_bytes = (static_cast<std::size_t>(width) * bits + 7) / 8;
    std::string raw;
    raw.reserve((row_bytes + 1) * height);
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // no filter
        std::size_t start = raw.size();
        raw.append(row_bytes, '\0');
        for (int x = 0; x < width; ++x) {
            std::size_t bit = static_cast<std::size_t>(x) * bits;
            // Pixels fill a byte from its high bits down: at 2 bits each, x = 5 starts at bit 10,
            // so its index goes into byte 1, shifted left by 4.
            int shift = 8 - bits - static_cast<int>(bit % 8);
            int colour = index[static_cast<std::size_t>(y) * width + x];
            raw[start + bit / 8] |= static_cast<char>(colour << shift);
        }
    }
    return indexed_png(width, height, bits, palette, raw);
}
