// Exact decimal numbers, for judging printed digits against the numbers as they were typed.
//
// A Decimal is (-1)^negative * digits * 10^exponent, digits a natural number in base 10^9
// (least significant first). Products and sums are exact; the only rounding is the one the
// caller asks for, to a fixed number of decimals.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/typed_decimal.h"

struct Decimal {
    bool negative = false;
    std::vector<std::uint32_t> digits;  // base 10^9, least significant first; empty is 0
    int exponent = 0;
    bool is_zero() const { return digits.empty(); }
};

// The shortest decimal that reads back as x (what was typed, wherever it had at most 15
// significant digits: two such decimals differ by more than x's rounding). x finite. Where
// the reader kept the text, decimal_of(TypedDecimal) is what was typed, whatever its length.
Decimal typed_decimal(double x);

// The number as typed, exactly: its decimal, or, typed in another form, the double read
// (t not not_finite).
Decimal decimal_of(const TypedDecimal& t);

// Number `index` of a matrix as typed: typed[index] where the reader kept the text (typed not
// null), else x's shortest decimal.
Decimal as_typed(const std::vector<TypedDecimal>* typed, std::size_t index, double x);

// Whether what was typed is the shortest decimal of the double read for it, the number
// typed_decimal recovers: so wherever it has at most 15 significant digits.
bool typed_as_shortest(const TypedDecimal& t);

Decimal operator*(const Decimal& a, const Decimal& b);
Decimal operator+(const Decimal& a, const Decimal& b);

// The decimal digits of |v|'s natural number ("0" for zero).
std::string digit_text(const Decimal& v);

// The nearest double (as strtod rounds the exact text).
double to_double(const Decimal& v);

// v to `decimals` decimals as "%.Nf" spells it, rounded to nearest; where v lies exactly
// half-way, *other is the other neighbour (else equal to the result). A minus sign before
// nothing but zeros is left out.
std::string fixed_text(const Decimal& v, int decimals, std::string* other = nullptr);
