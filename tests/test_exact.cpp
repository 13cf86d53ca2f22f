// Results decided exactly for the numbers as typed (orders up to 64): the typed decimals as
// read, the multimodular determinant and solution against Python's fractions, the correctly
// rounded texts, the screens' dialogues, and random student sessions judged by fractions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/typed_decimal.h"
#include "linalg/check/exact_rational.h"
#include "linalg/check/exact_text.h"
#include "linalg/determinant.h"
#include "linalg/kernel_threads.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_menu.h"
#include "tests/dialogue.h"
#include "tests/python_reference.h"

namespace {

// Splits on whitespace and hands each token over together with its strtod value, so the parser
// sees both the text and the double. A matrix is written row by row in one string; the tests work
// out its order from the number of tokens.
std::vector<TypedDecimal> typed(const std::string& text) {
    std::vector<TypedDecimal> v;
    std::istringstream in(text);
    std::string token;
    while (in >> token) v.push_back(parse_typed_decimal(token, std::strtod(token.c_str(), nullptr)));
    return v;
}

// p/q in lowest terms, as Python's str(Fraction) writes it.
std::string fraction_text(BigInt num, BigInt den) {
    // The sign is moved to the numerator first, so that -3/-8 and 3/8 give the same text and the
    // test for a denominator of 1 below also catches -1.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // A zero numerator needs no case of its own: gcd(0, den) is den, so 0/128 becomes 0/1 and
    // prints as "0".
    const BigInt g = boost::multiprecision::gcd(num, den);
    if (g > 1) {
        num /= g;
        den /= g;
    }
    return den == 1 ? num.str() : num.str() + "/" + den.str();
}

// Also the mark by which the random sessions below recognise a singular answer and record it as
// "S".
const std::string kSingular =
    "该矩阵的行列式值为0(秩小于矩阵的阶数)，所以系数矩阵的逆矩阵不存在！";
const std::string kSingularCalledRegular =
    "警告：该矩阵是奇异的，顺序消元因舍入误差把它当作了非奇异矩阵，其结果不可信！\n";

// The text must end in a newline, since the appended 0 has to be read as the next order, which
// leaves the screen, and not as part of the last entry.
std::string det_screen(const std::string& typed_text) {
    return dialogue(typed_text + "0\n", determinant_screen);
}
std::string solve_screen(const std::string& typed_text) {
    return dialogue(typed_text + "0\n", linear_system_screen);
}

// Gives the text after the first `from` up to the next `to`, or "" when `from` is absent. When
// `to` is absent, find returns npos, the length becomes huge, and substr stops at the end of the
// output.
std::string between(const std::string& out, const std::string& from, const std::string& to) {
    std::size_t a = out.find(from);
    if (a == std::string::npos) return "";
    a += from.size();
    return out.substr(a, out.find(to, a) - a);
}

}  // namespace

// The value is digits * 10^exp10 with zeros stripped at both ends: -123.4500 is 12345 * 10^-2 with
// the sign kept apart, and 1200 is 12 * 10^2. A typed zero has empty digits and exponent 0 but
// keeps its minus sign. Hexadecimal and non-finite texts are told apart by kind alone and carry no
// decimal digits.
TEST(TypedDecimal, KeepsTheNumberAsTyped) {
    struct Case {
        const char* text;
        TypedDecimal::Kind kind;
        bool negative;
        const char* digits;
        int exp10;
    } cases[] = {
        {"0.1", TypedDecimal::decimal, false, "1", -1},
        {"-123.4500", TypedDecimal::decimal, true, "12345", -2},
        {"+7", TypedDecimal::decimal, false, "7", 0},
        {"1200", TypedDecimal::decimal, false, "12", 2},
        {"2.5e-3", TypedDecimal::decimal, false, "25", -4},
        {".5", TypedDecimal::decimal, false, "5", -1},
        {"3.", TypedDecimal::decimal, false, "3", 0},
        {"-0.000", TypedDecimal::decimal, true, "", 0},
        {"1E+300", TypedDecimal::decimal, false, "1", 300},
        {"0x1p-3", TypedDecimal::binary, false, "", 0},
        {"inf", TypedDecimal::not_finite, false, "", 0},
    };
    for (const Case& c : cases) {
        const TypedDecimal d = parse_typed_decimal(c.text, std::strtod(c.text, nullptr));
        EXPECT_EQ(d.kind, c.kind) << c.text;
        EXPECT_EQ(d.negative, c.negative) << c.text;
        EXPECT_EQ(d.digits, c.digits) << c.text;
        EXPECT_EQ(d.exp10, c.exp10) << c.text;
    }
}

