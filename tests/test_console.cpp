// The input conventions every screen shares: line buffer, number reads, flush and keys.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "tests/dialogue.h"

namespace {

// Makes count read_double calls in one run_with_input session, so text left on a line by one read
// is what the next read sees. The vector is shorter than count if the input ends early. out, when
// given, receives what was printed meanwhile.
std::vector<double> doubles(const std::string& input, int count, std::string* out = nullptr) {
    std::vector<double> v;
    std::string o = run_with_input(input, [&] {
        for (int i = 0; i < count; ++i) v.push_back(read_double());
    });
    if (out) *out = o;
    return v;
}

}  // namespace

// Spaces and line ends must be interchangeable: the first check compares two layouts of the same
// nine numbers, the second adds leading blank lines, a tab and a CR LF pair.
TEST(NumberReads, AnyWhiteSpaceSeparatesNumbers) {
    EXPECT_EQ(doubles("1 2 3 4 5 6 7 8 9\n", 9), doubles("1 2 3\n4 5 6\n7 8 9\n", 9));
    EXPECT_EQ(doubles("\n\n  1\t2\r\n3", 3), (std::vector<double>{1, 2, 3}));
}

TEST(NumberReads, RealsAsStrtodSpellsThem) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"2.5", 2.5}, {"-0.125", -0.125}, {"+3", 3},     {"1e3", 1000}, {".5", 0.5},
        {"7.", 7},    {"1E-2", 0.01},     {"0x10", 16},  {"1e-400", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(doubles(std::string(c.text) + "\n", 1)[0], c.value) << c.text;
}

// No result can be right for a number that is not finite: it is refused, the rest of its
// line dropped, and read again.
TEST(NumberReads, NonFiniteRealsAreRefusedAndReadAgain) {
    for (const char* text : {"inf", "-inf", "Infinity", "nan", "-nan", "1e400", "-1e999", "0x1p2000"}) {
        std::string out;
        EXPECT_EQ(doubles(std::string(text) + " 5\n4\n", 1, &out), std::vector<double>{4}) << text;
        EXPECT_EQ(out, kNotFinite) << text;
    }
}

// A count is a whole number: one that goes on into other text is refused whole, and nothing
// of it is left for the next read.
TEST(NumberReads, AnIntMustFillItsToken) {
    const std::string whole = std::string(kNotANumber) + "（" + kHintWhole + "）";
    struct Case {
        const char* input;
        std::string out;
    } cases[] = {
        {"2.5\n4 7\n", whole},   {"3abc 9\n4 7\n", whole}, {"1e3x\n4 7\n", whole},
        {"1e3\n4 7\n", whole},   {"2.0\n4 7\n", whole},    {"12abc 5\n4 7\n", whole},
        {"4,7\n", ""},           {"4，7\n", ""},           {"+4 7\n", ""},
    };
    for (const Case& c : cases) {
        int a = 0, b = 0;
        std::string out = run_with_input(c.input, [&] {
            a = read_int();
            b = read_int();
        });
        EXPECT_EQ(a, 4) << c.input;
        EXPECT_EQ(b, 7) << c.input;
        EXPECT_EQ(out, c.out) << c.input;
    }
}

TEST(NumberReads, BadTextIsReportedOnceAndTheValueReadAgain) {
    struct Case {
        const char* input;
        std::string message;
    } cases[] = {
        {"x\n4\n", kNotANumber},         {"中\n4\n", std::string(kNotANumber) + "（" + kHintWide + "）"},
        {"-\n4\n", kNotANumber},         {"+-3\n4\n", kNotANumber},
        {"99999999999\n4\n", kOutOfRange}, {"-99999999999\n4\n", kOutOfRange},
    };
    for (const Case& c : cases) {
        int v = 0;
        std::string out = run_with_input(c.input, [&] { v = read_int(); });
        EXPECT_EQ(v, 4) << c.input;
        EXPECT_EQ(out, c.message) << c.input;
    }
}

