// The number reads, as scanf's "%d" and "%lf" read: white space first, then the number, which
// fills its token. Text that is no number drops the rest of its line, says so and is read
// again; so does a number followed by more of its token ("2.5" or "3abc" for an int: a size is
// a whole number; "1/3" or "2x" for a double: nothing of it is left for the next prompt) and a
// double that is not finite (inf, nan, or beyond the range of doubles). A
// refusal names a likely cause where one is known: a fraction, or a character an input method
// typed that numkit does not read.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/number_token.h"
#include "console/plain_number.h"
#include "console/typed_decimal.h"

const char* const kNotANumber = "亲，这不是一个数，请重新输入：";
const char* const kOutOfRange = "亲，这个数超出范围了，请重新输入：";
const char* const kNotFinite = "亲，系数不能是inf、nan或超出范围的数，请重新输入：";
const char* const kHintWhole = "这里要输入整数";
const char* const kHintFraction = "分数请写成小数，如0.25";
const char* const kHintWide = "请用半角数字，数与数之间用空格或逗号隔开";

std::uint64_t g_inexact_numbers = 0;

namespace {

// The likely cause of a refused token, or nullptr: a '/' is a fraction, a byte beyond ASCII a
// character numkit does not read as part of a number.
const char* hint_for(std::string_view text) {
    for (char c : text) {
        if (is_input_space(c)) break;
        if (c == '/') return kHintFraction;
        if (static_cast<unsigned char>(c) >= 0x80) return kHintWide;
    }
    return nullptr;
}

// Drops the rest of the line and says why the value is read again; with a hint or a note (what
// is read again), these follow in brackets on the same line.
void reject(LineReader& r, const char* message, const char* hint, const std::string& note = {}) {
    r.drop_rest_of_line();
    std::string text(message);
    if (hint || !note.empty()) {
        text += "（";
        if (hint) text += hint;
        if (hint && !note.empty()) text += "；";
        text += note;
        text += "）";
    }
    print_text(text);
}

// One double from the input: true with its value, false when what stands there was refused
// (the refusal printed, with what note() says where it says something, and the rest of the line
// dropped).
// note is called only on a refusal: the reads that succeed make nothing.
template <class Note>
bool try_read_double(LineReader& r, std::string_view text, double& out, Note note) {
    if (read_plain_number(r, text, out)) return true;
    const char* p = text.data();
    const char* end = p + text.size();
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-') {
        negative = *q == '-';
        ++q;
    }
    double value = 0;
    const char* next = nullptr;
    bool hex = end - q > 2 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X');
    auto parsed = hex ? std::from_chars_result{q, std::errc::invalid_argument}
                      : std::from_chars(q, end, value);
    if (parsed.ec == std::errc() && !(q < end && (*q == '+' || *q == '-'))) {
        next = parsed.ptr;
        if (negative) value = -value;
    } else if (hex || parsed.ec == std::errc::result_out_of_range) {
        // Hexadecimal and overflowing or underflowing numbers: strtod gives the value scanf
        // would store (inf, 0 or a subnormal).
        const char* tok_end = p;
        while (tok_end < end && !is_input_space(*tok_end)) ++tok_end;
        std::string token(p, tok_end);
        char* stop = nullptr;
        value = std::strtod(token.c_str(), &stop);
        if (stop != token.c_str()) next = p + (stop - token.c_str());
    }
    // A number fills its token: "1/3" or "2.5x" is not the 1 or the 2.5 it begins with.
    if (!next || (next < end && !is_input_space(*next))) {
        reject(r, kNotANumber, hint_for(text), note());
        return false;
    }
    if (!std::isfinite(value)) {
        // Not a number any result could be right for.
        reject(r, kNotFinite, nullptr, note());
        return false;
    }
    // Long, exponent and hexadecimal forms are counted as not exact but where they are plain
    // whole numbers below 2^53: a bound that counts a conversion error that was not there is
    // only a little wider.
    if (hex || !(value == std::trunc(value) && std::fabs(value) < 0x1p53 &&
                 std::string_view(p, static_cast<std::size_t>(next - p)).find_first_of(".eE") ==
                     std::string_view::npos))
        ++g_inexact_numbers;
    note_typed_number(std::string_view(p, static_cast<std::size_t>(next - p)), value);
    r.take_to(next);
    out = value;
    return true;
}

}  // namespace

std::uint64_t inexact_numbers_read() { return g_inexact_numbers; }

int read_int() {
    LineReader& r = line_reader(console());
    for (;;) {
        std::string_view text = r.token_text();
        const char* p = text.data();
        const char* end = p + text.size();
        // from_chars takes no '+', scanf does.
        if (*p == '+' && p + 1 < end && p[1] >= '0' && p[1] <= '9') ++p;
        int value = 0;
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec == std::errc() && (next == end || is_input_space(*next))) {
            r.take_to(next);
            return value;
        }
        if (ec == std::errc::result_out_of_range) {
            reject(r, kOutOfRange, nullptr);
        } else {
            // "2.5", "3abc", "1e3": a count is a whole number, or it is no count at all.
            const char* hint = hint_for(text);
            reject(r, kNotANumber, hint ? hint : ec == std::errc() ? kHintWhole : nullptr);
        }
    }
}

void read_int_pair(int& a, int& b) {
    a = read_int();
    b = read_int();
}

namespace {

// The note a refused number of an entry adds: where its entry is typed again from.
std::string restart_note(std::int64_t row) {
    if (row < 0) return {};
    if (row == 0) return "请从第一个数重新输入";
    return "请从第" + std::to_string(row) + "行的第一个数重新输入";
}

}  // namespace

bool read_entry_double(std::string_view text, double& value,
                       std::int64_t (*restart_row)(const void*), const void* entry) {
    return try_read_double(line_reader(console()), text, value,
                           [&] { return restart_note(restart_row(entry)); });
}

double read_double() {
    LineReader& r = line_reader(console());
    double v;
    while (!try_read_double(r, r.token_text(), v, [] { return std::string(); })) {
    }
    return v;
}