// Expected values: Python's fractions.Fraction of the same texts (elimination in fractions).
TEST(ExactRational, DeterminantsAgainstFractions) {
    // Entries are given row by row. For example 1.5 * 4.75 - 2.25 * 3 = 0.375, which is 3/8; and
    // 0x1p-3 is 0.125, so 0.125 * 8 - 1 * 1 is exactly 0.
    struct Case {
        const char* a;
        const char* det;
    } cases[] = {
        {"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9", "0"},
        {"1.5 2.25 3 4.75", "3/8"},
        {"1e-7 2 3 4", "-14999999/2500000"},
        {"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 1.0", "-3/1000"},
        {"8.25 8.5 2.5 -8.5 -3.0 -8.75 7.75 -5.75 -0.75 3.25 -5.5 7.25 -6.25 8.25 -0.25 7.75",
         "141905/128"},
        {"123456.789 1 1 0.001", "122456789/1000000"},
        {"1e300 0 0 1e-300", "1"},
        {"0x1p-3 1 1 8", "0"},
        {"12345678901234567890 1 1 1", "12345678901234567889"},
        {"-2.5e-3 7 1.25e2 -0.000 3 4 5 6 7.5", "-1387997/800"},
        {"5 5 6 7 7 5 4 4 8", "0"},
        {"0 0 1 2", "0"},
    };
    for (const Case& c : cases) {
        const std::vector<TypedDecimal> a = typed(c.a);
        // The order is the square root of the number of entries, 9 giving 3. Rounding instead of
        // truncating keeps a root that comes out slightly low from losing one.
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
        const std::optional<ExactRational> d = exact_determinant(a, n);
        // Must stop the test here, because an empty result would be dereferenced in the next line.
        ASSERT_TRUE(d) << c.a;
        // Both sides are compared in lowest terms, so the test does not depend on whether the
        // kernel reduces its fraction.
        EXPECT_EQ(fraction_text(d->num, d->den), c.det) << c.a;
    }
}

TEST(ExactRational, SolutionsAgainstFractions) {
    // b holds n rows of m right-hand sides, and x lists the solution in the same row order. With
    // the identity as b the solution is the inverse: 0.1 0.2 0.3 0.5 has determinant -0.01, so its
    // first entry is 0.5 / -0.01 = -50.
    struct Case {
        const char* a;
        const char* b;
        int m;
        const char* x;  // row by row, or S for singular
    } cases[] = {
        {"2 1 1 3", "3 5", 1, "4/5 7/5"},
        {"0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9", "1 2 3", 1, "S"},
        {"0.1 0.2 0.3 0.5", "1 0 0 1", 2, "-50 20 30 -10"},
        {"1e-10 2 3 4 5 6 7 8 10", "1 2 3", 1,
         "-5000000000/24999999999 19999999999/24999999999 -3333333333/16666666666"},
        {"0.25 -1.5 3 2.125 0 -0.75 1 1 1", "0.1 -2 3.5e3 7 1 1", 2,
         "210016/145 83/29 -384749/435 -37/58 -244864/435 -71/58"},
    };
    for (const Case& c : cases) {
        const std::vector<TypedDecimal> a = typed(c.a), b = typed(c.b);
        const int n = static_cast<int>(std::lround(std::sqrt(static_cast<double>(a.size()))));
        const std::optional<ExactSolution> s = exact_solution(a, n, b, c.m);
        ASSERT_TRUE(s) << c.a;
        std::string x;
        if (s->singular) {
            x = "S";
        } else {
            // The numerators share the single denominator s->den, so each entry is reduced
            // separately; that is how 4/5 and -37/58 can come from the same kind of result.
            for (const BigInt& v : s->num) {
                if (!x.empty()) x.push_back(' ');
                x.append(fraction_text(v, s->den));
            }
        }
        EXPECT_EQ(x, c.x) << c.a;
    }
}

