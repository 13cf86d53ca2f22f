// The usual number, [sign] digits [. digits] with at most 19 digits and nothing after it but
// white space, read where it is typed by the thousand (a matrix's entries): its digits and the
// power of ten are exact doubles, so one division rounds as strtod does. Anything else is left
// to the full reader (console/number_read.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "console/line_reader.h"
#include "console/typed_decimal.h"

namespace plain_number {

constexpr double kExactPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                    1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                    1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Whether 5^d divides n (d <= 22), without a division: for an odd m, n is a multiple of m
// exactly where n m^-1 mod 2^64 is at most (2^64 - 1) / m, as the multiples of m are those
// products 0, 1, ..., (2^64 - 1) / m. A division here costs as much as the rest of the number.
struct FivePower {
    std::uint64_t inverse;  // 5^-d mod 2^64
    std::uint64_t largest;  // (2^64 - 1) / 5^d
};
constexpr FivePower five_power(int d) {
    std::uint64_t m = 1;
    for (int k = 0; k < d; ++k) m *= 5;
    std::uint64_t x = m;  // right to 3 bits, as m m = 1 mod 8; each step doubles them
    for (int k = 0; k < 5; ++k) x *= 2 - m * x;
    return {x, ~std::uint64_t{0} / m};
}
template <std::size_t... D>
constexpr std::array<FivePower, sizeof...(D)> five_powers(std::index_sequence<D...>) {
    return {five_power(static_cast<int>(D))...};
}
inline constexpr auto kFivePowers = five_powers(std::make_index_sequence<23>());
static_assert(five_power(22).inverse * 2384185791015625ull == 1);

inline bool five_power_divides(std::uint64_t n, int d) {
    return n * kFivePowers[d].inverse <= kFivePowers[d].largest;
}

}  // namespace plain_number

// Numbers read so far whose double is not exactly what was typed (console/console.h's
// inexact_numbers_read()).
extern std::uint64_t g_inexact_numbers;

// Reads the usual number at the start of text (the reader's token_text()): true with its value,
// the number counted and noted as console/typed_decimal.h and console/console.h keep them, and
// the reader moved past it; false, with nothing read, where text holds anything else.
inline bool read_plain_number(LineReader& r, std::string_view text, double& out) {
    using namespace plain_number;
    const char* p = text.data();
    const char* end = p + text.size();
    const char* t = p;
    const bool negative = *t == '-';
    if (*t == '+' || *t == '-') ++t;
    std::uint64_t digits = 0;
    int count = 0, decimals = 0;
    for (; t < end && static_cast<unsigned>(*t - '0') < 10; ++t, ++count)
        digits = digits * 10 + static_cast<unsigned>(*t - '0');
    if (t < end && *t == '.') {
        for (++t; t < end && static_cast<unsigned>(*t - '0') < 10; ++t, ++count, ++decimals)
            digits = digits * 10 + static_cast<unsigned>(*t - '0');
    }
    if (!(count > 0 && count <= 19 && t < end && is_input_space(*t) &&
          digits <= (std::uint64_t{1} << 53) && decimals <= 22))
        return false;
    double value = static_cast<double>(digits);
    if (decimals) value /= kExactPow10[decimals];
    // digits / 10^d is a double exactly where 5^d divides the digits.
    if (decimals && !five_power_divides(digits, decimals)) ++g_inexact_numbers;
    if (negative) value = -value;
    note_typed_number(std::string_view(p, static_cast<std::size_t>(t - p)), value);
    r.take_to(t);
    out = value;
    return true;
}
