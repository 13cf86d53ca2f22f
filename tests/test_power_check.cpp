// The power screen's check: entries of A^k settled from the exact power of A's integers by
// residues, and plain sessions that print every step line right and unwarned.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "console/printed_digits.h"
#include "linalg/check/power_modular.h"
#include "linalg/check/short_decimal.h"
#include "linalg/matrix_menu.h"
#include "tests/dialogue.h"

namespace {

using Big = __int128;
using BigMatrix = std::vector<std::vector<Big>>;

BigMatrix times(const BigMatrix& x, const BigMatrix& y) {
    const std::size_t n = x.size();
    BigMatrix r(n, std::vector<Big>(n, 0));
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t m = 0; m < n; ++m)
            for (std::size_t j = 0; j < n; ++j) r[i][j] += x[i][m] * y[m][j];
    return r;
}

// Every entry of m^k, by residues, against the power formed in 128-bit integers.
void expect_power(const BigMatrix& m, int k) {
    const int n = static_cast<int>(m.size());
    Matrix d(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) d[i][j] = static_cast<double>(m[i][j]);
    BigMatrix exact = m;
    for (int s = 1; s < k; ++s) exact = times(m, exact);
    std::vector<Doubtful> all;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) all.push_back({i, j, 0});
    std::vector<Big> values;
    ASSERT_TRUE(exact_power_entries(d, n, k, all, 1e12, values));
    for (std::size_t e = 0; e < all.size(); ++e)
        EXPECT_TRUE(values[e] == exact[all[e].i][all[e].j]) << all[e].i << "," << all[e].j;
}

TEST(PowerModular, KnownAnswers) {
    // One prime's worth, then several (entries near 2^90), signs mixed.
    expect_power({{1, 2}, {3, 4}}, 5);
    expect_power({{0, -1}, {1, 0}}, 7);
    std::mt19937_64 rng(5);
    std::uniform_int_distribution<long long> big(-1000000, 1000000);
    BigMatrix m(6, std::vector<Big>(6));
    for (auto& row : m)
        for (Big& v : row) v = big(rng);
    expect_power(m, 2);
    expect_power(m, 4);
    // A few entries only, of a larger order (rows carried apart).
    BigMatrix w(40, std::vector<Big>(40));
    for (auto& row : w)
        for (Big& v : row) v = big(rng) / 100;
    expect_power(w, 3);
}

TEST(PowerModular, RefusesWhatMayNotFit) {
    Matrix d(2, 2);
    d[0][0] = d[1][1] = 1e15;
    std::vector<Big> values;
    // (2 10^15)^7 is beyond 100 bits; and no work allowed at all.
    EXPECT_FALSE(exact_power_entries(d, 2, 7, {{0, 0, 0}}, 1e12, values));
    EXPECT_FALSE(exact_power_entries(d, 2, 2, {{0, 0, 0}}, 1, values));
}

// A = n I + U(-1, 1) in four decimals: the step lines' entries of eight decimals include exact
// ties at the sixth (either neighbour right), those of A^3 sums of 200 terms near 5e5. Every
// printed entry of every step and of the result is the exact power's, none left in doubt.
class PlainPower : public ::testing::TestWithParam<int> {};

TEST_P(PlainPower, EveryEntryRightAndUnwarned) {
    const int n = 200, p = GetParam();
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> u(-9999, 9999);
    BigMatrix a(n, std::vector<Big>(n));
    std::string input = std::to_string(n) + "\n";
    char text[64];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int v = u(rng) + (i == j ? n * 10000 : 0);
            a[i][j] = v;
            std::snprintf(text, sizeof text, "%s%d.%04d ", v < 0 ? "-" : "", std::abs(v) / 10000,
                          std::abs(v) % 10000);
            input += text;
        }
        input += "\n";
    }
    input += std::to_string(p) + "\n";
    const std::string out = dialogue(input, power_screen);
    // No entry left in doubt; an entry the stated sums got wrong is printed right, with the
    // line that says so (no false warning: that line follows only a wrong stated entry).
    EXPECT_EQ(out.find("可能不准确"), std::string::npos);
    // Whether `t` is v / 10^scale to `decimals` decimals (either neighbour on an exact tie).
    auto right = [](Big v, int scale, const std::string& t, int decimals) {
        Big shown = 0;
        bool negative = t[0] == '-';
        for (char c : t)
            if (c >= '0' && c <= '9') shown = shown * 10 + (c - '0');
        if (negative) shown = -shown;
        Big step = 1;
        for (int s = 0; s < scale - decimals; ++s) step *= 10;
        Big apart = v - shown * step;
        if (apart < 0) apart = -apart;
        return 2 * apart <= step;
    };
    // Entries of the printed block from `at` on that are not `exact` (at `places`) rounded.
    auto wrong_in_block = [&](const BigMatrix& exact, int places, std::size_t& at, int decimals) {
        int wrong = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                const std::size_t end = out.find(' ', at);
                wrong += !right(exact[i][j], places, out.substr(at, end - at), decimals);
                at = out.find_first_not_of(" \n", end);
            }
        return wrong;
    };
    BigMatrix power = a;
    std::size_t at = 0;
    for (int k = 2; k <= p; ++k) {
        power = times(a, power);
        at = out.find("第" + std::to_string(k - 1) + "次相乘后：\nAxB矩阵结果是di=：\n", at);
        ASSERT_NE(at, std::string::npos) << k;
        at = out.find("\n", out.find("\n", at) + 1) + 1;
        EXPECT_EQ(wrong_in_block(power, 4 * k, at, 6), 0) << "A^" << k;
    }
    at = out.find("最终结果是：\n");
    ASSERT_NE(at, std::string::npos);
    at += std::string("最终结果是：\n").size();
    EXPECT_EQ(wrong_in_block(power, 4 * p, at, 3), 0) << "the result";
}