// Sizes whose integers would be too long are left to the double checks.
TEST(ExactRational, RefusesWhatIsNotCheap) {
    // Two entries of 10000 digits each are refused for their length alone, although the order is
    // only 2.
    const std::string many_digits = std::string(10000, '3');
    EXPECT_FALSE(exact_determinant(typed(many_digits + " 1 1 " + many_digits), 2));
    EXPECT_FALSE(exact_determinant(typed("1e-400 1 1 1"), 2));  // below a double's range
    // Infinity has no rational value, so there is nothing to compute exactly.
    EXPECT_FALSE(exact_determinant(typed("inf 1 1 1"), 2));
}

// Ties go to the even last digit: 5/2 without decimals gives "2", and `other` then receives "3".
// Away from a tie `other` stays empty. A nonzero value that rounds to zero keeps its sign, as
// -1/1000000000 does, while an exact zero has none.
TEST(ExactText, CorrectlyRoundedTexts) {
    struct Case {
        long long num, den;
        int decimals;
        const char* text;
        const char* other;  // the tie's other neighbour
    } cases[] = {
        {-1065249, 128, 6, "-8322.257812", "-8322.257813"},  // -8322.2578125
        {141905, 128, 6, "1108.632812", "1108.632813"},
        {4, 5, 10, "0.8000000000", ""},
        {-1, 1000000000, 6, "-0.000000", ""},
        {1, 3, 6, "0.333333", ""},
        {2, 3, 6, "0.666667", ""},
        {-123456789, 1000, 0, "-123457", ""},
        {5, 2, 0, "2", "3"},
        {0, 1, 6, "0.000000", ""},
    };
    for (const Case& c : cases) {
        // Declared afresh for each case, so a neighbour left by an earlier tie cannot be mistaken
        // for this one's.
        std::string other;
        EXPECT_EQ(exact_fixed(ExactRational{c.num, c.den}, c.decimals, &other), c.text);
        EXPECT_EQ(other, c.other) << c.text;
    }
    EXPECT_EQ(exact_scientific(ExactRational{5, 10000000}, 6), "5.000000e-07");
    // The value is -9.9999995e-09. Rounding its mantissa to six decimals carries to 10.000000, so
    // the exponent has to go up by one as well.
    EXPECT_EQ(exact_scientific(ExactRational{-99999995, 10000000000000000LL}, 6), "-1.000000e-08");
    // 10^-401 is below a double's range, so this text can only come from the integers themselves.
    EXPECT_EQ(exact_scientific(ExactRational{BigInt(1), BigInt(10) * boost::multiprecision::pow(BigInt(10), 400)}, 6),
              "1.000000e-401");
}

// ---------------------------------------------------------------------------------------
// The screens.

TEST(ExactScreens, DecimalsSingularAsTypedAreSingular) {
    // Row 1 plus row 3 is twice row 2 in the decimals as typed, so the determinant is exactly 0.
    // The doubles nearest to 0.1, 0.2 and so on do not satisfy this exactly, which is why the
    // elimination can take the matrix for a regular one.
    const char* tenth = "3\n0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9\n";
    const std::string det = det_screen(tenth);
    EXPECT_NE(det.find("该行列式的值是0.000000\n<pause>"), std::string::npos) << det;
    const std::string solved = solve_screen(std::string(tenth) + "1 2 3\n");
    // The order matters here: the singular message comes first, then the warning that elimination
    // had judged otherwise, then the pause. No result matrix may appear anywhere, which the next
    // check confirms.
    EXPECT_NE(solved.find("<pause>" + kSingular + "\n" + kSingularCalledRegular + "<pause>"),
              std::string::npos)
        << solved;
    EXPECT_EQ(solved.find("结果增广矩阵是"), std::string::npos);
}

