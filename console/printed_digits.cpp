// The printed-digits rule of console/printed_digits.h.
#include "console/printed_digits.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "console/console.h"

namespace {

constexpr int kMostDecimals = 17;
// 10^-d as the literals read them, and 10^d exactly.
constexpr double kUnit[kMostDecimals + 1] = {1,    1e-1,  1e-2,  1e-3,  1e-4,  1e-5,
                                             1e-6, 1e-7,  1e-8,  1e-9,  1e-10, 1e-11,
                                             1e-12, 1e-13, 1e-14, 1e-15, 1e-16, 1e-17};
constexpr std::uint64_t kPow10[kMostDecimals + 1] = {
    1ull,          10ull,          100ull,          1000ull,          10000ull,
    100000ull,     1000000ull,     10000000ull,     100000000ull,     1000000000ull,
    10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull};

// 10^d c - n, for |c| 10^d within 2^53: c = m 2^e with m an integer below 2^53, so 10^d c is
// the integer m 10^d (below 2^110) shifted by e. Its whole part less n is exact; its fraction
// is rounded once, and the sum once.
double scaled_offset(double c, int d, double n) {
    int e;
    const double f = std::frexp(std::fabs(c), &e);
    const auto m = static_cast<std::uint64_t>(std::ldexp(f, 53));
    e -= 53;
    const unsigned __int128 p = static_cast<unsigned __int128>(m) * kPow10[d];
    double whole = 0, fraction = 0;
    if (e >= 0) {
        whole = std::ldexp(static_cast<double>(p), e);
    } else if (e > -128) {
        const unsigned __int128 q = p >> -e;
        whole = static_cast<double>(q);
        fraction = std::ldexp(static_cast<double>(p - (q << -e)), e);
    } else {
        fraction = std::ldexp(static_cast<double>(p), e);
    }
    return c < 0 ? (-whole - n) - fraction : (whole - n) + fraction;
}

}  // namespace

double decimal_unit(int decimals) { return kUnit[decimals]; }

std::string printed_text(double x, int decimals) {
    std::string s;
    append_fixed(s, x, decimals);
    if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);
    return s;
}

bool print_alike(double x, double y, int decimals) {
    return printed_text(x, decimals) == printed_text(y, decimals);
}

bool prints_as_zero(double x, int decimals) { return print_alike(x, 0.0, decimals); }

bool prints_right(double shown, double centre, double err, int decimals, double centre_low) {
    if (!std::isfinite(shown) || !std::isfinite(centre) || !(err >= 0) || !(err < HUGE_VAL))
        return false;
    const double a = std::fabs(centre);
    if (a * 0x1p-52 > kUnit[decimals]) {
        const double low = a - err;
        if (!(low > 0)) return false;
        // Half a unit of the ninth significant digit of the smallest |value| in reach.
        double e = std::floor(std::log10(low));
        if (std::pow(10.0, e) > low) e -= 1;  // log10 rounded up to a power of ten
        const double half_ninth = 0.5 * std::pow(10.0, e - 8) * (1 - 0x1p-50);
        return std::fabs((shown - centre) - centre_low) + err + 0.5 * kUnit[decimals] <= half_ninth;
    }
    // The text is N 10^-d; N, its digits without the point, is an integer read exactly.
    char text[kFixedRoom];
    *put_fixed(text, shown, decimals) = '\0';
    char digits[kFixedRoom];
    char* out = digits;
    for (const char* c = text; *c; ++c)
        if (*c != '.') *out++ = *c;
    *out = '\0';
    const double scale = static_cast<double>(kPow10[decimals]);
    const double off = scaled_offset(centre, decimals, std::strtod(digits, nullptr)) +
                       scale * centre_low;
    return std::fabs(off) + scale * err * (1 + 0x1p-50) <= 0.5;
}