INSTANTIATE_TEST_SUITE_P(Powers, PlainPower, ::testing::Values(2, 3));

}  // namespace

// An exact value's verdict in integers agrees with the printed text: the right digits, either
// neighbour on a tie, a zero's sign aside; out of its reach it decides nothing.
TEST(PrintsExactValue, AgreesWithThePrintedText) {
    struct Case {
        __int128 v;
        int places;
        double x;
        bool right;
    } cases[] = {
        {12345675, 7, 1.2345675, true},       // the tie: either neighbour
        {12345675, 7, 1.234568, true},
        {12345675, 7, 1.234567, true},
        {12345676, 7, 1.234567, false},
        {-12345676, 7, -1.234568, true},
        {-12345676, 7, 1.234568, false},      // the sign
        {-4, 7, 0.0, true},                   // -0.0000004 prints as zero either way
        {-4, 7, -0.0, true},
        {6, 7, 0.0, false},
        {125000000123456789LL, 9, 125000000.123457, true},
        {12345, 2, 123.45, true},             // fewer places than decimals: on the grid
        {12345, 2, 123.450001, false},
        {1, 5, 1e300, false},                 // beyond a double's precision: not decided here
    };
    for (const Case& c : cases)
        EXPECT_EQ(prints_exact_value(c.v, c.places, c.x, 6), c.right) << c.x << " " << c.places;
    // Random exact values near the stated doubles, against the text of both.
    std::mt19937_64 gen(3);
    for (int i = 0; i < 20000; ++i) {
        const int places = 6 + static_cast<int>(gen() % 10);
        __int128 scale = 1;
        for (int k = 0; k < places; ++k) scale *= 10;
        const double x = (static_cast<double>(gen() % 2000000000) - 1e9) / 997.0;
        // v: x's value at `places` decimals, moved by a few units of the last.
        __int128 v = static_cast<__int128>(std::nearbyint(x * 1e6)) * (scale / 1000000) +
                     static_cast<__int128>(gen() % 2001) * (scale / 1000000) / 1000 - scale / 2000000;
        if (i % 7 == 0) v = static_cast<__int128>(std::nearbyint(x * 1e6)) * (scale / 1000000) + scale / 2000000;
        const bool negative = v < 0;
        unsigned __int128 mag = negative ? -static_cast<unsigned __int128>(v) : v;
        std::string digits;
        do {
            digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(mag % 10)));
            mag /= 10;
        } while (mag);
        if (static_cast<int>(digits.size()) < places + 1)
            digits = std::string(places + 1 - digits.size(), '0') + digits;
        const std::size_t cut = digits.size() - static_cast<std::size_t>(places);
        digits = digits.substr(0, cut) + "." + digits.substr(cut);
        // The correctly rounded text of v at six decimals, from the exact decimal string.
        const std::string exact = (negative ? "-" : "") + digits;
        const std::size_t point = exact.find('.');
        const std::string kept = exact.substr(0, point + 7), rest = exact.substr(point + 7);
        const bool tie = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        const bool up = rest[0] > '5' || (rest[0] == '5' && !tie);
        const std::string shown = printed_text(x, 6);
        const double lo = std::strtod(kept.c_str(), nullptr);
        const double step = negative ? -1e-6 : 1e-6;
        const bool right = tie ? shown == printed_text(lo, 6) || shown == printed_text(lo + step, 6)
                               : shown == printed_text(up ? lo + step : lo, 6);
        ASSERT_EQ(prints_exact_value(v, places, x, 6), right) << exact << " shown " << shown;
    }
}