// Both ends of the int range are valid values, so a range check must include them.
TEST(NumberReads, IntsTakeSignsAndTheirLimits) {
    int lo = 0, hi = 0, plus = 0;
    run_with_input("-2147483648 2147483647 +8\n", [&] {
        lo = read_int();
        hi = read_int();
        plus = read_int();
    });
    EXPECT_EQ(lo, std::numeric_limits<int>::min());
    EXPECT_EQ(hi, std::numeric_limits<int>::max());
    EXPECT_EQ(plus, 8);
}

// The two reads leave " 3" and the line end pending. flush_input drops them, so the third read
// gets 4; without the flush it would get 3.
TEST(NumberReads, SurplusNumbersWaitForTheNextReadUnlessFlushed) {
    int a = 0, b = 0, c = 0;
    run_with_input("1 2 3\n4\n", [&] {
        a = read_int();
        b = read_int();
        flush_input();
        c = read_int();
    });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 4);
}

// read_int leaves the line end behind it unread. A screen that wants a fresh key after a number
// has to take that '\n' first, as the first read_key here does.
TEST(ReadKey, ReturnsTheLineEndAfterANumber) {
    int n = 0, key = 0, next = 0;
    run_with_input("5\nq\n", [&] {
        n = read_int();
        key = read_key();
        next = read_key();
    });
    EXPECT_EQ(n, 5);
    EXPECT_EQ(key, '\n');
    EXPECT_EQ(next, 'q');
}

// The loop has no exit of its own: the end of the input leaves it from inside read_key, and
// run_with_input then returns. Before that, read_key supplies one '\n' for the missing Enter.
TEST(ReadKey, ALastLineWithoutEnterReadsAsIfEnterWasPressed) {
    std::string keys;
    run_with_input("ab", [&] {
        for (;;) keys.push_back(static_cast<char>(read_key()));
    });
    EXPECT_EQ(keys, "ab\n");
}

// The refusal drops the rest of the line as well: the 9 after -3 is not taken as the new answer,
// and 6 is.
TEST(Sizes, NegativeIsRefusedAndAskedAgain) {
    int n = -1;
    std::string out = run_with_input("-3 9\n6\n", [&] { n = read_size(); });
    EXPECT_EQ(n, 6);
    EXPECT_EQ(out, kNegativeSize);
}

// The budget is in bytes and the question is in doubles: 8000 bytes hold exactly 1000 of them, and
// 1001 is one too many. The budget outlasts the call, so the test puts the default back for the
// tests that follow.
TEST(Sizes, MemoryBudget) {
    set_memory_budget(8.0 * 1000);
    EXPECT_TRUE(fits_in_memory(1000));
    EXPECT_FALSE(fits_in_memory(1001));
    set_memory_budget(-1);  // back to the default
    EXPECT_TRUE(fits_in_memory(1e6));
    EXPECT_FALSE(fits_in_memory(1e20));
}

