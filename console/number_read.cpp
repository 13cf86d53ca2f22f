// The number reads, as scanf's "%d" and "%lf" read: white space first, then the longest
// valid prefix of the token; text that is no number drops the rest of its line, says so and
// is read again.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/typed_decimal.h"

const char* const kNotANumber = "亲，这不是一个数，请重新输入：";
const char* const kOutOfRange = "亲，这个数超出范围了，请重新输入：";

namespace {

constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Drops the rest of the line and says why the value is read again.
void reject(LineReader& r, const char* message) {
    r.drop_rest_of_line();
    print_text(message);
}

}  // namespace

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
        if (ec == std::errc()) {
            r.take_to(next);
            return value;
        }
        reject(r, ec == std::errc::result_out_of_range ? kOutOfRange : kNotANumber);
    }
}

void read_int_pair(int& a, int& b) {
    a = read_int();
    b = read_int();
}

double read_double() {
    LineReader& r = line_reader(console());
    for (;;) {
        std::string_view text = r.token_text();
        const char* p = text.data();
        const char* end = p + text.size();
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
            if (count > 0 && count <= 19 && t < end && is_input_space(*t) &&
                digits <= (std::uint64_t{1} << 53) && decimals <= 22) {
                double value = static_cast<double>(digits);
                if (decimals) value /= kExactPow10[decimals];
                note_typed_number(std::string_view(p, static_cast<std::size_t>(t - p)),
                                  negative ? -value : value);
                r.take_to(t);
                return negative ? -value : value;
            }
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
            // Hexadecimal and overflowing or underflowing numbers: strtod gives the value
            // scanf would store (inf, 0 or a subnormal).
            const char* tok_end = p;
            while (tok_end < end && !is_input_space(*tok_end)) ++tok_end;
            std::string token(p, tok_end);
            char* stop = nullptr;
            value = std::strtod(token.c_str(), &stop);
            if (stop != token.c_str()) next = p + (stop - token.c_str());
        }
        if (next) {
            note_typed_number(std::string_view(p, static_cast<std::size_t>(next - p)), value);
            r.take_to(next);
            return value;
        }
        reject(r, kNotANumber);
    }
}
