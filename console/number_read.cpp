// The number reads, as scanf's "%d" and "%lf" read: white space first, then the longest
// valid prefix of the token; text that is no number drops the rest of its line, says so and
// is read again.
#include <charconv>
#include <cmath>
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

namespace {

// 5^d for d <= 22 (below 2^53 up to 5^22).
constexpr std::uint64_t kPow5[23] = {1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull,
    78125ull, 390625ull, 1953125ull, 9765625ull, 48828125ull, 244140625ull, 1220703125ull,
    6103515625ull, 30517578125ull, 152587890625ull, 762939453125ull, 3814697265625ull,
    19073486328125ull, 95367431640625ull, 476837158203125ull, 2384185791015625ull};

std::uint64_t inexact_count = 0;

}  // namespace

std::uint64_t inexact_numbers_read() { return inexact_count; }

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
                // digits / 10^d is a double exactly where 5^d divides the digits.
                if (decimals && (decimals > 22 || digits % kPow5[decimals] != 0)) ++inexact_count;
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
            // Long, exponent and hexadecimal forms are counted as not exact but where they
            // are plain whole numbers below 2^53: a bound that counts a conversion error that
            // was not there is only a little wider.
            if (!(!hex && (value == std::trunc(value) && std::fabs(value) < 0x1p53 &&
                          std::string_view(p, static_cast<std::size_t>(next - p))
                                  .find_first_of(".eE") == std::string_view::npos)))
                ++inexact_count;
            note_typed_number(std::string_view(p, static_cast<std::size_t>(next - p)), value);
            r.take_to(next);
            return value;
        }
        reject(r, kNotANumber);
    }
}
