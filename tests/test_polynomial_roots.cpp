// The polynomial's value, deflation and Bairstow's steps, and the roots screen's dialogues.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <complex>
#include <fstream>
#include <numbers>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "poly/coefficient_input.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"
#include "tests/dialogue.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("PolynomialValue.*");

namespace {

const std::string kPrompt =
    "<clear>注意，本系统暂时只能计算出最多一对复数根，可以分析所有实数根，复数根过多时，"
    "程序将死循环！\n\t请输入方程的最高次数:";

// The screen's transcript for a degree and its coefficients, with the line end that both
// closing key reads take.
std::string roots_dialogue(int degree, const std::string& coeffs) {
    return dialogue(std::to_string(degree) + "\n" + coeffs + "\n\n", polynomial_roots_screen);
}

std::string count_prompt(int count) {
    return "请依次输入" + std::to_string(count) + "个方程的系数";
}

using Roots = std::vector<std::complex<double>>;

// Every root the transcript prints, in whatever order.
Roots printed_roots(const std::string& text) {
    Roots roots;
    const std::string num = "(-?[0-9.]+|-?nan|-?inf)";
    std::regex real("实数解是:" + num + "\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), real);
         it != std::sregex_iterator(); ++it)
        roots.emplace_back(std::stod((*it)[1]), 0);
    std::regex pair("X1=" + num + "-" + num + "i  X2=" + num + "\\+" + num + "i");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair);
         it != std::sregex_iterator(); ++it) {
        double re = std::stod((*it)[1]), im = std::stod((*it)[2]);
        roots.emplace_back(re, -im);
        roots.emplace_back(re, im);
    }
    std::regex two("X1=" + num + "  X2=" + num + "\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), two);
         it != std::sregex_iterator(); ++it) {
        roots.emplace_back(std::stod((*it)[1]), 0);
        roots.emplace_back(std::stod((*it)[2]), 0);
    }
    std::regex twice("X1=X2=" + num + "\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), twice);
         it != std::sregex_iterator(); ++it) {
        roots.emplace_back(std::stod((*it)[1]), 0);
        roots.emplace_back(std::stod((*it)[1]), 0);
    }
    return roots;
}

// Coefficients of the product of (x - r) over the roots, highest power first.
std::vector<double> from_roots(const Roots& roots) {
    std::vector<std::complex<double>> p{1};
    for (auto r : roots) {
        p.push_back(0);
        for (std::size_t k = p.size() - 1; k >= 1; --k) p[k] -= r * p[k - 1];
    }
    std::vector<double> c;
    for (auto z : p) c.push_back(std::round(z.real() * 1e12) / 1e12);
    return c;
}

// Whether every printed root is right to its printed four decimals: each matched, nearest
// first, with its own one of the true roots.
bool all_right(const Roots& printed, Roots truth) {
    if (printed.size() != truth.size()) return false;
    for (auto p : printed) {
        if (!std::isfinite(p.real()) || !std::isfinite(p.imag())) return false;
        std::size_t best = 0;
        for (std::size_t i = 1; i < truth.size(); ++i)
            if (std::abs(truth[i] - p) < std::abs(truth[best] - p)) best = i;
        if (std::fabs(p.real() - truth[best].real()) > 0.5e-4 + 1e-9 ||
            std::fabs(p.imag() - truth[best].imag()) > 0.5e-4 + 1e-9)
            return false;
        truth.erase(truth.begin() + best);
    }
    return true;
}

const char kWarning[] = "警告：部分根的误差可能较大！\n";

// Each expected root matched by one printed root to the printed four decimals.
void expect_same_roots(Roots expected, Roots got) {
    ASSERT_EQ(got.size(), expected.size());
    for (auto g : got) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < expected.size(); ++i)
            if (std::abs(expected[i] - g) < std::abs(expected[best] - g)) best = i;
        EXPECT_NEAR(g.real(), expected[best].real(), 0.5e-4 + 1e-9) << g;
        EXPECT_NEAR(g.imag(), expected[best].imag(), 0.5e-4 + 1e-9) << g;
        expected.erase(expected.begin() + best);
    }
}

}  // namespace

