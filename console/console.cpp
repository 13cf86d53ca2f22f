#include "console/console.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "console/progress.h"

const char* const kNotANumber = "亲，这不是一个数，请重新输入：";
const char* const kOutOfRange = "亲，这个数超出范围了，请重新输入：";
const char* const kNegativeSize = "亲，这里不能是负数，请重新输入：";
const char* const kTooLarge = "亲，这么大的数据内存放不下，请重新输入：";

namespace {

Console* current = nullptr;
// Bytes; main sets the system's budget at start, tests and the fuzzer their own.
constexpr double kDefaultMemoryBudget = 1e9;
double memory_budget = kDefaultMemoryBudget;
// Whether the output so far ends inside a line; a read (its Enter) or a pause ends the line.
bool mid_line = false;

void note_output(std::string_view text) {
    if (!text.empty()) mid_line = text.back() != '\n';
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The next piece of input in `piece`, with "\r\n" as "\n" (a '\r' that ends a piece waits
// for the next to show which it is) and a last line cut off by the end of input ended as if
// Enter had been pressed; false at end of input.
bool next_piece(Console& c, std::string& piece) {
    for (;;) {
        if (!c.read_line(piece)) {
            piece.clear();
            if (!c.line_open && !c.held_cr) return false;
            c.held_cr = false;
            c.line_open = false;
            piece.push_back('\n');
            return true;
        }
        if (c.held_cr) {
            c.held_cr = false;
            if (piece.empty() || piece[0] != '\n') piece.insert(piece.begin(), '\r');
        }
        std::size_t n = piece.size();
        if (n >= 2 && piece[n - 1] == '\n' && piece[n - 2] == '\r') {
            piece.erase(n - 2, 1);
        } else if (n >= 1 && piece[n - 1] == '\r') {
            piece.pop_back();
            c.held_cr = true;
        }
        c.line_open = piece.empty() || piece.back() != '\n';
        if (!piece.empty()) return true;
    }
}

// Makes sure the buffer holds an unread character, refilling it from the next line (or the
// next piece of a long one).
void need_input(Console& c) {
    while (c.pos >= c.line.size()) {
        ProgressHold hold;  // may throw Cancelled: the line stays as read
        c.pos = 0;
        if (!next_piece(c, c.line)) {
            c.line.clear();
            throw EndOfInput{};
        }
        mid_line = false;
        // What is left of a dropped line goes as it comes.
        if (c.dropping) {
            if (!c.line_open) c.dropping = false;
            c.line.clear();
        }
    }
}

// The rest of the current line is not wanted: what the buffer holds of it at once, what is
// still to come when the next read comes to it.
void drop_rest_of_line(Console& c) {
    c.pos = c.line.size();
    if (c.line_open) c.dropping = true;
}

void skip_space(Console& c) {
    for (;;) {
        need_input(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        while (p < end && is_space(*p)) ++p;
        c.pos = p - c.line.data();
        if (p < end) return;
    }
}

// After skip_space: makes the buffer hold the whole token at pos (up to the next white
// space), or its first kMaxNumberText bytes, so a number is never cut where a piece of a long
// line ends.
void hold_token(Console& c) {
    auto token_ends = [&c] {
        for (std::size_t i = c.pos; i < c.line.size(); ++i)
            if (is_space(c.line[i])) return true;
        return false;
    };
    if (!c.line_open || token_ends()) return;
    c.line.erase(0, c.pos);
    c.pos = 0;
    std::string piece;
    while (c.line_open && c.line.size() < kMaxNumberText) {
        if (!next_piece(c, piece)) break;
        std::size_t from = c.line.size();
        c.line.append(piece);
        bool ends = false;
        for (std::size_t i = from; i < c.line.size() && !ends; ++i) ends = is_space(c.line[i]);
        if (ends) return;
    }
}

// A number was read to the end of what hold_token held: the rest of its token is skipped.
void skip_rest_of_token(Console& c) {
    for (;;) {
        while (c.pos < c.line.size() && !is_space(c.line[c.pos])) ++c.pos;
        if (c.pos < c.line.size() || !c.line_open) return;
        c.pos = 0;
        if (!next_piece(c, c.line)) {
            c.line.clear();
            return;
        }
    }
}

// Where a number read ends: at `next` in the buffer, and beyond it when its text filled all
// that hold_token keeps.
void end_number_at(Console& c, const char* next) {
    c.pos = next - c.line.data();
    if (c.pos == c.line.size() && c.line_open && c.pos >= kMaxNumberText) skip_rest_of_token(c);
}

constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Drops the rest of the line and says why the value is read again.
void reject(Console& c, const char* message) {
    drop_rest_of_line(c);
    c.write(message);
    note_output(message);
}

}  // namespace

void set_console(Console* c) {
    current = c;
    mid_line = false;
}
Console& console() { return *current; }
Console* current_console() { return current; }

void clear_screen() { current->clear(); }
void pause_screen() {
    ProgressHold hold;
    current->pause();
    mid_line = false;
}
void flush_input() { drop_rest_of_line(*current); }
void wait_ms(int ms) { current->wait(ms); }
void set_console_colours() { current->start_colours(); }

int read_key() {
    Console& c = *current;
    need_input(c);
    return static_cast<unsigned char>(c.line[c.pos++]);
}

int read_int() {
    Console& c = *current;
    for (;;) {
        skip_space(c);
        hold_token(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        // from_chars takes no '+', scanf does.
        if (*p == '+' && p + 1 < end && p[1] >= '0' && p[1] <= '9') ++p;
        int value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec == std::errc()) {
            end_number_at(c, next);
            return value;
        }
        reject(c, ec == std::errc::result_out_of_range ? kOutOfRange : kNotANumber);
    }
}

void read_int_pair(int& a, int& b) {
    a = read_int();
    b = read_int();
}

double read_double() {
    Console& c = *current;
    for (;;) {
        skip_space(c);
        hold_token(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        const char* q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') {
            negative = *q == '-';
            ++q;
        }
        // The usual number, [sign] digits [. digits] with at most 19 digits and nothing
        // after it but white space: both its digits and the power of ten are exact doubles,
        // so one division rounds as strtod does.
        {
            const char* t = q;
            std::uint64_t digits = 0;
            int count = 0, decimals = 0;
            for (; t < end && static_cast<unsigned>(*t - '0') < 10; ++t, ++count)
                digits = digits * 10 + static_cast<unsigned>(*t - '0');
            if (t < end && *t == '.') {
                for (++t; t < end && static_cast<unsigned>(*t - '0') < 10; ++t, ++count, ++decimals)
                    digits = digits * 10 + static_cast<unsigned>(*t - '0');
            }
            if (count > 0 && count <= 19 && t < end && is_space(*t) &&
                digits <= (std::uint64_t{1} << 53) && decimals <= 22) {
                double value = static_cast<double>(digits);
                if (decimals) value /= kExactPow10[decimals];
                c.pos = t - c.line.data();
                return negative ? -value : value;
            }
        }
        double value = 0;
        const char* next = nullptr;
        bool hex = end - q > 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X');
        auto r = hex ? std::from_chars_result{q, std::errc::invalid_argument}
                     : std::from_chars(q, end, value);
        if (r.ec == std::errc() && !(q < end && (*q == '+' || *q == '-'))) {
            next = r.ptr;
            if (negative) value = -value;
        } else if (hex || r.ec == std::errc::result_out_of_range) {
            // Hexadecimal and overflowing or underflowing numbers: strtod gives the value
            // scanf would store (inf, 0 or a subnormal).
            const char* tok_end = p;
            while (tok_end < end && !is_space(*tok_end)) ++tok_end;
            std::string token(p, tok_end);
            char* stop = nullptr;
            value = std::strtod(token.c_str(), &stop);
            if (stop != token.c_str()) next = p + (stop - token.c_str());
        }
        if (next) {
            end_number_at(c, next);
            return value;
        }
        reject(c, kNotANumber);
    }
}

int read_size() {
    for (;;) {
        int n = read_int();
        if (n >= 0) return n;
        flush_input();
        print_text(kNegativeSize);
    }
}

void set_memory_budget(double bytes) { memory_budget = bytes < 0 ? kDefaultMemoryBudget : bytes; }

bool fits_in_memory(double doubles) {
    return doubles >= 0 && doubles * sizeof(double) <= memory_budget;
}

void say_too_large() {
    flush_input();
    print_text(kTooLarge);
}

void print_text(std::string_view text) {
    current->write(text);
    note_output(text);
}

bool output_mid_line() { return mid_line; }

namespace {

// The text of an infinity or NaN, as glibc's printf spells it, on every system ("-nan" for a
// NaN with its sign bit set: Windows' C runtime would say "nan"), padded to width.
void append_non_finite(std::string& out, double value, bool upper, char sign_flag, int width,
                       bool left) {
    std::string text;
    if (std::signbit(value)) {
        text.push_back('-');
    } else if (sign_flag) {
        text.push_back(sign_flag);
    }
    text += std::isnan(value) ? (upper ? "NAN" : "nan") : (upper ? "INF" : "inf");
    std::size_t pad = width > 0 && static_cast<std::size_t>(width) > text.size()
                          ? static_cast<std::size_t>(width) - text.size()
                          : 0;
    if (!left) out.append(pad, ' ');
    out += text;
    if (left) out.append(pad, ' ');
}

void append_printf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void append_printf(std::string& out, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        out.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    va_start(ap, fmt);
    std::vsnprintf(out.data() + at, static_cast<std::size_t>(n) + 1, fmt, ap);
    va_end(ap);
    out.resize(at + static_cast<std::size_t>(n));
}

}  // namespace

// One conversion at a time: numkit spells the non-finite numbers itself and prints "%.Nf"
// with its own exact digits; the C library does the rest.
void print(const char* fmt, ...) {
    std::string out;
    va_list ap;
    va_start(ap, fmt);
    const char* p = fmt;
    while (*p) {
        const char* pct = std::strchr(p, '%');
        if (!pct) {
            out.append(p);
            break;
        }
        out.append(p, static_cast<std::size_t>(pct - p));
        // The conversion again, with any '*' replaced by its number.
        std::string conversion = "%";
        const char* q = pct + 1;
        bool left = false, flags_or_width = false;
        char sign_flag = 0;
        for (; *q && std::strchr("-+ #0", *q); ++q) {
            conversion.push_back(*q);
            if (*q == '-') left = true;
            if (*q == '+') sign_flag = '+';
            if (*q == ' ' && sign_flag != '+') sign_flag = ' ';
            if (*q != '0') flags_or_width = true;
        }
        int width = 0;
        if (*q == '*') {
            width = va_arg(ap, int);
            ++q;
            if (width < 0) {
                left = true;
                width = -width;
                conversion.push_back('-');
            }
            conversion += std::to_string(width);
        } else {
            for (; *q >= '0' && *q <= '9'; ++q) {
                width = width * 10 + (*q - '0');
                conversion.push_back(*q);
            }
        }
        if (width > 0) flags_or_width = true;
        int precision = -1;
        if (*q == '.') {
            ++q;
            precision = 0;
            if (*q == '*') {
                precision = va_arg(ap, int);
                ++q;
            } else {
                for (; *q >= '0' && *q <= '9'; ++q) precision = precision * 10 + (*q - '0');
            }
            if (precision >= 0) {
                conversion.push_back('.');
                conversion += std::to_string(precision);
            }
        }
        std::string length;
        while (*q && std::strchr("hljztL", *q)) length.push_back(*q++);
        const char conv = *q;
        if (!conv) break;
        p = q + 1;
        conversion += length;
        conversion.push_back(conv);
        switch (conv) {
            case '%': out.push_back('%'); break;
            case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
                double v = length == "L" ? static_cast<double>(va_arg(ap, long double)) : va_arg(ap, double);
                if (!std::isfinite(v)) {
                    append_non_finite(out, v, conv >= 'A' && conv <= 'Z', sign_flag, width, left);
                } else if (conv == 'f' && !flags_or_width) {
                    append_fixed(out, v, precision < 0 ? 6 : precision);
                } else {
                    if (length == "L") conversion.erase(conversion.size() - 2, 1);
                    append_printf(out, conversion.c_str(), v);
                }
                break;
            }
            case 's': append_printf(out, conversion.c_str(), va_arg(ap, const char*)); break;
            case 'c': append_printf(out, conversion.c_str(), va_arg(ap, int)); break;
            case 'p': append_printf(out, conversion.c_str(), va_arg(ap, void*)); break;
            default:
                if (length == "ll" || length == "j") {
                    append_printf(out, conversion.c_str(), va_arg(ap, long long));
                } else if (length == "l") {
                    append_printf(out, conversion.c_str(), va_arg(ap, long));
                } else if (length == "z" || length == "t") {
                    append_printf(out, conversion.c_str(), va_arg(ap, std::size_t));
                } else {
                    append_printf(out, conversion.c_str(), va_arg(ap, int));
                }
                break;
        }
    }
    va_end(ap);
    current->write(out);
    note_output(out);
}

namespace {

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// printf("%.<D>f") for the usual case, exactly: value = m * 2^e, so value * 10^D is the
// integer m * 10^D shifted by e, rounded half to even at the last digit as printf rounds the
// exact binary value. nullptr, with nothing written, when the digits would not fit in 64
// bits or value is not finite: std::to_chars takes those.
template <int D>
char* put_fixed_exact(char* p, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return nullptr;
    const std::uint64_t m = biased ? fraction | (std::uint64_t{1} << 52) : fraction;
    const int e = biased ? biased - 1075 : -1074;
    if (e > 0) return nullptr;  // 2^53 and beyond
    // m < 2^53 and 10^D <= 10^17, so the product fits in 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[D];
    std::uint64_t q = 0;
    const int shift = -e;
    if (shift == 0) {
        if (scaled >> 64) return nullptr;
        q = static_cast<std::uint64_t>(scaled);
    } else if (shift < 120) {
        unsigned __int128 whole = scaled >> shift;
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1))) ++whole;
        if (whole >> 64) return nullptr;
        q = static_cast<std::uint64_t>(whole);
    }  // else scaled < 2^117 is below half a unit of the last digit: q = 0

