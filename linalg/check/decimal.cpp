// Exact decimal arithmetic in base 10^9: schoolbook products, sums aligned to the smaller
// exponent; texts rounded as the exact rationals' are (linalg/check/exact_text.h). Only the
// checks' rare exact paths use it.
#include "linalg/check/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "linalg/check/exact_rational.h"
#include "linalg/check/exact_text.h"

namespace {

// Turns typed numbers and doubles into Decimals, multiplies and adds them without rounding, and
// turns results back into a double or a text. Values enter through decimal_of, which typed_decimal
// also ends in; they leave through digit_text, which to_double hands to strtod and fixed_text to
// the exact rational rounding. The operations rely on the top limb being nonzero: is_zero, compare
// and digit_text would all go wrong on a number with zero limbs on top, so whatever may create
// them is trimmed.
constexpr std::uint32_t kBase = 1000000000;

void trim(std::vector<std::uint32_t>& d) {
    while (!d.empty() && d.back() == 0) d.pop_back();
}

// d * 10^shift, shift >= 0.
std::vector<std::uint32_t> shifted(const std::vector<std::uint32_t>& d, int shift) {
    static const std::uint32_t kPowers[9] = {1,      10,      100,      1000,     10000,
                                             100000, 1000000, 10000000, 100000000};
    // Whole limbs of zeros take care of the multiples of 9, one multiplication of the rest: a
    // shift by 20 is two zero limbs and a factor 10^2. A product stays below 10^17, so 64 bits
    // hold it and the last carry is one limb.
    std::vector<std::uint32_t> out(shift / 9, 0);
    const std::uint64_t m = kPowers[shift % 9];
    std::uint64_t carry = 0;
    for (std::uint32_t limb : d) {
        std::uint64_t t = limb * m + carry;
        out.push_back(static_cast<std::uint32_t>(t % kBase));
        carry = t / kBase;
    }
    if (carry) out.push_back(static_cast<std::uint32_t>(carry));
    trim(out);
    return out;
}

int compare(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    // More limbs means a larger number only because both are trimmed; at equal length the highest
    // differing limb decides.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// v as the rational it is.
ExactRational rational_of(const Decimal& v) {
    ExactRational x;
    x.num = BigInt(digit_text(v));
    // A negative exponent becomes the denominator, so 314 with exponent -2 is 314/100. digit_text
    // gives no sign, which is why it is applied last.
    const BigInt power =
        boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(std::abs(v.exponent)));
    if (v.exponent >= 0)
        x.num *= power;
    else
        x.den = power;
    if (v.negative) x.num = -x.num;
    return x;
}

// The text without a minus before nothing but zeros.
std::string without_zero_sign(std::string s) {
    if (!s.empty() && s[0] == '-' && zero_text(s)) s.erase(0, 1);
    return s;
}

// Whether the text a (of the same decimals as b) is farther from zero than b.
bool farther_from_zero(const std::string& a, const std::string& b) {
    const std::string x = a[0] == '-' ? a.substr(1) : a, y = b[0] == '-' ? b.substr(1) : b;
    // With equally many decimals the longer text has the longer integer part (10.0 against 9.5);
    // at equal length the order of the characters is that of the digits.
    return x.size() != y.size() ? x.size() > y.size() : x > y;
}

}  // namespace

Decimal typed_decimal(double x) {
    char text[64];
    char* end = std::to_chars(text, text + sizeof text, x).ptr;
    return decimal_of(parse_typed_decimal(std::string_view(text, end - text), x));
}

Decimal decimal_of(const TypedDecimal& t) {
    Decimal v;
    v.negative = t.negative;
    if (t.kind == TypedDecimal::binary) {
        // x = m 2^e exactly: m 2^e, or m 5^-e 10^e for e < 0.
        if (t.value == 0) return v;
        int e;
        const double f = std::frexp(std::fabs(t.value), &e);
        // A double has at most 53 significant bits, so f 2^53 is a whole number and the cast loses
        // nothing. For 0.5 it is 2^52 with e = -53, and the result is 2^52 5^53 10^-53.
        std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));
        e -= 53;
        for (; m; m /= kBase) v.digits.push_back(static_cast<std::uint32_t>(m % kBase));
        // Factors below the base: 2^29 and 5^12.
        Decimal factor;
        factor.digits = {e >= 0 ? 1u << 29 : 244140625u};
        const int step = e >= 0 ? 29 : 12;
        int left = e >= 0 ? e : -e;
        for (; left >= step; left -= step) v = v * factor;
        // The remaining power is below 2^29 or 5^12 and so fits one limb: for e = -53 four factors
        // 5^12 leave 5^5 = 3125.
        std::uint32_t last = 1;
        for (; left > 0; --left) last *= e >= 0 ? 2 : 5;
        factor.digits = {last};
        v = v * factor;
        v.negative = t.negative;
        v.exponent = e >= 0 ? 0 : e;
        return v;
    }
    v.exponent = t.exp10;
    const std::string& digits = t.digits;
    // Cuts limbs from the right, as the least significant comes first: "12345678901" gives
    // 345678901, then 12.
    for (int hi = static_cast<int>(digits.size()); hi > 0; hi -= 9) {
        int lo = std::max(0, hi - 9);
        v.digits.push_back(static_cast<std::uint32_t>(std::stoul(digits.substr(lo, hi - lo))));
    }
    trim(v.digits);
    return v;
}