TEST(PolynomialValue, PowersEachTermAndAddsHighestFirst) {
    poly_degree = 3;
    poly_coeffs = {2, -3, 0, 5};  // 2x^3 - 3x^2 + 5
    EXPECT_EQ(poly_value(2), 9);
    EXPECT_EQ(poly_value(0), 5);
    EXPECT_EQ(poly_derivative(2), 12);  // 6x^2 - 6x
    EXPECT_EQ(poly_derivative(0), 0);
}

// Newton's value and slope from one run of powers, with the tails of the sums left out where
// they cannot change them: the same bits as the two sums in full, signed zeros and NaN
// included. Random polynomials at points where the tails go early (|x| well above 1), late
// (near 1) or not at all (|x| < 1), and the edges: a sum that stands on a power of two with
// a term of just over a quarter of its last place to come (it moves the sum one place
// down), several terms just under it (none moves it), sums that are zero, coefficients that
// are not finite, and points that are not.
TEST(PolynomialValue, ValueAndSlopeTogetherAreTheSameBitsAsTheTwoSums) {
    struct Case {
        std::vector<double> c;
        double x;
    };
    std::vector<Case> cases;
    // At x = 1 (powers all 1, so the tail's bound is its largest coefficient) a sum of 1 with
    // -2^-54 (1 + 2^-6) to come, or three terms of -0.99 2^-54: the first moves the sum to
    // 1 - 2^-53, the others leave it.
    std::vector<double> edge(101, 0.0);
    edge[0] = 1;
    edge[100] = -0x1.04p-54;
    cases.push_back({edge, 1});
    cases.push_back({edge, -1});
    poly_degree = 100;
    poly_coeffs = edge;
    EXPECT_EQ(poly_value(1), 1 - 0x1p-53) << "the first edge case moves the sum";
    edge[100] = edge[99] = edge[98] = -0.99 * 0x1p-54;
    cases.push_back({edge, 1});
    cases.push_back({edge, -1});
    cases.push_back({{0, 0, 0, 0}, 3});
    cases.push_back({{1, -2, 1, 0, 0}, 1});
    cases.push_back({{-0.0, 0, 0, -0.0}, 2});
    cases.push_back({{1, INFINITY, 2, 3}, 2});
    cases.push_back({{1, 2, NAN, 3, 4}, 5});
    cases.push_back({{1e300, 1, 1, 1}, 1e10});
    for (double x : {0.0, -0.0, double(INFINITY), -double(INFINITY), double(NAN), 1.0, -1.0})
        cases.push_back({{1, -1, 2, -3, 5}, x});
    std::mt19937_64 gen(21);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int k = 0; k < 400; ++k) {
        int n = 3 + static_cast<int>(gen() % 400);
        std::vector<double> c(n + 1);
        for (double& v : c) v = unit(gen);
        if (k % 5 == 0)
            for (int j = 1; j <= n; j += 2) c[j] = 0;
        if (k % 7 == 0) c[0] = std::ldexp(c[0], -40);
        double x = k % 4 == 0   ? 1 + unit(gen) * 0.05
                   : k % 4 == 1 ? std::ldexp(unit(gen), static_cast<int>(gen() % 6))
                   : k % 4 == 2 ? unit(gen)
                                : (1 + std::fabs(unit(gen))) * 1.5;
        cases.push_back({c, x});
    }
    PreparedPolynomial p;
    for (const Case& t : cases) {
        poly_degree = static_cast<int>(t.c.size()) - 1;
        poly_coeffs = t.c;
        prepare_polynomial(p, t.c.data(), poly_degree);
        ValueAndSlope got = value_and_slope(p, t.x);
        double value = poly_value(t.x), slope = poly_derivative(t.x);
        std::string what = "degree " + std::to_string(poly_degree) + " at " + std::to_string(t.x);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(value))
            << what << ": " << got.value << " != " << value;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got.slope), std::bit_cast<std::uint64_t>(slope))
            << what << ": " << got.slope << " != " << slope;
    }
}

