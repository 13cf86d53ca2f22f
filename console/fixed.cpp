// printf("%.<decimals>f"), exactly and the same on every system.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/format.h"

namespace {

constexpr std::uint64_t kPow10[20] = {1ull,
                                      10ull,
                                      100ull,
                                      1000ull,
                                      10000ull,
                                      100000ull,
                                      1000000ull,
                                      10000000ull,
                                      100000000ull,
                                      1000000000ull,
                                      10000000000ull,
                                      100000000000ull,
                                      1000000000000ull,
                                      10000000000000ull,
                                      100000000000000ull,
                                      1000000000000000ull,
                                      10000000000000000ull,
                                      100000000000000000ull,
                                      1000000000000000000ull,
                                      10000000000000000000ull};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// printf("%.<D>f") for the usual case, exactly: value = m * 2^e, so value * 10^D is the
// integer m * 10^D shifted by e, rounded half to even at the last digit as printf rounds the
// exact binary value. nullptr, with nothing written, when the digits would not fit in 64
// bits or value is not finite: std::to_chars takes those.
template <int D>
char* put_fixed_exact(char* p, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const bool negative = bits >> 63;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0x7FF) return nullptr;
    const std::uint64_t m = biased ? fraction | (std::uint64_t{1} << 52) : fraction;
    const int e = biased ? biased - 1075 : -1074;
    if (e > 0) return nullptr;  // 2^53 and beyond
    // m < 2^53 and 10^D <= 10^17, so the product fits in 128 bits.
    const unsigned __int128 scaled = static_cast<unsigned __int128>(m) * kPow10[D];
    std::uint64_t q = 0;
    const int shift = -e;
    if (shift == 0) {
        if (scaled >> 64) return nullptr;
        q = static_cast<std::uint64_t>(scaled);
    } else if (shift < 120) {
        unsigned __int128 whole = scaled >> shift;
        const unsigned __int128 rest = scaled - (whole << shift);
        const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
        if (rest > half || (rest == half && (whole & 1))) ++whole;
        if (whole >> 64) return nullptr;
        q = static_cast<std::uint64_t>(whole);
    }  // else scaled < 2^117 is below half a unit of the last digit: q = 0

    // The text is built from the right in buf, then copied out 32 bytes at once: p has the
    // room, and what lies beyond the text is overwritten by whatever follows it.
    char buf[64];
    char* const end = buf + 32;
    char* t = end;
    if constexpr (D > 0) {
        for (int i = 0; i < D / 2; ++i) {
            t -= 2;
            std::memcpy(t, kDigitPairs + 2 * (q % 100), 2);
            q /= 100;
        }
        if constexpr (D % 2) {
            *--t = static_cast<char>('0' + q % 10);
            q /= 10;
        }
        *--t = '.';
    }
    while (q >= 100) {
        t -= 2;
        std::memcpy(t, kDigitPairs + 2 * (q % 100), 2);
        q /= 100;
    }
    if (q >= 10) {
        t -= 2;
        std::memcpy(t, kDigitPairs + 2 * q, 2);
    } else {
        *--t = static_cast<char>('0' + q);
    }
    if (negative) *--t = '-';
    std::memcpy(p, t, 32);
    return p + (end - t);
}

char* put_fixed_fast(char* p, double value, int decimals) {
    switch (decimals) {
        case 2: return put_fixed_exact<2>(p, value);
        case 3: return put_fixed_exact<3>(p, value);
        case 4: return put_fixed_exact<4>(p, value);
        case 6: return put_fixed_exact<6>(p, value);
        case 10: return put_fixed_exact<10>(p, value);
        default: return nullptr;
    }
}

}  // namespace

char* put_fixed(char* p, double value, int decimals) {
    if (!std::isfinite(value)) {
        std::string text;
        append_non_finite(text, value, false, 0, 0, false);
        std::memcpy(p, text.data(), text.size());
        return p + text.size();
    }
    if (char* end = put_fixed_fast(p, value, decimals)) return end;
    auto r = std::to_chars(p, p + kFixedRoom, value, std::chars_format::fixed, decimals);
    return r.ptr;  // kFixedRoom holds the 309 integer digits of the largest double
}

void append_fixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        append_non_finite(out, value, false, 0, 0, false);
        return;
    }
    if (decimals >= 0 && decimals <= kFixedMaxDecimals) {
        char buf[kFixedRoom];
        out.append(buf, static_cast<std::size_t>(put_fixed(buf, value, decimals) - buf));
        return;
    }
    char fmt[16];
    std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
    int n = std::snprintf(nullptr, 0, fmt, value);
    if (n <= 0) return;
    std::string tmp(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(tmp.data(), tmp.size(), fmt, value);
    out.append(tmp.data(), static_cast<std::size_t>(n));
}

