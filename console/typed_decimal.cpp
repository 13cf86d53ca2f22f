// Typed numbers as exact decimals: [sign] digits [. digits] [e [sign] digits].
#include "console/typed_decimal.h"

#include <climits>
#include <cmath>

// Turns the text of an accepted number into a sign, a digit string and a power of ten in one
// left-to-right scan, falling back to the double for text of another form. While this flag is set,
// each noted number overwrites the single one kept.
bool g_keep_typed_numbers = false;

namespace {

TypedDecimal g_last;

// A character below '0' wraps to a huge unsigned value, so one comparison checks both ends.
bool is_digit(char c) { return static_cast<unsigned>(c - '0') < 10; }

}  // namespace

TypedDecimal parse_typed_decimal(std::string_view text, double value) {
    TypedDecimal d;
    d.value = value;
    if (!std::isfinite(value)) {
        d.kind = TypedDecimal::not_finite;
        return d;
    }
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) d.negative = text[i++] == '-';
    long long point_shift = 0;  // digits after the point
    bool any = false;
    for (; i < text.size() && is_digit(text[i]); ++i) {
        any = true;
        // Leading zeros are dropped here; after the point they still count in point_shift, so 0.05
        // gives "5" and a shift of 2.
        if (!d.digits.empty() || text[i] != '0') d.digits += text[i];
    }
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && is_digit(text[i]); ++i) {
            any = true;
            ++point_shift;
            if (!d.digits.empty() || text[i] != '0') d.digits += text[i];
        }
    }
    long long exponent = 0;
    if (any && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        bool minus = false;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) minus = text[j++] == '-';
        // Without an exponent digit i stays on the 'e', and "1e" ends up as binary.
        if (j < text.size() && is_digit(text[j])) {
            // Growth stops once past a billion, so long long cannot overflow, yet the remaining
            // digits are still consumed.
            for (; j < text.size() && is_digit(text[j]); ++j)
                if (exponent < 1000000000) exponent = exponent * 10 + (text[j] - '0');
            if (minus) exponent = -exponent;
            i = j;
        }
    }
    if (!any || i != text.size()) {
        // Not a decimal (hexadecimal, say): the double is what was meant.
        d = TypedDecimal{};
        d.kind = TypedDecimal::binary;
        d.value = value;
        d.negative = std::signbit(value);
        return d;
    }
    std::size_t zeros = 0;
    while (zeros < d.digits.size() && d.digits[d.digits.size() - 1 - zeros] == '0') ++zeros;
    d.digits.resize(d.digits.size() - zeros);
    // For "1.50", "150" loses one zero: 0 - 2 + 1 = -1, so 15 * 10^-1.
    long long e = exponent - point_shift + static_cast<long long>(zeros);
    if (d.digits.empty()) e = 0;
    // Beyond any exponent a result could be decided for: the exact path refuses such sizes.
    if (e > INT_MAX / 2) e = INT_MAX / 2;
    if (e < INT_MIN / 2) e = INT_MIN / 2;
    d.exp10 = static_cast<int>(e);
    return d;
}

void keep_typed_numbers(bool on) { g_keep_typed_numbers = on; }

// The reference shows the next number once another is noted; copy it to keep it.
const TypedDecimal& last_typed_number() { return g_last; }

void note_typed_number_slow(std::string_view text, double value) {
    g_last = parse_typed_decimal(text, value);
}