// Every fixed format the screens print, as printf spells it, on the special values and on a
// large random table: random bit patterns (every exponent, subnormals, NaN payloads), values
// of every magnitude, and halfway cases that are exact in binary.
TEST(Output, FixedMatchesPrintf) {
    // The two fields must agree, since one drives snprintf and the other append_fixed; "%lf"
    // without a precision means six decimals.
    struct Format {
        const char* printf_format;
        int decimals;
    } formats[] = {{"%.2f", 2}, {"%.3f", 3}, {"%.4f", 4}, {"%lf", 6}, {"%.10f", 10}};
    // Signed zeros, subnormals, the extremes of the range and values near a rounding step. 0.125
    // and 0.375 are exact ties at two decimals, while 2.675 and 0.005 have no exact binary form
    // and so are not ties.
    std::vector<double> values = {
        0.0, -0.0, 0.125, 2.675, -1.5, 1e300, 123456.789, NAN, -NAN, INFINITY, -INFINITY,
        5e-324, -5e-324, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::min(), -0.001, -0.0049999, 0.005, 0.015, 0.375, 2.5, -2.5,
        0.5, 1.5, 999.9995, 9.9999999999995, 1e15 + 0.5, 4503599627370497.0, 1e22, 1e23};
    double payload_nan;
    std::uint64_t bits = 0xFFF8000000000123ull;  // a negative NaN with a payload
    std::memcpy(&payload_nan, &bits, sizeof bits);
    values.push_back(payload_nan);
    // The fixed seed makes the random bit patterns the same on each run, so a failure can be
    // reproduced.
    std::mt19937_64 gen(2024);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t b = gen();
        double v;
        std::memcpy(&v, &b, sizeof v);
        values.push_back(v);
    }
    std::uniform_real_distribution<double> exponent(-12, 16), mantissa(-10, 10);
    for (int i = 0; i < 20000; ++i) values.push_back(mantissa(gen) * std::pow(10.0, exponent(gen)));
    // Halfway between two printed values, exactly: k / 2^j with few fraction digits.
    for (int i = 0; i < 5000; ++i) {
        // j runs from 1 to 12 and k from -1000000 to 1000000, and ldexp divides by 2^j without
        // rounding. With k = 1 and j = 3 the value is 0.125, exactly between 0.12 and 0.13.
        int j = static_cast<int>(gen() % 12) + 1;
        double k = static_cast<double>(static_cast<std::int64_t>(gen() % 2000001) - 1000000);
        values.push_back(std::ldexp(k, -j));
    }
    int failures = 0;
    for (double v : values) {
        if (std::isnan(v)) continue;  // the C libraries disagree on its sign: below
        for (const Format& f : formats) {
            // The largest double has 309 digits before the point; with a sign, the point and ten
            // decimals that is 321 characters, well within the buffer.
            char buf[512];
            std::snprintf(buf, sizeof buf, f.printf_format, v);
            std::string s;
            append_fixed(s, v, f.decimals);
            // Mismatches are counted in full but the first ten alone are described, so a broken
            // formatter does not flood the log.
            if (s != buf && ++failures <= 10) {
                ADD_FAILURE() << std::hexfloat << v << " with " << f.printf_format << ": " << s
                              << " vs " << buf;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// NaN and the infinities as glibc spells them, on every system (Windows' C runtime prints a
// negative NaN as "nan"): in the fixed formats and in print's conversions alike.
TEST(Output, NonFiniteNumbersAreSpelledTheSameEverywhere) {
    double negative_nan = -std::numeric_limits<double>::quiet_NaN();
    // volatile keeps the compiler from folding the division, so the NaN is made at run time. Its
    // sign depends on the processor, which is why the expected text below asks signbit.
    volatile double zero = 0.0;
    struct Case {
        double value;
        const char* text;
    } cases[] = {{std::numeric_limits<double>::quiet_NaN(), "nan"}, {negative_nan, "-nan"},
                 {zero / zero, std::signbit(zero / zero) ? "-nan" : "nan"},
                 {INFINITY, "inf"}, {-INFINITY, "-inf"}};
    for (const Case& c : cases) {
        // The number of decimals must leave no trace in the text of a value that is not finite.
        for (int decimals : {0, 2, 3, 4, 6, 10, 25}) {
            std::string s;
            append_fixed(s, c.value, decimals);
            EXPECT_EQ(s, c.text) << decimals;
        }
        std::string text = c.text;
        std::string out = run_with_input("", [&] { print("%.4f|%0.4f|%lf|%8.2f|%-6f|%+f|%e|%G", c.value,
                                                         c.value, c.value, c.value, c.value, c.value,
                                                         c.value, c.value); });
        std::string upper = text;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Width still applies to these words: "-inf" gets four spaces in front for "%8.2f" and two
        // behind for "%-6f". The texts have at most four characters, so neither subtraction goes
        // below zero.
        std::string padded = std::string(8 - text.size(), ' ') + text;
        std::string left = text + std::string(6 - text.size(), ' ');
        std::string plus = text[0] == '-' ? text : "+" + text;
        EXPECT_EQ(out, text + "|" + text + "|" + text + "|" + padded + "|" + left + "|" + plus + "|" +
                           text + "|" + upper);
    }
}

// print's other conversions are the C library's.
TEST(Output, PrintFormatsEachConversion) {
    // -1.0625 is an exact tie at three decimals and goes to the even digit, -1.062, while 2.675 is
    // stored slightly low and gives 2.67. "%*d" takes two arguments, the width 4 and then the
    // value 9.
    std::string out = run_with_input("", [] {
        print("%d|%5d|%-3d|%s|%c|%%|%.2f|%8.3f|%08.2f|%e|%lld|%*d", -12, 7, 4, "文字", 'x', 2.675,
              -1.0625, 3.14159, 12345.678, 1234567890123LL, 4, 9);
    });
    EXPECT_EQ(out, "-12|    7|4  |文字|x|%|2.67|  -1.062|00003.14|1.234568e+04|1234567890123|   9");
}

// The "%lf" read gives the value strtod gives, on numbers as users and programs write them.
TEST(NumberReads, RandomTableAsStrtod) {
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> exponent(-30, 30), mantissa(-10, 10);
    // Edge cases for the conversion: a negative zero, subnormals, the largest double, and
    // 9007199254740993, which is 2^53 + 1 and lies halfway between two doubles.
    std::vector<std::string> texts = {"0", "-0", "0.1", "1e-320", "2.2250738585072011e-308",
                                      "1.7976931348623157e308", "9007199254740993",
                                      "0.30000000000000004441", "123456789012345678901234567890"};
    const char* const formats[] = {"%.17g", "%.6f", "%.3e", "%.2f", "%g"};
    for (int i = 0; i < 20000; ++i) {
        char buf[64];
        double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        std::snprintf(buf, sizeof buf, formats[i % 5], v);
        texts.push_back(buf);
    }
    std::string input;
    // The separator depends on the length of the input so far, which scatters line ends
    // irregularly among the spaces.
    for (const std::string& t : texts) input += t + (input.size() % 7 ? " " : "\n");
    input += "\n";
    std::vector<double> read = doubles(input, static_cast<int>(texts.size()));
    // Fatal on purpose: with fewer values read than texts, the loop below would index past the
    // end.
    ASSERT_EQ(read.size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        double expected = std::strtod(texts[i].c_str(), nullptr);
        // Comparing the bytes also tells -0 from 0, which == would not.
        ASSERT_EQ(std::memcmp(&read[i], &expected, sizeof expected), 0) << texts[i];
    }
}

// A typed decimal is counted as not exactly its double unless 5^d divides its digits (d places):
// the count widens every bound that follows, so both ways of getting it wrong matter.
TEST(NumberReads, DecimalsNotExactInBinaryAreCounted) {
    struct Case {
        const char* text;
        bool exact;
    } cases[] = {
        {"3", true},          {"0.5", true},       {"-0.75", true},     {"2.50", true},
        {"0.1", false},       {"0.2", false},      {"1.0000001", false}, {"0.0009765625", true},
        {"0.0000000000000000000001", false},       {"0.3814697265625", true},
        {"123456789.123456789", false},
    };
    for (const Case& c : cases) {
        const std::uint64_t before = inexact_numbers_read();
        doubles(std::string(c.text) + "\n", 1);
        EXPECT_EQ(inexact_numbers_read() == before, c.exact) << c.text;
    }
    // Against the remainder, on digits (below 2^53) crowded near multiples of 5^d for every d.
    std::mt19937_64 gen(11);
    std::uint64_t five = 1, ten = 1;
    for (int d = 1; d <= 15; ++d) {
        five *= 5;
        ten *= 10;
        for (int i = 0; i < 200; ++i) {
            const std::uint64_t digits =
                (gen() % ((std::uint64_t{1} << 52) / five)) * five + (i % 2 ? gen() % 3 : 0);
            char text[64];
            std::snprintf(text, sizeof text, "%llu.%0*llu", static_cast<unsigned long long>(digits / ten), d,
                          static_cast<unsigned long long>(digits % ten));
            const std::uint64_t before = inexact_numbers_read();
            doubles(std::string(text) + "\n", 1);
            EXPECT_EQ(inexact_numbers_read() == before, digits % five == 0) << text;
        }
    }
}