    // The text is built from the right in buf, then copied out 32 bytes at once: p has the
    // room, and what lies beyond the text is overwritten by whatever follows it.
    char buf[64];
    char* const end = buf + 32;
    char* t = end;
    if constexpr (D > 0) {
        for (int i = 0; i < D / 2; ++i) {
            t -= 2;
            std::memcpy(t, kDigitPairs + 2 * (q % 100), 2);
            q /= 100;
        }
        if constexpr (D % 2) {
            *--t = static_cast<char>('0' + q % 10);
            q /= 10;
        }
        *--t = '.';
    }
    while (q >= 100) {
        t -= 2;
        std::memcpy(t, kDigitPairs + 2 * (q % 100), 2);
        q /= 100;
    }
    if (q >= 10) {
        t -= 2;
        std::memcpy(t, kDigitPairs + 2 * q, 2);
    } else {
        *--t = static_cast<char>('0' + q);
    }
    if (negative) *--t = '-';
    std::memcpy(p, t, 32);
    return p + (end - t);
}

char* put_fixed_fast(char* p, double value, int decimals) {
    switch (decimals) {
        case 2: return put_fixed_exact<2>(p, value);
        case 3: return put_fixed_exact<3>(p, value);
        case 4: return put_fixed_exact<4>(p, value);
        case 6: return put_fixed_exact<6>(p, value);
        case 10: return put_fixed_exact<10>(p, value);
        default: return nullptr;
    }
}

}  // namespace

char* put_fixed(char* p, double value, int decimals) {
    if (!std::isfinite(value)) {
        std::string text;
        append_non_finite(text, value, false, 0, 0, false);
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    if (char* end = put_fixed_fast(p, value, decimals)) return end;
    auto r = std::to_chars(p, p + kFixedRoom, value, std::chars_format::fixed, decimals);
    return r.ptr;  // kFixedRoom holds the 309 integer digits of the largest double
}

void append_fixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        append_non_finite(out, value, false, 0, 0, false);
        return;
    }
    if (decimals >= 0 && decimals <= kFixedMaxDecimals) {
        char buf[kFixedRoom];
        out.append(buf, static_cast<std::size_t>(put_fixed(buf, value, decimals) - buf));
        return;
    }
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
    int n = std::snprintf(nullptr, 0, fmt, value);
    if (n <= 0) return;
    std::string tmp(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(tmp.data(), tmp.size(), fmt, value);
    out.append(tmp.data(), static_cast<std::size_t>(n));
}

void print_fixed(double value, int decimals, std::string_view suffix) {
    std::string s;
    append_fixed(s, value, decimals);
    s.append(suffix);
    current->write(s);
    note_output(s);
}
