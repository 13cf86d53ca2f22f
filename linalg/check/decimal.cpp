// Exact decimal arithmetic in base 10^9: schoolbook products, sums aligned to the smaller
// exponent. Only the checks' rare exact paths use it.
#include "linalg/check/decimal.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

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
    Decimal v;
    std::string digits;
    int fraction = 0, exponent = 0;
    bool after_point = false;
    for (char* c = text; c < end; ++c) {
        if (*c == '-') {
            v.negative = true;
        } else if (*c == '.') {
            after_point = true;
        } else if (*c == 'e') {
            const char* e = c + 1;
            if (e < end && *e == '+') ++e;
            std::from_chars(e, end, exponent);
            break;
        } else {
            digits += *c;
            if (after_point) ++fraction;
        }
    }
    v.exponent = exponent - fraction;
    for (int hi = static_cast<int>(digits.size()); hi > 0; hi -= 9) {
        int lo = std::max(0, hi - 9);
        v.digits.push_back(static_cast<std::uint32_t>(std::stoul(digits.substr(lo, hi - lo))));
    }
    trim(v.digits);
    return v;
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