TEST(DeflateLinear, GivesTheSyntheticQuotientAndLeavesTheRemainder) {
    std::vector<double> p{1, -6, 11, -7};  // (x - 1)(x^2 - 5x + 6) - 1
    std::vector<double> d{1, -1, 0, 0};
    EXPECT_EQ(deflate_linear(p.data(), d.data(), 3), (std::vector<double>{1, -5, 6}));
    EXPECT_EQ(p, (std::vector<double>{0, 0, 0, -1}));
}

TEST(Bairstow, TakesOutTheOnlyRealQuadraticFactor) {
    const double a[] = {1, -1, -1, -15};  // (x^2 + 2x + 5)(x - 3)
    auto f = bairstow_factor(a, 3);
    ASSERT_TRUE(f);
    EXPECT_NEAR(f->p, 2, 1e-12);
    EXPECT_NEAR(f->q, 5, 1e-12);
    ASSERT_EQ(f->quotient.size(), 2u);
    EXPECT_NEAR(f->quotient[0], 1, 1e-12);
    EXPECT_NEAR(f->quotient[1], -3, 1e-12);
}

// Polynomials whose iteration from some start comes back to a factor it met before, with
// the same bits, well before its count of steps runs out: the factor found is the one the
// whole count of steps gives, bit for bit (recorded from the iteration run to its count).
TEST(Bairstow, AnIterationThatComesBackToAFactorEndsWithWhatItsWholeCountGives) {
    struct Case {
        std::vector<double> a;
        double p, q;
    };
    const Case cases[] = {
        {{-8, 2, -1, 7, -3, 3, 1, 1, 8, -8, -9, 1}, 0x1.8821d30b2a70cp+0, 0x1.3aab5038b1e72p-1},
        {{8, -7, -3, -4, 1, 9, -6, -5, -8, 1}, -0x1.72feab80ab93ap-2, -0x1.69cbc31740837p+0},
        {{2, 1, -6, 4, -5, -5, -6, -6}, 0x1.c95d692b60d17p-2, 0x1.631e7e83588fep-1},
        {{6, -6, 3, -4, 5, -6, 9, 2, -6, 1, 1}, 0x1.ec1ebdcf17acfp-1, 0x1.b75d7bfee2a3dp-3},
        {{-4, -2, -9, -2, 2, -7, 7, -3, 9, 3, 5, -1, 8, -1, 7}, 0x1.017135bead77ep-5,
         0x1.98a6cc9d93b2bp-1},
        {{3, 3, 4, 1, -3, -8, -8, -4, -1}, 0x1.73e6912ba7a47p-1, 0x1.50d60a17efe3dp-2},
    };
    for (const Case& c : cases) {
        auto f = bairstow_factor(c.a.data(), static_cast<int>(c.a.size()) - 1);
        ASSERT_TRUE(f) << typed_numbers(c.a);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(f->p), std::bit_cast<std::uint64_t>(c.p))
            << typed_numbers(c.a);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(f->q), std::bit_cast<std::uint64_t>(c.q))
            << typed_numbers(c.a);
    }
}

TEST(PolynomialRootsScreen, PrintsTheRootsExactly) {
    struct Case {
        int degree;
        const char* coeffs;
        const char* out;
    } cases[] = {
        {3, "1 -6 11 -6", "实数解是:1.0000\nX1=2.0000  X2=3.0000\n"},
        {4, "1 -10 35 -50 24", "实数解是:1.0000\n实数解是:2.0000\nX1=3.0000  X2=4.0000\n"},
        {3, "1 0 0 -1", "实数解是:1.0000\n\n X1=-0.5000-0.8660i  X2=-0.5000+0.8660i"},
        // Zero derivative at the start point 0: the iteration starts at 1.
        {3, "1 -1 0 -4", "实数解是:2.0000\n\n X1=-0.5000-1.3229i  X2=-0.5000+1.3229i"},
        {3, "1 -1 0 4", "实数解是:-1.3146\n\n X1=1.1573-1.3052i  X2=1.1573+1.3052i"},
        {1, "2 -4", "实数解是:2.0000\n"},
        {2, "-1 3 -2", "X1=1.0000  X2=2.0000\n"},
        {2, "1 -2 1", "X1=X2=1.0000\n"},
        {2, "1 2 5", "\n X1=-1.0000-2.0000i  X2=-1.0000+2.0000i"},
        // Zero leading coefficients lower the degree.
        {3, "0 1 -3 2", "X1=1.0000  X2=2.0000\n"},
        {2, "0 0 0", "亲，系数全是0，任何数都是解！\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roots_dialogue(c.degree, c.coeffs),
                  kPrompt + count_prompt(c.degree + 1) + c.out)
            << c.coeffs;
    }
}

