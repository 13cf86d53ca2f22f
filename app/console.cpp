/*
 * Gives number reads, text output and a memory test on one current Console, which set_console must
 * supply before any read or write. Input sits in the console's line and pos: need_input refills
 * it, skip_space finds the next token, and a number read converts from there and moves pos past
 * what it used. A refused value drops the rest of its line, prints a message and is read again.
 */
#include "app/console.h"

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

const char* const kNotANumber = "亲，这不是一个数，请重新输入：";
const char* const kOutOfRange = "亲，这个数超出范围了，请重新输入：";
const char* const kNegativeSize = "亲，这里不能是负数，请重新输入：";
const char* const kTooLarge = "亲，这么大的数据内存放不下，请重新输入：";

namespace {

Console* current = nullptr;
double memory_budget = -1;  // bytes; < 0 until first asked

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Makes sure the buffer holds an unread character, refilling it from the next line.
void need_input(Console& c) {
    // Loops because read_line may deliver an empty line. At end of input the line is cleared with
    // pos at 0, so a later read asks the console again.
    while (c.pos >= c.line.size()) {
        c.pos = 0;
        if (!c.read_line(c.line)) {
            c.line.clear();
            throw EndOfInput{};
        }
    }
}

void skip_space(Console& c) {
    for (;;) {
        need_input(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        while (p < end && is_space(*p)) ++p;
        // Stored even when the line held only space, so that need_input sees it as used up and
        // fetches the next.
        c.pos = p - c.line.data();
        if (p < end) return;
    }
}

// Drops the rest of the line and says why the value is read again.
void reject(Console& c, const char* message) {
    c.pos = c.line.size();
    c.write(message);
}

}  // namespace

void set_console(Console* c) { current = c; }
Console& console() { return *current; }
Console* current_console() { return current; }

void clear_screen() { current->clear(); }
void pause_screen() { current->pause(); }
void flush_input() { current->pos = current->line.size(); }
void wait_ms(int ms) { current->wait(ms); }
void set_console_colours() { current->start_colours(); }

int read_key() {
    Console& c = *current;
    need_input(c);
    // The cast keeps bytes above 127 positive: 0xE4 comes back as 228, not -28.
    return static_cast<unsigned char>(c.line[c.pos++]);
}

int read_int() {
    Console& c = *current;
    for (;;) {
        skip_space(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        // from_chars takes no '+', scanf does.
        if (*p == '+' && p + 1 < end && p[1] >= '0' && p[1] <= '9') ++p;
        int value = 0;
        // Stops at the first character that cannot continue the number and leaves it buffered:
        // "12.5" gives 12, and the next read_int refuses ".5".
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec == std::errc()) {
            c.pos = next - c.line.data();
            return value;
        }
        reject(c, ec == std::errc::result_out_of_range ? kOutOfRange : kNotANumber);
    }
}

// For "3 x" a stays 3 and only b is read again.
void read_int_pair(int& a, int& b) {
    a = read_int();
    b = read_int();
}

double read_double() {
    Console& c = *current;
    for (;;) {
        skip_space(c);
        const char* p = c.line.data() + c.pos;
        const char* end = c.line.data() + c.line.size();
        const char* q = p;
        bool negative = false;
        if (*q == '+' || *q == '-') {
            negative = *q == '-';
            ++q;
        }
        double value = 0;
        const char* next = nullptr;
        bool hex = end - q > 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X');
        auto r = hex ? std::from_chars_result{q, std::errc::invalid_argument}
                     : std::from_chars(q, end, value);
        // from_chars takes a '-' itself, so without the second test "+-5" would be read as -5 and
        // "--5" as 5.
        if (r.ec == std::errc() && !(q < end && (*q == '+' || *q == '-'))) {
            next = r.ptr;
            if (negative) value = -value;
        } else if (hex || r.ec == std::errc::result_out_of_range) {
            // Hexadecimal and overflowing or underflowing numbers: strtod gives the value
            // scanf would store (inf, 0 or a subnormal).
            const char* tok_end = p;
            while (tok_end < end && !is_space(*tok_end)) ++tok_end;
            // strtod needs a terminated string, so the token is copied, sign included; the length
            // it consumed then gives the new position in the line.
            std::string token(p, tok_end);
            char* stop = nullptr;
            value = std::strtod(token.c_str(), &stop);
            if (stop != token.c_str()) next = p + (stop - token.c_str());
        }
        if (next) {
            c.pos = next - c.line.data();
            return value;
        }
        reject(c, kNotANumber);
    }
}

int read_size() {
    for (;;) {
        int n = read_int();
        if (n >= 0) return n;
        // After "-3 7" the 7 goes too, so it is not taken as the new size.
        flush_input();
        print_text(kNegativeSize);
    }
}

void set_memory_budget(double bytes) { memory_budget = bytes; }

bool fits_in_memory(double doubles) {
    // A negative budget, initial or set, is worked out here: a quarter of physical memory, so 8
    // GiB allows 2 GiB or 268435456 doubles. Where sysconf gives no figure, 1e9 bytes allow
    // 125000000.
    if (memory_budget < 0) {
        double pages = static_cast<double>(sysconf(_SC_PHYS_PAGES));
        double page = static_cast<double>(sysconf(_SC_PAGESIZE));
        memory_budget = pages > 0 && page > 0 ? pages * page / 4 : 1e9;
    }
    return doubles >= 0 && doubles * sizeof(double) <= memory_budget;
}

void say_too_large() {
    flush_input();
    print_text(kTooLarge);
}

void print_text(std::string_view text) { current->write(text); }

void print(const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    // The first vsnprintf uses up ap; the second pass needs the arguments from their start.
    va_list again;
    va_copy(again, ap);
    int n = std::vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(again);
        return;
    }
    // n leaves out the terminating null, so 511 characters fit and 512 need the larger buffer.
    if (static_cast<std::size_t>(n) < sizeof small) {
        current->write(std::string_view(small, n));
    } else {
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), fmt, again);
        big.resize(n);
        current->write(big);
    }
    va_end(again);
}

void append_fixed(std::string& out, double value, int decimals) {
    // Fixed notation of the largest double has 309 integer digits.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    if (r.ec == std::errc()) {
        out.append(buf, r.ptr);
    } else {
        // Reached when 400 bytes are too few: 1e308 with 100 decimals takes 309 digits, the point
        // and 100 more, 410 in all.
        char fmt[16];
        std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
        std::string tmp(1100, '\0');
        int n = std::snprintf(tmp.data(), tmp.size(), fmt, value);
        out.append(tmp.data(), n > 0 ? n : 0);
    }
}

void print_fixed(double value, int decimals, std::string_view suffix) {
    std::string s;
    append_fixed(s, value, decimals);
    s.append(suffix);
    current->write(s);
}