Decimal as_typed(const std::vector<TypedDecimal>* typed, std::size_t index, double x) {
    return typed ? decimal_of((*typed)[index]) : typed_decimal(x);
}

bool typed_as_shortest(const TypedDecimal& t) {
    if (t.kind == TypedDecimal::not_finite) return true;
    // Two decimals of at most 15 digits that read back as one normal double are one decimal.
    if (t.kind == TypedDecimal::decimal && t.digits.size() <= 15 &&
        (std::fabs(t.value) >= 0x1p-1022 || t.digits.empty()))
        return true;
    // A decimal too large for a double is read as infinity, which has no shortest decimal to
    // compare with.
    if (!std::isfinite(t.value)) return false;
    // The remaining cases are settled by an exact subtraction: 0.1000000000000000055 reads as the
    // double of 0.1, but the difference is not zero.
    Decimal difference = typed_decimal(t.value);
    difference.negative = !difference.negative;
    return (decimal_of(t) + difference).is_zero();
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    Decimal r;
    if (a.is_zero() || b.is_zero()) return r;
    r.negative = a.negative != b.negative;
    r.exponent = a.exponent + b.exponent;
    std::vector<std::uint64_t> acc(a.digits.size() + b.digits.size() + 1, 0);
    for (std::size_t i = 0; i < a.digits.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.digits.size(); ++j) {
            // At most (10^9 - 1)^2 + 2 (10^9 - 1) = 10^18 - 1, so the sum fits 64 bits and the
            // carry stays below the base.
            std::uint64_t t = acc[i + j] + static_cast<std::uint64_t>(a.digits[i]) * b.digits[j] + carry;
            acc[i + j] = t % kBase;
            carry = t / kBase;
        }
        for (std::size_t k = i + b.digits.size(); carry; ++k) {
            std::uint64_t t = acc[k] + carry;
            acc[k] = t % kBase;
            carry = t / kBase;
        }
    }
    r.digits.assign(acc.begin(), acc.end());
    trim(r.digits);
    return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.is_zero()) return b;
    if (b.is_zero()) return a;
    // Both are brought to the smaller exponent: 1.5 + 0.25 is 150 + 25 with exponent -2. The limbs
    // grow with the gap between the exponents; 10^300 + 10^-300 takes 67 of them.
    const int e = std::min(a.exponent, b.exponent);
    std::vector<std::uint32_t> x = shifted(a.digits, a.exponent - e);
    std::vector<std::uint32_t> y = shifted(b.digits, b.exponent - e);
    Decimal r;
    r.exponent = e;
    if (a.negative == b.negative) {
        r.negative = a.negative;
        if (x.size() < y.size()) std::swap(x, y);
        std::uint64_t carry = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            std::uint64_t t = x[i] + carry + (i < y.size() ? y[i] : 0);
            x[i] = static_cast<std::uint32_t>(t % kBase);
            carry = t / kBase;
        }
        if (carry) x.push_back(static_cast<std::uint32_t>(carry));
        r.digits = std::move(x);
        return r;
    }
    int c = compare(x, y);
    if (c == 0) return Decimal{};
    // The smaller magnitude is taken from the larger, whose sign the result has, so no borrow is
    // left after the top limb.
    r.negative = c > 0 ? a.negative : b.negative;
    if (c < 0) std::swap(x, y);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::int64_t t = static_cast<std::int64_t>(x[i]) - borrow - (i < y.size() ? y[i] : 0);
        borrow = t < 0;
        x[i] = static_cast<std::uint32_t>(t < 0 ? t + kBase : t);
    }
    // Top limbs may cancel: 1000000000 - 999999999 leaves the limbs 1 and 0, and the 0 must go.
    trim(x);
    r.digits = std::move(x);
    return r;
}

std::string digit_text(const Decimal& v) {
    if (v.is_zero()) return "0";
    std::string s = std::to_string(v.digits.back());
    for (std::size_t i = v.digits.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(v.digits[i]);
        // Lower limbs need their leading zeros: limbs 5 and 12 (least significant first) read
        // 12000000005.
        s.append(9 - limb.size(), '0').append(limb);
    }
    return s;
}

double to_double(const Decimal& v) {
    std::string s;
    if (v.negative) s += '-';
    s += digit_text(v);
    s += 'e';
    s += std::to_string(v.exponent);
    // The text has no decimal point, such as -314e-2, so the locale does not matter, and the value
    // is rounded just once.
    return std::strtod(s.c_str(), nullptr);
}

std::string fixed_text(const Decimal& v, int decimals, std::string* other) {
    std::string tie;
    std::string text = without_zero_sign(exact_fixed(rational_of(v), decimals, &tie));
    if (tie.empty()) {
        tie = text;
    } else {
        // On a tie the neighbour away from zero is the text, the other one the other.
        tie = without_zero_sign(tie);
        // For 0.125 at two decimals the neighbours are 0.12 and 0.13: 0.13 becomes the text and
        // 0.12 the other, whichever of them exact_fixed returned.
        if (farther_from_zero(tie, text)) std::swap(text, tie);
    }
    if (other) *other = tie;
    return text;
}