// An equation with no unknown left says so and asks again, never ends without a word: the
// degree 0, and zero leading coefficients that leave only a constant that is not zero.
TEST(PolynomialRootsScreen, NoUnknownLeftIsSaidAndAskedAgain) {
    EXPECT_EQ(dialogue("0\n1\n2 -4\n\n", polynomial_roots_screen),
              kPrompt + kDegreeAtLeastOne + count_prompt(2) + "实数解是:2.0000\n");
    EXPECT_EQ(dialogue("1\n0 5\n2 -4\n\n", polynomial_roots_screen),
              kPrompt + count_prompt(2) + no_unknown_left(2) + "实数解是:2.0000\n");
    EXPECT_EQ(dialogue("2\n0 0 5 7\n1 -3 2\n\n", polynomial_roots_screen),
              kPrompt + count_prompt(3) + no_unknown_left(3) + "X1=1.0000  X2=2.0000\n");
}

TEST(PolynomialRootsScreen, NegativeDegreeIsAskedAgain) {
    EXPECT_EQ(dialogue("-3\n1\n2 -4\n\n", polynomial_roots_screen),
              kPrompt + kNegativeSize + count_prompt(2) + "实数解是:2.0000\n");
}

TEST(PolynomialRootsScreen, DegreeTooLargeForMemoryIsAskedAgain) {
    set_memory_budget(1e6);
    std::string out = dialogue("200000\n1\n2 -4\n\n", polynomial_roots_screen);
    set_memory_budget(-1);
    EXPECT_EQ(out, kPrompt + kTooLarge + count_prompt(2) + "实数解是:2.0000\n");
}

TEST(PolynomialRootsScreen, WaitsForEnterAndReturnsToTheMenu) {
    EXPECT_EQ(session("2\n1\n2 -4\n\n0\n"),
              intro_text() + menu_pass() + kPrompt + count_prompt(2) + "实数解是:2.0000\n" +
                  menu_pass() + farewell_text());
}

// An iterate with a derivative of exactly 0: from 0.5 the first step of x^3 - 3x + 2.5
// lands on 1, where p' = 0 and p = 0.5. The complex pair is taken out first and the real
// root follows on a line of its own.
TEST(PolynomialRootsScreen, ZeroDerivativeAtAnIterateFallsBackToAQuadraticFactor) {
    std::string out = roots_dialogue(3, "1 0 -3 2.5");
    EXPECT_EQ(out, kPrompt + count_prompt(4) +
                       "\n X1=1.0268-0.4038i  X2=1.0268+0.4038i\n实数解是:-2.0536\n");
}

// A coefficient that is not a finite number (inf, nan, or beyond the range of doubles) says
// nothing about the roots: it is refused, the rest of its line dropped, and that coefficient
// read again from the next line.
TEST(PolynomialRootsScreen, NonFiniteCoefficientsAreRefusedAndReadAgain) {
    struct Case {
        int degree;
        const char* typed;
        const char* out;
    } cases[] = {
        {3, "1 nan 0 1\n1 0 0 -1", "实数解是:1.0000\n\n X1=-0.5000-0.8660i  X2=-0.5000+0.8660i"},
        {2, "1 inf 1\n1 -3 2", "X1=1.0000  X2=2.0000\n"},
        {2, "-inf 1 1\n1 -3 2", "X1=1.0000  X2=2.0000\n"},
        {2, "1 -3 -nan\n1 -3 2", "X1=1.0000  X2=2.0000\n"},
        {2, "1 -3\n1e400\n1 -3 2", "X1=1.0000  X2=2.0000\n"},
        {1, "nan 1\n2 -4", "实数解是:2.0000\n"},
    };
    // The whole list is typed again where the refused one was not its first.
    for (const Case& c : cases) {
        bool first = c.typed[0] != '1';
        EXPECT_EQ(roots_dialogue(c.degree, c.typed),
                  kPrompt + count_prompt(c.degree + 1) + kNotFinite +
                      (first ? "" : "（请从第一个数重新输入）") + c.out)
            << c.typed;
    }
}