TEST(ExactScreens, RightAnswersAreNotWarned) {
    // The dialogues run while the array is being built, so `out` already holds the whole
    // transcript when the loop starts.
    struct Case {
        std::string out;
        std::string lines;
    } cases[] = {
        {solve_screen("3\n1 0 0 0 1 0 0 0 1\n123456.789 234567.891 345678.912\n"),
         "<pause>结果增广矩阵是：\n"
         "1.0000000000 0.0000000000 0.0000000000 123456.7890000000 \n"
         "0.0000000000 1.0000000000 0.0000000000 234567.8910000000 \n"
         "0.0000000000 0.0000000000 1.0000000000 345678.9120000000 \n<pause>"},
        // Not zero, though it prints so: the value follows, in a line that is no warning.
        {det_screen("2\n5e-7 0 0 1\n"),
         "该行列式的值是0.000000\n注：该行列式的值并不是0，约为5.000000e-07\n<pause>"},
        {dialogue("2\n1e-5 0 0 1\n", inverse_screen),
         "<pause>结果增广矩阵是：\n"
         "1.0000000000 0.0000000000 100000.0000000000 0.0000000000 \n"
         "0.0000000000 1.0000000000 0.0000000000 1.0000000000 \n<pause><pause>"},
        // Exact ties at the sixth decimal: either neighbour is right, the stated one stays.
        {det_screen("4\n8.25 8.5 2.5 -8.5 -3.0 -8.75 7.75 -5.75 -0.75 3.25 -5.5 7.25 -6.25 8.25 "
                    "-0.25 7.75\n"),
         "该行列式的值是1108.632813\n<pause>"},
        {det_screen("5\n8.25 4.25 -1.0 2.25 1.0 -9.5 4.75 1.25 -4.75 9.5 -6.5 5.75 -8.25 -3.25 "
                    "-1.0 -6.0 -2.25 2.5 2.5 5.75 -7.5 -4.75 4.25 2.75 7.5\n"),
         "该行列式的值是-5667.929688\n<pause>"},
        {dialogue("2\n0.1 0.2 0.3 0.5\n1\n1 1\n", inverse_times_b_screen),
         "<pause>结果增广矩阵是：\n1.0000000000 0.0000000000 -30.0000000000 \n"
         "-0.0000000000 1.0000000000 20.0000000000 \n<pause><pause>"},
    };
    // Each transcript must contain its lines and must not contain the word for a warning anywhere.
    // The note for 5e-7 passes because it opens with a different word. In the tie cases the screen
    // prints 1108.632813 although exact_fixed prefers 1108.632812, since the stated text is one of
    // the two neighbours.
    for (const Case& c : cases) {
        EXPECT_NE(c.out.find(c.lines), std::string::npos) << c.out;
        EXPECT_EQ(c.out.find("警告"), std::string::npos) << c.out;
    }
}

// A singular integer matrix whose elimination leaves a negative rounding error: exactly 0.
TEST(ExactScreens, ExactZeroHasNoSign) {
    // In the first matrix columns 1 and 2 are equal; in the second, row 3 is twice row 1 plus
    // three times row 2 (2 * 9 + 3 * 5 = 33).
    for (const char* typed_text : {"3\n5 5 6 7 7 5 4 4 8\n", "3\n9 2 3 5 2 6 33 10 24\n"}) {
        const std::string out = det_screen(typed_text);
        // The zero is sought directly after the label, so "-0.000000" would not match.
        EXPECT_NE(out.find("该行列式的值是0.000000\n<pause>"), std::string::npos) << out;
    }
}

// The replaced line names the real cause: rounding (a 3 x 3 of two-decimal entries, no pivot
// small) or a small pivot.
TEST(ExactScreens, ReplacedResultNamesItsCause) {
    const std::string rounding = det_screen(
        "3\n-152.97 -995.25 -856.25 -667.43 -878.92 -673.29 -869.36 -820.64 265.67\n");
    EXPECT_NE(rounding.find("该行列式的值是-453511947.313585\n"
                            "警告：顺序消元的舍入误差使结果不准（主元并不过小），以上结果已改为按输入的数精确算出的值！\n"),
              std::string::npos)
        << rounding;
    // The first pivot is 1e-16, while the exact determinant is -5 to six decimals: -2 * (40 - 42)
    // + 3 * (32 - 35) = 4 - 9.
    const std::string pivot = det_screen("3\n1e-16 2 3 4 5 6 7 8 10\n");
    EXPECT_NE(pivot.find("该行列式的值是-5.000000\n警告：顺序消元的主元过小"), std::string::npos) << pivot;
}

