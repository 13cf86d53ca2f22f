// Exact decimal arithmetic in base 10^9: schoolbook products, sums aligned to the smaller
// exponent. Only the checks' rare exact paths use it.
#include "linalg/check/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

constexpr std::uint32_t kBase = 1000000000;

void trim(std::vector<std::uint32_t>& d) {
    while (!d.empty() && d.back() == 0) d.pop_back();
}

// d * 10^shift, shift >= 0.
std::vector<std::uint32_t> shifted(const std::vector<std::uint32_t>& d, int shift) {
    static const std::uint32_t kPowers[9] = {1,      10,      100,      1000,     10000,
                                             100000, 1000000, 10000000, 100000000};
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
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    for (std::size_t i = a.size(); i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// "%.Nf"-style text of the natural number s (decimal digits) times 10^-fraction.
std::string place_point(std::string s, int fraction, bool negative) {
    if (static_cast<int>(s.size()) <= fraction) s.insert(0, fraction + 1 - s.size(), '0');
    if (fraction > 0) s = s.substr(0, s.size() - fraction) + "." + s.substr(s.size() - fraction);
    if (negative && s.find_first_of("123456789") != std::string::npos) s = "-" + s;
    return s;
}

// s + 1 for a string of decimal digits.
std::string increment(std::string s) {
    int i = static_cast<int>(s.size()) - 1;
    while (i >= 0 && s[i] == '9') s[i--] = '0';
    if (i < 0)
        s = "1" + s;
    else
        ++s[i];
    return s;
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
        std::uint64_t m = static_cast<std::uint64_t>(std::ldexp(f, 53));
        e -= 53;
        for (; m; m /= kBase) v.digits.push_back(static_cast<std::uint32_t>(m % kBase));
        // Factors below the base: 2^29 and 5^12.
        Decimal factor;
        factor.digits = {e >= 0 ? 1u << 29 : 244140625u};
        const int step = e >= 0 ? 29 : 12;
        int left = e >= 0 ? e : -e;
        for (; left >= step; left -= step) v = v * factor;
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
    for (int hi = static_cast<int>(digits.size()); hi > 0; hi -= 9) {
        int lo = std::max(0, hi - 9);
        v.digits.push_back(static_cast<std::uint32_t>(std::stoul(digits.substr(lo, hi - lo))));
    }
    trim(v.digits);
    return v;
}

bool typed_as_shortest(const TypedDecimal& t) {
    if (t.kind == TypedDecimal::not_finite) return true;
    // Two decimals of at most 15 digits that read back as one normal double are one decimal.
    if (t.kind == TypedDecimal::decimal && t.digits.size() <= 15 &&
        (std::fabs(t.value) >= 0x1p-1022 || t.digits.empty()))
        return true;
    if (!std::isfinite(t.value)) return false;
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
    r.negative = c > 0 ? a.negative : b.negative;
    if (c < 0) std::swap(x, y);
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        std::int64_t t = static_cast<std::int64_t>(x[i]) - borrow - (i < y.size() ? y[i] : 0);
        borrow = t < 0;
        x[i] = static_cast<std::uint32_t>(t < 0 ? t + kBase : t);
    }
    trim(x);
    r.digits = std::move(x);
    return r;
}

std::string digit_text(const Decimal& v) {
    if (v.is_zero()) return "0";
    std::string s = std::to_string(v.digits.back());
    for (std::size_t i = v.digits.size() - 1; i-- > 0;) {
        std::string limb = std::to_string(v.digits[i]);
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
    return std::strtod(s.c_str(), nullptr);
}

std::string fixed_text(const Decimal& v, int decimals, std::string* other) {
    std::string s = digit_text(v);
    const int fraction = -v.exponent;
    if (fraction <= decimals) {
        s.append(decimals - fraction, '0');
        std::string text = place_point(s, decimals, v.negative);
        if (other) *other = text;
        return text;
    }
    const int cut = fraction - decimals;
    if (static_cast<int>(s.size()) <= cut) s.insert(0, cut + 1 - s.size(), '0');
    std::string kept = s.substr(0, s.size() - cut), dropped = s.substr(s.size() - cut);
    const bool rest_zero = dropped.find_first_not_of('0', 1) == std::string::npos;
    const bool up = dropped[0] > '5' || (dropped[0] == '5' && !rest_zero);
    const bool tie = dropped[0] == '5' && rest_zero;
    std::string down_text = place_point(kept, decimals, v.negative);
    std::string up_text = place_point(increment(kept), decimals, v.negative);
    if (other) *other = tie ? down_text : up || tie ? up_text : down_text;
    return up || tie ? up_text : down_text;
}
