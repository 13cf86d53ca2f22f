// A number as the user typed it, kept exactly: the text read_double accepted, as a decimal.
//
// The doubles the screens compute with are the nearest binary values to what was typed (0.1
// is not one). Where a result is decided exactly, it is decided for the typed decimals: the
// reader of a small matrix turns keeping on, and after each read_double takes the number it
// accepted from here. Nothing is kept, parsed or copied while keeping is off, so large
// matrices read as fast and in as little memory as ever.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct TypedDecimal {
    // decimal: the value is (negative ? -1 : 1) * digits * 10^exp10, digits a decimal
    // integer without leading or trailing zeros ("" for 0). binary: text in another form
    // (hexadecimal): the double read is the value, exactly. not_finite: inf or nan.
    enum Kind : std::uint8_t { decimal, binary, not_finite };
    Kind kind = decimal;
    bool negative = false;
    int exp10 = 0;
    std::string digits;
    double value = 0;  // the double read_double returned for it
};

// The typed decimal of `text`, a token read_double accepted as `value`.
TypedDecimal parse_typed_decimal(std::string_view text, double value);

// Whether read_double keeps what it accepts (off at start).
void keep_typed_numbers(bool on);
// The number read_double accepted last while keeping was on.
const TypedDecimal& last_typed_number();

// Called by read_double with the text it accepted (sign included, in the form it parsed)
// and the value it returns; does nothing while keeping is off.
extern bool g_keep_typed_numbers;
void note_typed_number_slow(std::string_view text, double value);
inline void note_typed_number(std::string_view text, double value) {
    if (g_keep_typed_numbers) note_typed_number_slow(text, value);
}