// Roots whose modulus lies beyond the largest double are not computed: a warning says how
// many there are and about how large, and the others print right. Where the largest roots
// kept lie too near the dropped ones for their digits to hold, they carry the warning of
// roots that may be wrong.
TEST(PolynomialRootsScreen, RootsBeyondTheRangeOfDoublesAreNamedNotPrinted) {
    auto far = [](int count, int exponent) {
        return "警告：另有" + std::to_string(count) + "个根的模约为1e" + std::to_string(exponent) +
               "，超出了双精度数的范围，无法求出！\n";
    };
    struct Case {
        int degree;
        const char* coeffs;
        std::string out;
    } cases[] = {
        // Roots 1e-200 and 1e400.
        {2, "1e-200 -1e200 1", "实数解是:0.0000\n" + far(1, 400)},
        // Roots -1 and about -1e310.
        {2, "1e-310 1 1", "实数解是:-1.0000\n" + far(1, 310)},
        {1, "1e-310 1", far(1, 310)},
        {3, "1e-320 1 -3 2", "X1=1.0000  X2=2.0000\n" + far(1, 320)},
        // Two roots near +-1.8e316 i.
        {4, "5e-324 0 1.7e308 0 -1.7e308", "实数解是:-1.0000\n实数解是:1.0000\n" + far(2, 316)},
        // A complex pair before the warning ends its line first.
        {3, "1e-310 1 0 1",
         "\n X1=-0.0000-1.0000i  X2=-0.0000+1.0000i\n" + far(1, 310)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roots_dialogue(c.degree, c.coeffs), kPrompt + count_prompt(c.degree + 1) + c.out)
            << c.coeffs;
    // Roots 1e-300, 1e300 and -1e310: the one of 1e300 moves by about 1e-10 of itself.
    std::string out = roots_dialogue(3, "1e-310 1 -1e300 1");
    const std::string start = kPrompt + count_prompt(4) + "实数解是:0.0000\n实数解是:1000000000";
    const std::string end = ".0000\n" + std::string(kWarning) + far(1, 310);
    EXPECT_EQ(out.substr(0, start.size()), start);
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), end.size())), end);
}

// Polynomials whose complex roots Newton's iteration never reaches: all roots come out,
// matching roots known by construction.
TEST(PolynomialRootsScreen, FindsEveryComplexPair) {
    const double h = std::sqrt(0.5);
    using C = std::complex<double>;
    std::vector<Roots> cases = {
        {{h, h}, {h, -h}, {-h, h}, {-h, -h}},             // x^4 + 1
        {{0, 1}, {0, -1}, {0, 2}, {0, -2}},               // x^4 + 5x^2 + 4
        {{0, 1}, {0, -1}, {-1, 2}, {-1, -2}, {3, 0}},     // (x^2+1)(x^2+2x+5)(x-3)
        {C(-1, 1), C(-1, -1), C(1, 2), C(1, -2), C(-2, 0.5), C(-2, -0.5), C(0.5, 3),
         C(0.5, -3), C(3, 1), C(3, -1)},                  // five pairs
        {C(0.25, 0.75), C(0.25, -0.75), 1.5, -2.5, C(-0.5, 1.25), C(-0.5, -1.25), 4},
    };
    for (const Roots& roots : cases) {
        std::vector<double> c = from_roots(roots);
        std::string out = roots_dialogue(static_cast<int>(roots.size()), typed_numbers(c));
        SCOPED_TRACE(typed_numbers(c));
        EXPECT_EQ(out.find("求不出来"), std::string::npos);
        expect_same_roots(roots, printed_roots(out));
    }
}

