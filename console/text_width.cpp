/*
 * Splits terminal text into characters and works out how many columns each takes. char_length
 * comes first: its result, when not 0, is the len that char_drawable and char_columns rely on,
 * since they do not check the bytes again. Drawable UTF-8 characters beyond ASCII are decoded and
 * looked up in two constant range tables; GB ones need no lookup. fit_columns repeats these steps
 * along a UTF-8 string to find where to cut it. No state is kept between calls.
 */
#include "console/text_width.h"

#include <algorithm>
#include <iterator>

namespace {

// Both ends are included. Tables of these must stay sorted and free of overlaps, or the binary
// search in in_table misses entries.
struct Range {
    char32_t first, last;
};

// Combining marks and invisible format characters: no column of their own.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x20D0, 0x20FF},
    {0x302A, 0x302D},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},   {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters (CJK, kana, Hangul, fullwidth forms, emoji): two
// columns, as terminals draw them.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x3029},
    {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool in_table(const Range (&table)[N], char32_t c) {
    // Finds the first range starting after c, so only the one before it can hold c: for 0x0301 the
    // search stops at 0x0483, and 0x0300 to 0x036F is tested.
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(table) && c <= std::prev(it)->last;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Needs a len of 2, 3 or 4 from char_length, with that many bytes readable. E4 BD A0 gives 0x4000
// + 0xF40 + 0x20 = 0x4F60.
char32_t decode_utf8(const unsigned char* p, std::size_t len) {
    if (len == 2) return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    if (len == 3) return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
           (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
}

}  // namespace

int codepoint_columns(char32_t c) {
    // Neither table has an entry below 0x300, so the searches are skipped; a range added lower
    // down would need this bound moved.
    if (c < 0x300) return 1;
    if (in_table(kZeroWidth, c)) return 0;
    if (in_table(kWide, c)) return 2;
    return 1;
}

std::size_t char_length(TextCoding coding, const char* p, std::size_t n) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    unsigned char b = u[0];
    if (b < 0x80) return 1;
    if (coding == TextCoding::gb) {
        if (b == 0x80 || b == 0xFF) return 1;
        if (n < 2) return 0;
        unsigned char c = u[1];
        if (c >= 0x40 && c <= 0xFE && c != 0x7F) return 2;
        // Only the lead byte is given up as stray, so the second is read afresh: after 0x81 0x0A
        // the line end survives.
        if (c < 0x30 || c > 0x39) return 1;
        // GB18030's four-byte form: lead, digit, lead, digit.
        if (n < 3) return 0;
        if (u[2] < 0x81 || u[2] > 0xFE) return 1;
        if (n < 4) return 0;
        return u[3] >= 0x30 && u[3] <= 0x39 ? 4 : 1;
    }
    // C0 and C1 could only start overlong forms, and F5 upwards would pass 0x10FFFF, so they count
    // as stray bytes.
    std::size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
    // A wrong byte is noticed before the missing ones: E4 41 gives 1 at once, while E4 BD gives 0
    // and waits for its third byte.
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= n) return 0;
        if (!continuation(u[i])) return 1;
    }
    return len;
}

bool char_drawable(TextCoding coding, const char* p, std::size_t len) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (len == 1) return u[0] >= 0x20 && u[0] < 0x7F;
    // The C1 controls, U+0080 to U+009F, take two bytes in UTF-8, so the length alone does not
    // rule them out.
    if (coding == TextCoding::utf8 && len == 2) return decode_utf8(u, 2) >= 0xA0;
    return true;
}

int char_columns(TextCoding coding, const char* p, std::size_t len) {
    if (len == 1 || !char_drawable(coding, p, len)) return 1;
    if (coding == TextCoding::gb) return 2;
    return codepoint_columns(decode_utf8(reinterpret_cast<const unsigned char*>(p), len));
}

std::string_view fit_columns(std::string_view text, int columns) {
    int used = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t len = char_length(TextCoding::utf8, text.data() + i, text.size() - i);
        if (len == 0) break;  // a character cut short at the end
        int width = char_columns(TextCoding::utf8, text.data() + i, len);
        // Terminals disagree on some characters beyond ASCII ("…" is two columns in a CJK
        // setting): counted as two here, the line stays on its row in either.
        if (len > 1 && width == 1) width = 2;
        // Stopping at equality leaves the last column free: "ab…" counts 4, so it fits whole in 5
        // columns but is cut to "ab" in 4.
        if (used + width >= columns) break;
        used += width;
        i += len;
    }
    return text.substr(0, i);
}
