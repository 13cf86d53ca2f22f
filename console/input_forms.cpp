#include "console/input_forms.h"

#include <cstdint>
#include <cstring>

namespace {

// Whether none of the 8 bytes of w is beyond ASCII or a comma: such a run stays as it is.
bool plain_run(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
    const std::uint64_t comma = w ^ (kOnes * ',');
    // A zero byte of comma (a ',' in w) sets its high bit here; so does a byte >= 0x80 of w.
    return ((comma - kOnes) & ~comma & kHigh) == 0 && (w & kHigh) == 0;
}

// The ASCII byte that stands for the character of len bytes at p, or 0 where it stays.
//   UTF-8: U+FF01 ... U+FF5E are EF BC 81 ... EF BD 9E; U+3000 is E3 80 80, U+3002 E3 80 82.
//   GB:    row A3 is the full-width ASCII (A3 A1 ... A3 FE); A1 A1 the space, A1 A3 the "。".
char ascii_form(TextCoding coding, const unsigned char* p, std::size_t len) {
    if (coding == TextCoding::utf8) {
        if (len != 3) return 0;
        if (p[0] == 0xEF && p[1] == 0xBC && p[2] >= 0x81) return static_cast<char>(p[2] - 0x60);
        if (p[0] == 0xEF && p[1] == 0xBD && p[2] <= 0x9E) return static_cast<char>(p[2] - 0x20);
        if (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x80) return ' ';
        if (p[0] == 0xE3 && p[1] == 0x80 && p[2] == 0x82) return '.';
        return 0;
    }
    if (len != 2) return 0;
    if (p[0] == 0xA3 && p[1] >= 0xA1 && p[1] <= 0xFE) return static_cast<char>(p[1] - 0x80);
    if (p[0] == 0xA1 && p[1] == 0xA1) return ' ';
    if (p[0] == 0xA1 && p[1] == 0xA3) return '.';
    return 0;
}

}  // namespace

std::size_t read_as_ascii(std::string& text, TextCoding coding) {
    const std::size_t n = text.size();
    const unsigned char* in = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t from = 0, to = 0;
    // Typed numbers are mostly plain ASCII, which stays in place: skipped 8 bytes at a time.
    for (std::uint64_t w; from + 8 <= n; from += 8) {
        std::memcpy(&w, in + from, 8);
        if (!plain_run(w)) break;
    }
    to = from;
    while (from < n) {
        unsigned char b = in[from];
        if (b < 0x80) {
            text[to++] = b == ',' ? ' ' : static_cast<char>(b);
            ++from;
            continue;
        }
        std::size_t len = char_length(coding, text.data() + from, n - from);
        if (len == 0) break;  // cut short: the rest comes with the next piece
        char c = ascii_form(coding, in + from, len);
        if (c) {
            text[to++] = c == ',' ? ' ' : c;
        } else {
            for (std::size_t k = 0; k < len; ++k) text[to++] = static_cast<char>(in[from + k]);
        }
        from += len;
    }
    const std::size_t whole = to;
    for (; from < n; ++from) text[to++] = static_cast<char>(in[from]);
    text.resize(to);
    return whole;
}