// ---------------------------------------------------------------------------------------
// Random student sessions: entries in quarters or decimals of 1-3 places, orders 2-8, on the
// three screens, judged against Python's fractions of the typed texts: none wrong, none
// warned where the stated output was already right.

namespace {

// Reads one session per line as screen|n|a|b|shown|stated and prints two flags, such as "1 0", for
// the shown and the stated text. A text is right if it is the correctly rounded one, or either
// neighbour at a tie; the sign of a printed zero is ignored. Where a double's spacing exceeds the
// last printed place (above about 4.5e9 for six decimals), nine correct significant digits are
// enough. For systems the identity is put before the solution, so the whole reduced matrix is
// judged, and "S" is right only for a singular one.
const std::string kJudge = std::string(kPythonExactAlgebra) + R"(
import sys
from fractions import Fraction as F

det = det_exact

def solve(a, b):
    x = solve_exact(a, b)
    if x is None: return None
    n = len(a)
    return [[F(int(i == k)) for k in range(n)] + x[i] for i in range(n)]

def texts(x, d):
    s = abs(x) * 10**d
    q = s.numerator // s.denominator
    r = s - q
    sign = '-' if x < 0 else ''
    fmt = lambda v: sign + str(v // 10**d) + ('.' + str(v % 10**d).zfill(d) if d else '')
    if r < F(1, 2): return {fmt(q)}
    if r > F(1, 2): return {fmt(q + 1)}
    return {fmt(q), fmt(q + 1)}

def right(text, x, d):
    zero = lambda s: set(s) <= set('-0.')
    t = texts(x, d)
    if text in t or (zero(text) and any(zero(u) for u in t)): return True
    if text in ('inf', '-inf', 'nan', '-nan') or x == 0: return False
    if abs(x) * F(1, 2**52) > F(1, 10**d):  # beyond a double: nine significant digits
        e = len(str(int(abs(x)))) - 1
        return abs(F(text) - x) <= F(10)**(e - 8) / 2
    return False

for line in sys.stdin.read().split('\n'):
    if not line: continue
    screen, n, a_text, b_text, shown, stated = line.split('|')
    n = int(n)
    at = a_text.split()
    a = [[F(at[i * n + k]) for k in range(n)] for i in range(n)]
    if screen == 'det':
        x = det(a)
        judge = lambda s: right(s.strip(), x, 6)
    else:
        if screen == 'solve':
            b = [[F(v)] for v in b_text.split()]
        else:
            b = [[F(int(i == k)) for k in range(n)] for i in range(n)]
        want = solve(a, b)
        def judge(s):
            tokens = s.split()
            if want is None: return tokens == ['S']
            flat = [v for r in want for v in r]
            return len(tokens) == len(flat) and all(right(t, v, 10) for t, v in zip(tokens, flat))
    print(int(judge(shown)), int(judge(stated)))
)";

// `shown` is what the screen printed and `stated` is what plain elimination in doubles gives for
// the same input. Judging both tells a needed correction from a needless warning.
struct Session {
    std::string screen;
    int n = 0;
    std::string a, b;
    std::string shown, stated;
    bool warned = false;
};

std::string decimal_entry(std::mt19937& rng, bool quarters) {
    char text[32];
    if (quarters) {
        // Quarters from -10 to 10 are exact in binary, so these entries enter the elimination
        // without a conversion error, unlike most of the decimals below.
        const int q = std::uniform_int_distribution<int>(-40, 40)(rng);
        std::snprintf(text, sizeof text, "%g", q / 4.0);
    } else {
        const int places = std::uniform_int_distribution<int>(1, 3)(rng);
        int scale = 1;
        for (int i = 0; i < places; ++i) scale *= 10;
        // The number is drawn as an integer and split into its parts: with three places, -1234
        // becomes "-1.234". The sign is written separately because -5 / 1000 is 0 in integers, and
        // "-0.005" would otherwise lose its minus.
        const int v = std::uniform_int_distribution<int>(-10 * scale, 10 * scale)(rng);
        std::snprintf(text, sizeof text, "%s%d.%0*d", v < 0 ? "-" : "", std::abs(v) / scale, places,
                      std::abs(v) % scale);
    }
    return text;
}

std::vector<double> doubles_of(const std::string& text) {
    std::vector<double> v;
    std::istringstream in(text);
    std::string token;
    while (in >> token) v.push_back(std::strtod(token.c_str(), nullptr));
    return v;
}

// Builds the augmented matrix and reduces it with the double kernel. m == 1 puts b on the right;
// otherwise the identity goes there, which gives the inverse. The two cannot be confused, as the
// sessions have order 2 or more.
std::string stated_reduction(const std::vector<double>& a, const std::vector<double>& b, int n, int m) {
    Matrix c(n, n + m);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) c[i][k] = a[i * n + k];
        for (int k = 0; k < m; ++k) c[i][n + k] = m == 1 ? b[i] : (i == k);
    }
    // The same "S" that the judge expects for a singular matrix, here meaning that elimination
    // itself found no usable pivot.
    if (!gauss_jordan(c, n, n + m)) return "S";
    std::string s;
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n + m; ++k) {
            // Ten decimals, the number of places that the screens print and that the judge checks
            // for a system.
            append_fixed(s, c[i][k], 10);
            s += " ";
        }
    return s;
}

}  // namespace