// Where dividing the roots out one at a time loses them: the roots printed are right, with
// no warning; where it does not, the text is the same as ever.
TEST(PolynomialRootsScreen, PrintsRightRootsWhereDeflationLosesThem) {
    struct Case {
        int degree;
        const char* coeffs;
        const char* out;
    } cases[] = {
        // 1e-8 (x-1)(x-2)(x-3): |p| < 1e-7 everywhere near the start point, which Newton's
        // iteration used to accept (printing -0.0000 and 3.0000 -+ 1.4142i).
        {3, "1e-08 -6.000000000000001e-08 1.1e-07 -6.000000000000001e-08",
         "实数解是:1.0000\nX1=2.0000  X2=3.0000\n"},
        // Wilkinson's polynomial of degree 15 (11.0001 and 11.9999 before polishing).
        {15,
         "1 -120 6580 -218400 4899622 -78558480 928095740 -8207628000 54631129553 "
         "-272803210680 1009672107080 -2706813345600 5056995703824 -6165817614720 "
         "4339163001600 -1307674368000",
         "实数解是:1.0000\n实数解是:2.0000\nX1=13.0000  X2=14.0000\nX1=5.0000  X2=7.0000\n"
         "实数解是:3.0000\n实数解是:4.0000\n实数解是:6.0000\n实数解是:8.0000\n实数解是:9.0000\n"
         "实数解是:10.0000\n实数解是:11.0000\nX1=12.0000  X2=15.0000\n"},
        // Bairstow's factors from a perturbed quotient (-114.0292, 809.0720, -371.9030 and
        // 480.3683 before polishing).
        {8,
         "10 -8812 -1311470 1479305683 56931019523 -10422913417875 279458428015386 "
         "-1691399986646709 1857015683328067",
         "X1=1.4087  X2=6.6044\nX1=31.9930  X2=37.8608\nX1=-114.0293  X2=808.8102\n"
         "X1=-371.8908  X2=480.4430\n"},
        // Unchanged: "-0.0000" where it was printed, close roots, tiny roots, a triple root.
        {6, "-7 -5 -1 0 -8 6 0",
         "实数解是:-0.0000\n实数解是:0.5882\n\n X1=-1.0419-0.7570i  X2=-1.0419+0.7570i\n"
         "\n X1=0.3907-0.8520i  X2=0.3907+0.8520i"},
        {3, "1 -3.0003 3.00060002 -1.00030002", "实数解是:1.0000\nX1=1.0001  X2=1.0002\n"},
        {3, "1 0 0 -1e-12", "实数解是:0.0001\n\n X1=-0.0001-0.0001i  X2=-0.0001+0.0001i"},
        {3, "1 -3 3 -1", "实数解是:1.0000\n\n X1=1.0000-0.0000i  X2=1.0000+0.0000i"},
        // (x-1)^6: a 6-fold root resolves to about 2e-3 in doubles; the roots come from the
        // second method, with the warning.
        {6, "1 -6 15 -20 15 -6 1",
         "\n X1=0.9992-0.0012i  X2=0.9992+0.0012i\n\n X1=1.0008-0.0014i  X2=1.0008+0.0014i\n"
         "\n X1=1.0018-0.0000i  X2=1.0018+0.0000i\n警告：部分根的误差可能较大！\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(roots_dialogue(c.degree, c.coeffs), kPrompt + count_prompt(c.degree + 1) + c.out)
            << c.coeffs;
}

// The checks judge the roots, not the coefficients' common scale: 1e-300 (x-1)(x-2) prints its
// roots unwarned, and a polynomial times any power of two that leaves its coefficients exact is
// warned exactly where it is at scale 1, its roots right wherever it is not. (At the small
// scales the quadratic formula and Newton's tolerance fail, so the roots come from the second
// method; the checks on them used to underflow and warn.)
TEST(PolynomialRootsScreen, TheWarningDoesNotDependOnTheCoefficientsCommonScale) {
    EXPECT_EQ(roots_dialogue(2, "1e-300 -3e-300 2e-300"),
              kPrompt + count_prompt(3) + "实数解是:1.0000\n实数解是:2.0000\n");
    const std::vector<Roots> cases = {
        {1, 2, 3},
        {1, 1, -3},
        {1, 1, 1},
        {1, 2, 3, 4, 5, 6, 7, 8},
        {1, 1.0001, 1.0002},
        {1, {-0.5, 0.8660254037844386}, {-0.5, -0.8660254037844386}},
        {1, 1, 1, 1, 1, 1},  // (x-1)^6: warned at every scale
    };
    for (const Roots& roots : cases) {
        const std::vector<double> c = from_roots(roots);
        const int n = static_cast<int>(c.size()) - 1;
        const bool warned = roots_dialogue(n, typed_numbers(c)).find(kWarning) != std::string::npos;
        int scales = 0;
        for (int k = -1070; k <= 1020; k += 3) {
            std::vector<double> scaled;
            bool exact = true;
            for (double v : c) {
                double w = std::ldexp(v, k);
                exact = exact && std::isfinite(w) && std::ldexp(w, -k) == v &&
                        (w == 0 || std::fabs(w) >= 0x1p-1022);
                scaled.push_back(w);
            }
            if (!exact) continue;
            ++scales;
            const std::string out = roots_dialogue(n, typed_numbers(scaled));
            SCOPED_TRACE(typed_numbers(c) + "times 2^" + std::to_string(k));
            EXPECT_EQ(out.find(kWarning) != std::string::npos, warned);
            if (!warned) {
                EXPECT_TRUE(all_right(printed_roots(out), roots)) << out;
            }
        }
        EXPECT_GT(scales, 600) << typed_numbers(c);
    }
}

// x^600 - 1: Bairstow's factors give out after a few, the second method finds all 600.
TEST(PolynomialRootsScreen, FindsAllRootsOfUnityOfDegree600) {
    std::string coeffs = "1";
    for (int i = 1; i < 600; ++i) coeffs += " 0";
    coeffs += " -1";
    std::string out = roots_dialogue(600, coeffs);
    EXPECT_EQ(out.find("求不出来"), std::string::npos);
    EXPECT_EQ(out.find("警告"), std::string::npos);
    Roots unity;
    for (int k = 0; k < 600; ++k) unity.push_back(std::polar(1.0, 2 * std::numbers::pi * k / 600));
    expect_same_roots(unity, printed_roots(out));
}

// Random polynomials of the kind that deflation gets wrong (tests/make_roots_fixtures.py
// made them, with their roots from mpmath at 400 bits): no printed root is wrong unless a
// warning says so. (Newton's iteration and deflation alone print a wrong root for about
// 40 % of them.)
TEST(PolynomialRootsScreen, NoWrongRootWithoutAWarning) {
    std::ifstream in(std::string(NUMKIT_SOURCE_DIR) + "/tests/data/roots_random.txt");
    ASSERT_TRUE(in) << "tests/data/roots_random.txt";
    int polynomials = 0, wrong = 0, warned = 0;
    for (std::string line; std::getline(in, line);) {
        std::size_t bar = line.find('|');
        std::istringstream head(line.substr(0, bar)), tail(line.substr(bar + 1));
        int degree;
        head >> degree;
        std::string coeffs;
        std::getline(head, coeffs);
        Roots truth;
        for (double re, im; tail >> re >> im;) truth.emplace_back(re, im);
        std::string out = roots_dialogue(degree, coeffs);
        bool right = all_right(printed_roots(out), truth);
        bool warning = out.find(kWarning) != std::string::npos;
        EXPECT_TRUE(right || warning) << degree << " " << coeffs << "\n" << out;
        ++polynomials;
        wrong += !right;
        warned += warning;
    }
    EXPECT_EQ(polynomials, 300);
    RecordProperty("wrong", wrong);
    RecordProperty("warned", warned);
}

// Small polynomials with integer coefficients, which Newton's iteration and deflation get
// right: the screen prints exactly what that method alone prints.
TEST(PolynomialRootsScreen, TypicalPolynomialsPrintWhatTheMethodAlonePrints) {
    std::mt19937 gen(2026);
    std::uniform_int_distribution<int> coefficient(-9, 9), degree(2, 8);
    for (int k = 0; k < 3000; ++k) {
        int n = degree(gen);
        std::vector<double> c(n + 1);
        for (double& v : c) v = coefficient(gen);
        while (c[0] == 0) c[0] = coefficient(gen);
        std::vector<RootLine> lines = roots_one_at_a_time(c, true);
        std::string alone = run_with_input("", [&] { print_root_lines(lines); });
        std::string coeffs = typed_numbers(c);
        ASSERT_EQ(roots_dialogue(n, coeffs), kPrompt + count_prompt(n + 1) + alone) << coeffs;
    }
}

// Where a root prints as a zero, its sign is the one the method alone prints: small integer
// polynomials with a zero root, simple or double (x or x^2 times a typical one), whose text
// differs from the method's alone at most in the signs of zeros print that text; among them
// the double root of -x^4 + 7x^3 - x^2, which the search past flat points finds at -0.0000
// where the method alone stops at 0.0000. (Where the method alone is wrong otherwise, as a
// double root at 0 printed as a pair, the screen prints the right roots instead.)
TEST(PolynomialRootsScreen, ZerosPrintWithTheSignOfTheMethodAlone) {
    EXPECT_EQ(roots_dialogue(4, "-1 7 -1 0 0"),
              kPrompt + count_prompt(5) + "实数解是:0.1459\n实数解是:0.0000\nX1=-0.0000  X2=6.8541\n");
    const std::regex negative_zero("-0\\.0000(?![0-9])");
    std::mt19937 gen(19);
    std::uniform_int_distribution<int> coefficient(-9, 9), degree(1, 6), zeros(1, 2);
    int compared = 0;
    for (int k = 0; k < 2000; ++k) {
        int n = degree(gen), z = zeros(gen);
        std::vector<double> c(n + 1 + z, 0.0);
        for (int i = 0; i <= n; ++i) c[i] = coefficient(gen);
        while (c[0] == 0) c[0] = coefficient(gen);
        if (c[n] == 0) c[n] = 1;
        std::vector<RootLine> lines = roots_one_at_a_time(c, true);
        std::string alone = kPrompt + count_prompt(n + z + 1) +
                            run_with_input("", [&] { print_root_lines(lines); });
        std::string coeffs = typed_numbers(c);
        std::string out = roots_dialogue(n + z, coeffs);
        if (std::regex_replace(out, negative_zero, "0.0000") !=
            std::regex_replace(alone, negative_zero, "0.0000"))
            continue;
        ++compared;
        ASSERT_EQ(out, alone) << coeffs;
    }
    EXPECT_GT(compared, 1000);
}

// The screen takes the signs of zeros from its own search where Newton's iteration passed no
// flat point, without the plain method's run: there the two give the same lines, bit for bit
// (small integer polynomials, with zero roots and without, and random ones of degree 40).
// Where a flat point is passed (the double root at 0 of -x^4 + 7x^3 - x^2), that is said.
TEST(PolynomialRootsScreen, WithoutAFlatPointPassedTheSearchGivesThePlainMethodsLines) {
    auto same_bits = [](double x, double y) {
        return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y);
    };
    auto search = [](const std::vector<double>& c, bool plain, bool* passed) {
        return roots_one_at_a_time(c, plain, passed);
    };
    bool passed = false;
    search({-1, 7, -1, 0, 0}, false, &passed);
    EXPECT_TRUE(passed);

    std::mt19937 gen(21);
    std::uniform_int_distribution<int> coefficient(-9, 9), degree(1, 8), zeros(0, 2);
    std::uniform_real_distribution<double> uniform(-1, 1);
    int compared = 0;
    for (int k = 0; k < 2050; ++k) {
        std::vector<double> c;
        if (k < 2000) {
            c.assign(degree(gen) + 1, 0.0);
            for (double& v : c) v = coefficient(gen);
            while (c[0] == 0) c[0] = coefficient(gen);
            c.resize(c.size() + zeros(gen), 0.0);
        } else {
            c.assign(41, 0.0);
            for (double& v : c) v = uniform(gen);
        }
        passed = false;
        std::vector<RootLine> found = search(c, false, &passed);
        if (passed) continue;
        ++compared;
        std::vector<RootLine> plain = search(c, true, nullptr);
        ASSERT_EQ(found.size(), plain.size()) << typed_numbers(c);
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].kind, plain[i].kind) << typed_numbers(c);
            EXPECT_TRUE(same_bits(found[i].a, plain[i].a) && same_bits(found[i].b, plain[i].b))
                << typed_numbers(c);
        }
    }
    EXPECT_GT(compared, 1800) << compared;
}
