// Correct rounding of num / den: q = floor(|num| 10^d / den) and the remainder r decide it,
// 2r < den down, 2r > den up, 2r = den an exact tie.
#include "linalg/check/exact_text.h"

#include <cmath>
#include <cstdio>

namespace {

BigInt pow10(long e) { return boost::multiprecision::pow(BigInt(10), static_cast<unsigned>(e)); }

// v must not be 0, which has no highest bit. Long integers are cut to their top 53 bits so that
// the conversion cannot overflow a double, and the shift is added back: 2^2000 becomes 2^52,
// giving 52 + 1948.
double log2_abs(const BigInt& v) {
    const BigInt a = boost::multiprecision::abs(v);
    const unsigned bits = boost::multiprecision::msb(a);
    if (bits < 60) return std::log2(a.convert_to<double>());
    return std::log2(BigInt(a >> (bits - 52)).convert_to<double>()) + (bits - 52.0);
}

// round(|x| 10^shift) with its tie flag.
BigInt scaled(const ExactRational& x, long shift, int* cmp) {
    BigInt top = boost::multiprecision::abs(x.num), bottom = x.den;
    if (shift >= 0)
        top *= pow10(shift);
    else
        bottom *= pow10(-shift);
    // q is only the floor; callers round it up by the sign of 2r against the divisor. For 1/8 and
    // shift 2, 100 / 8 gives q = 12 and r = 4, and 8 against 8 is a tie.
    BigInt q, r;
    boost::multiprecision::divide_qr(top, bottom, q, r);
    r <<= 1;
    *cmp = r.compare(bottom);
    return q;
}

// The digits of v with a point before the last `decimals` of them.
std::string fixed_digits(const BigInt& v, int decimals, bool negative) {
    const std::string d = v.str();
    const std::size_t count = d.size(), places = static_cast<std::size_t>(decimals);
    std::string s;
    s.reserve(count + places + 3);
    if (negative) s.push_back('-');
    // Too few digits are padded after the point: v = 5 with 3 decimals gives 0.005. With 0
    // decimals this branch is not taken, as v has at least one digit.
    if (count <= places) {
        s.push_back('0');
        s.push_back('.');
        s.append(places - count, '0');
        s.append(d);
        return s;
    }
    s.append(d, 0, count - places);
    if (places > 0) {
        s.push_back('.');
        s.append(d, count - places, places);
    }
    return s;
}

}  // namespace

std::string exact_fixed(const ExactRational& x, int decimals, std::string* other) {
    int cmp = 0;
    const BigInt q = scaled(x, decimals, &cmp);
    const bool negative = x.num < 0;
    if (other) other->clear();
    if (cmp < 0) return fixed_digits(q, decimals, negative);
    if (cmp > 0) return fixed_digits(q + 1, decimals, negative);
    // An exact tie: 0.125 at 2 decimals has q = 12, so 0.12 is returned and 0.13 goes to other.
    const bool even = (q & 1) == 0;
    if (other) *other = fixed_digits(even ? q + 1 : q, decimals, negative);
    return fixed_digits(even ? q : q + 1, decimals, negative);
}

long exact_exponent10(const ExactRational& x) {
    long e = static_cast<long>(std::floor((log2_abs(x.num) - log2_abs(x.den)) * std::log10(2.0)));
    // The estimate is off by at most one: 10^e <= |x| < 10^(e+1) decides.
    for (;;) {
        // The power of ten multiplies the side that keeps both numbers integers, so the tests are
        // exact whatever the logarithm lost. An estimate of 2 for 1000 finds 1000 >= 100 * 10 and
        // moves to 3.
        BigInt top = boost::multiprecision::abs(x.num), bottom = x.den;
        if (e >= 0)
            bottom *= pow10(e);
        else
            top *= pow10(-e);
        if (top < bottom) {
            --e;
            continue;
        }
        if (top >= bottom * 10) {
            ++e;
            continue;
        }
        return e;
    }
}

std::string exact_scientific(const ExactRational& x, int digits) {
    long e = exact_exponent10(x);
    int cmp = 0;
    // q gets digits + 1 digits: 1234.5 with digits = 2 has e = 3, is scaled by 10^-1 to 123 and
    // prints as 1.23e+03.
    BigInt q = scaled(x, digits - e, &cmp);
    if (cmp > 0 || (cmp == 0 && (q & 1) != 0)) q += 1;
    if (q >= pow10(digits + 1)) {  // 9.9999996 rounds up to 10.000000
        // q is exactly 10^(digits + 1) here, so the division drops one zero and loses nothing.
        q /= 10;
        ++e;
    }
    const std::string d = q.str();
    std::string s;
    if (x.num < 0) s.push_back('-');
    s.push_back(d[0]);
    if (digits > 0) {
        s.push_back('.');
        s.append(d, 1, std::string::npos);
    }
    char exp_text[32];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02ld", e < 0 ? '-' : '+', e < 0 ? -e : e);
    s.append(exp_text);
    return s;
}

bool exact_above(const ExactRational& x, double limit) {
    const ExactRational l = exact_of(limit);
    // Cross-multiplying keeps the order because both denominators are positive.
    return boost::multiprecision::abs(x.num) * l.den > l.num * x.den;
}

bool within_nine_digits(double y, const ExactRational& x) {
    if (!std::isfinite(y)) return false;
    const ExactRational s = exact_of(y);
    // |y - x| <= 10^(E-8) / 4: 4 |y - x| 10^(8-E) <= 1, over the common denominator.
    const long shift = 8 - exact_exponent10(x);
    BigInt diff = boost::multiprecision::abs(s.num * x.den - x.num * s.den) * 4;
    BigInt bottom = s.den * x.den;
    if (shift >= 0)
        diff *= pow10(shift);
    else
        bottom *= pow10(-shift);
    return diff <= bottom;
}

bool zero_text(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c != '0' && c != '.' && c != '-') return false;
    return true;
}