TEST(ExactScreens, RandomStudentSessionsAgainstFractions) {
    // A fixed seed, so a failing session comes back on the next run.
    std::mt19937 rng(28);
    std::vector<Session> sessions;
    for (int t = 0; t < 300; ++t) {
        Session s;
        // The screen follows t % 3, the kind of entry t % 2 and the singular cases t % 5. These
        // periods share no factor, so every combination comes up within 30 sessions.
        s.screen = t % 3 == 0 ? "det" : t % 3 == 1 ? "solve" : "inverse";
        s.n = std::uniform_int_distribution<int>(2, 8)(rng);
        const bool quarters = t % 2 == 0;
        for (int i = 0; i < s.n * s.n; ++i) s.a += decimal_entry(rng, quarters) + " ";
        // A fifth of them singular as typed: one row the sum of two others, in decimals.
        if (t % 5 == 4 && s.n >= 3) {
            // Row 3 becomes row 1 plus row 2, hence the need for order 3. Entries have at most
            // three decimals, so "%.3f" writes their sum exactly and the matrix is singular as
            // typed, though not necessarily in doubles.
            std::vector<std::string> e;
            std::istringstream in(s.a);
            for (std::string tok; in >> tok;) e.push_back(tok);
            s.a.clear();
            for (int k = 0; k < s.n; ++k) {
                char text[48];
                std::snprintf(text, sizeof text, "%.3f", std::strtod(e[k].c_str(), nullptr) +
                                                            std::strtod(e[s.n + k].c_str(), nullptr));
                e[2 * s.n + k] = text;
            }
            for (const std::string& tok : e) s.a += tok + " ";
        }
        // Drawn for every session to keep the record uniform; only the solve screen is given it,
        // and the judge reads it only there.
        for (int i = 0; i < s.n; ++i) s.b += decimal_entry(rng, quarters) + " ";
        const std::string order = std::to_string(s.n) + "\n";
        const std::vector<double> a = doubles_of(s.a), b = doubles_of(s.b);
        std::string out;
        if (s.screen == "det") {
            out = det_screen(order + s.a + "\n");
            s.shown = between(out, "该行列式的值是", "\n");
            Matrix m(s.n, s.n);
            for (int i = 0; i < s.n * s.n; ++i) m[i / s.n][i % s.n] = a[i];
            // Six decimals, as the determinant screen prints, so that both texts are judged by the
            // same rule.
            append_fixed(s.stated, determinant_by_elimination(m, s.n), 6);
        } else {
            out = s.screen == "solve" ? solve_screen(order + s.a + "\n" + s.b + "\n")
                                      : dialogue(order + s.a + "\n", inverse_screen);
            // The matrix text ends at the next "<", where a marker such as <pause> begins.
            s.shown = out.find(kSingular) != std::string::npos ? "S"
                                                               : between(out, "结果增广矩阵是：\n", "<");
            // A warning printed after the matrix would be read as extra entries, so it is cut off.
            // Without one, find returns npos and the text stays whole.
            s.shown = s.shown.substr(0, s.shown.find("警告："));
            // The judge takes one session per line, so the matrix's line breaks have to become
            // spaces.
            for (char& ch : s.shown)
                if (ch == '\n') ch = ' ';
            s.stated = stated_reduction(a, b, s.n, s.screen == "solve" ? 1 : s.n);
        }
        s.warned = out.find("警告：") != std::string::npos;
        sessions.push_back(s);
    }
    std::string input;
    // The order of the fields must match the split in kJudge, and no field may contain "|" or a
    // newline.
    for (const Session& s : sessions)
        input += s.screen + "|" + std::to_string(s.n) + "|" + s.a + "|" + s.b + "|" + s.shown + "|" +
                 s.stated + "\n";
    const auto verdicts = python_lines(kJudge, input);
    if (!verdicts) GTEST_SKIP() << "no /usr/bin/python3";
    // The verdicts are indexed by session below, so a judge that broke off early has to stop the
    // test here.
    ASSERT_EQ(verdicts->size(), sessions.size());
    int wrong = 0, falsely_warned = 0, stated_wrong = 0, warned = 0;
    for (std::size_t i = 0; i < sessions.size(); ++i) {
        const Session& s = sessions[i];
        // A verdict reads like "1 0": character 0 is for the shown text and character 2 for the
        // stated one.
        const bool shown_right = (*verdicts)[i][0] == '1', stated_right = (*verdicts)[i][2] == '1';
        wrong += !shown_right;
        stated_wrong += !stated_right;
        warned += s.warned;
        falsely_warned += s.warned && stated_right;
        EXPECT_TRUE(shown_right) << s.screen << " " << s.n << ": " << s.a << "| " << s.b << "\n" << s.shown;
        // A warning is accepted only where plain elimination was really wrong. How often that
        // happens is counted and printed but does not fail the test.
        EXPECT_FALSE(s.warned && stated_right) << s.screen << " " << s.n << ": " << s.a << "\n" << s.shown;
    }
    std::printf("%zu sessions: %d wrong, %d falsely warned; the stated method alone %d wrong; %d "
                "warned\n",
                sessions.size(), wrong, falsely_warned, stated_wrong, warned);
}

// The exact path's time at order 64 (printed, not judged): a determinant and an inverse of
// three-digit decimals.
TEST(ExactScreens, OrderSixtyFourTime) {
    std::mt19937 rng(64);
    const int n = 64;
    std::string a;
    for (int i = 0; i < n * n; ++i) a += decimal_entry(rng, false) + " ";
    const std::vector<TypedDecimal> t = typed(a);
    auto start = std::chrono::steady_clock::now();
    // The time is not judged, but the exact path must accept this size; a refusal fails the test.
    ASSERT_TRUE(exact_determinant(t, n));
    const double det_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    start = std::chrono::steady_clock::now();
    // With the identity as the right-hand side the solution is the inverse, so this solves for 64
    // columns at once.
    ASSERT_TRUE(exact_solution(t, n, typed_identity(n), n));
    const double inv_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // The same inverse is computed again on one thread, to show in the printed line what the
    // threads gain.
    set_kernel_threads(1);
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(exact_solution(t, n, typed_identity(n), n));
    const double one_ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    set_kernel_threads(0);
    std::printf("order 64: determinant %.1f ms, inverse %.1f ms (%.1f ms on one thread)\n", det_ms,
                inv_ms, one_ms);
}
