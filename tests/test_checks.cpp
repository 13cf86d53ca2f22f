// Known answers for each function of the result checks (linalg/check/) and for the
// printed-digits rule (console/printed_digits.h), a table of cases each.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "console/printed_digits.h"
#include "linalg/check/checks.h"
#include "linalg/check/condition_estimate.h"
#include "linalg/check/error_bound.h"
#include "linalg/check/exact_singular.h"
#include "linalg/check/pivoted_lu.h"
#include "linalg/check/warnings.h"
#include "linalg/determinant.h"
#include "linalg/linear_system.h"

namespace {

using Rows = std::vector<std::vector<double>>;

Matrix matrix_of(const Rows& rows) {
    Matrix m(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t k = 0; k < rows[i].size(); ++k) m[i][k] = rows[i][k];
    return m;
}

Matrix hilbert(int n) {
    Matrix h(n, n);
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) h[i][k] = 1.0 / (i + k + 1);
    return h;
}

// check_determinant on rows with the stated value given: at the small orders the careful value
// comes from the matrix as typed alone, whatever the stated elimination left.
CheckedValue determinant_checked(const Rows& rows, double stated) {
    Matrix a = matrix_of(rows);
    const int n = a.rows;
    KeptMatrix kept = keep_for_check(a, n);
    bool exchanged = false;
    determinant_by_elimination(a, n, &exchanged);
    return check_determinant(kept, a, n, stated, exchanged);
}

}  // namespace

TEST(ErrorBound, KnownValues) {
    const double u = kDoubleU;
    struct Case {
        double kappa, growth;
        int n;
        double u;
        Rounding rounding;
        double expected;
    } cases[] = {
        {1, 1, 1, u, Rounding::counted, 11 * u},
        {1, 1, 1, u, Rounding::left_out, 10 * u},
        {100, 2, 10, u, Rounding::counted, 20010 * u},
        {100, 2, 10, u, Rounding::left_out, 20000 * u},
        {1e3, 1, 64, kDoubleDoubleU, Rounding::counted, 10001 * 64 * kDoubleDoubleU},
        {HUGE_VAL, 1, 3, u, Rounding::counted, HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(error_bound(c.kappa, c.growth, c.n, c.u, c.rounding), c.expected)
            << c.kappa << " " << c.growth << " " << c.n;
}

TEST(PrintedDigits, TextsAndZeros) {
    EXPECT_EQ(printed_text(-1e-9, 4), "0.0000");
    EXPECT_EQ(printed_text(-0.0, 6), "0.000000");
    EXPECT_EQ(printed_text(-1.25, 1), "-1.2");  // the exact binary tie, to even as printf does
    EXPECT_TRUE(print_alike(-0.0, 1e-7, 6));
    EXPECT_FALSE(print_alike(0.00005, 0.00004, 4));
    EXPECT_TRUE(prints_as_zero(-4e-5, 4));
    EXPECT_FALSE(prints_as_zero(6e-5, 4));
}

TEST(PrintedDigits, RightWithinTheError) {
    struct Case {
        double shown, centre, err;
        int decimals;
        double centre_low;
        bool right;
    } cases[] = {
        // An exact value on a tie of the last decimal: either neighbour is right.
        {0.125, 0.125, 0, 2, 0, true},
        {0.13, 0.125, 0, 2, 0, true},
        {0.13, 0.125, 1e-9, 2, 0, false},
        // The low part of a double-double centre takes it off the tie.
        {0.13, 0.125, 0, 2, 1e-12, true},
        {0.13, 0.125, 0, 2, -1e-12, false},
        {0.12, 0.125, 0, 2, 1e-12, false},
        // 1.005 is 1.00499999999999989... in binary: "1.00" exactly, but not within 1e-15.
        {1.005, 1.005, 0, 2, 0, true},
        {1.005, 1.005, 1e-15, 2, 0, false},
        // Far from a boundary, a wide error still leaves the digits.
        {2.5, 2.5, 0.004, 2, 0, true},
        {2.5, 2.5, 0.0051, 2, 0, false},
        {-3.25, -3.25, 1e-7, 6, 0, true},
        {-3.2500004, -3.25, 0, 6, 0, true},
        {-3.2500006, -3.25, 0, 6, 0, false},
        {-3.2500005, -3.25, 0, 6, 0, false},  // 5.0000000000000001e-7 beyond: "-3.250001"
        // Beyond a double's precision at six decimals (|x| > 2^52 1e-6): nine significant
        // digits, half a unit of the ninth of the smallest value in reach (5e11 from 1e20 up
        // to 1e21, 5e10 just below 1e20).
        {2e20, 2e20, 4e11, 6, 0, true},
        {2e20, 2e20, 6e11, 6, 0, false},
        {1e20 + 4e11, 1e20, 0, 6, 0, true},
        {1e20 + 6e11, 1e20, 0, 6, 0, false},
        {9.9e20 + 4e11, 9.9e20, 0, 6, 0, true},
        {9.99e19 + 4e10, 9.99e19, 0, 6, 0, true},
        {9.99e19 + 6e10, 9.99e19, 0, 6, 0, false},
        {1e20 + 4.5e10, 1e20, 1e10, 6, 0, false},  // 1e20 - 1e10 is in reach, below 1e20
        // Nothing to be right about.
        {NAN, 1, 0, 6, 0, false},
        {1, HUGE_VAL, 0, 6, 0, false},
        {1, 1, HUGE_VAL, 6, 0, false},
        {1, 1, NAN, 6, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(prints_right(c.shown, c.centre, c.err, c.decimals, c.centre_low), c.right)
            << c.shown << " " << c.centre << " +- " << c.err << " at " << c.decimals;
}

TEST(ExactlySingular, IntegerAndDecimalMatrices) {
    struct Case {
        Rows rows;
        int expected;
    } cases[] = {
        {{{1, 2}, {2, 4}}, 1},
        {{{1, 2}, {3, 4}}, 0},
        {{{5, 5, 6}, {7, 7, 5}, {4, 4, 8}}, 1},
        {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, 1},
        {{{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}}, 0},
        {{{0, 0}, {1, 1}}, 1},  // a zero row
        // As doubles: 0.2 is 2 x 0.1 and 0.6 is 2 x 0.3 exactly, so the rows are dependent;
        // 0.1 ... 0.9 in order are not (as typed in decimals they would be).
        {{{0.1, 0.2}, {0.3, 0.6}}, 1},
        {{{0.1, 0.2, 0.3}, {0.4, 0.5, 0.6}, {0.7, 0.8, 0.9}}, 0},
        // Entries whose exponents lie far apart need more primes than are tried.
        {{{1, std::ldexp(1.0, -1000)}, {std::ldexp(1.0, -1000), 1}}, 0},
        {{{1, NAN}, {0, 1}}, -1},
        {{{1, HUGE_VAL}, {0, 1}}, -1},
    };
    for (const Case& c : cases) {
        Matrix a = matrix_of(c.rows);
        EXPECT_EQ(exactly_singular(a, a.rows), c.expected) << a.rows << " x " << a.rows;
    }
    // Twelve rows each 1054 bits wide: a bound of over 12,000 bits, left undecided.
    Matrix wide(12, 12);
    for (int i = 0; i < 12; ++i) {
        wide[i][i] = std::ldexp(1.0, -1000);
        wide[i][(i + 1) % 12] = 1;
    }
    EXPECT_EQ(exactly_singular(wide, 12), -1);
}

// The 1-norm condition of the Hilbert matrices (exact inverses, in fractions): the estimate
// never exceeds it and, for these, meets it.
TEST(ConditionEstimate, HilbertMatrices) {
    struct Case {
        int n;
        double kappa;
    } cases[] = {
        {2, 27.0},         {3, 748.0},         {4, 28375.0},       {5, 943656.0},
        {6, 29070279.0},   {7, 985194886.5},   {8, 33872791095.0},
    };
    for (const Case& c : cases) {
        Matrix h = hilbert(c.n);
        FastLU f = fast_lu(h.copy(), c.n, 1.0);
        ASSERT_FALSE(f.singular);
        const double kappa = norm1(h, c.n) * inverse_norm1_estimate(f.lu, c.n);
        // The doubles typed are not 1/3, 1/5, ...: the condition moves by about kappa u.
        EXPECT_NEAR(kappa, c.kappa, c.kappa * 1e-6) << "order " << c.n;
    }
}

TEST(ConditionEstimate, KnownInverseNorms) {
    struct Case {
        Rows rows;
        double inverse_norm1;
    } cases[] = {
        {{{2, 0}, {0, 4}}, 0.5},
        {{{4, 1}, {2, 3}}, 0.5},          // inverse [[0.3, -0.1], [-0.2, 0.4]]
        // The inverse [[1, -1], [0, 1]] has norm 2; the steps stop at e_1 (norm 1) and the
        // vector of alternating signs (1, -2) gives 2 ||(3, -2)||_1 / 6 = 5/3: below, never
        // above the truth.
        {{{1, 1}, {0, 1}}, 5.0 / 3},
    };
    for (const Case& c : cases) {
        Matrix a = matrix_of(c.rows);
        FastLU f = fast_lu(a.copy(), a.rows, 4.0);
        EXPECT_NEAR(inverse_norm1_estimate(f.lu, a.rows), c.inverse_norm1, 1e-15);
    }
    // A zero pivot: no inverse.
    Matrix u = matrix_of({{1, 2}, {0, 0}});
    EXPECT_EQ(inverse_norm1_estimate(u, 2), HUGE_VAL);
}

TEST(CheckDeterminant, StatedValuesKeptOrReplaced) {
    struct Case {
        Rows rows;
        double stated;
        double printed;  // the value the screen then prints
        std::string warning;
    } cases[] = {
        // Right as printed: kept, to the bit (5.0000001 prints 5.000000).
        {{{2, 1}, {1, 3}}, 5, 5, ""},
        {{{2, 1}, {1, 3}}, 5.0000001, 5.0000001, ""},
        // Wrong in the printed digits: the careful value, with the line that says so.
        {{{2, 1}, {1, 3}}, 5.00001, 5, kWarningReplaced},
        {{{2, 1}, {1, 3}}, 0, 5, kWarningReplaced},
        // The elimination's own small pivot: -5 exactly, its stated value off.
        {{{1e-16, 2, 3}, {4, 5, 6}, {7, 8, 10}}, NAN, -5, kWarningReplaced},
        // Exactly singular: zero, whatever printed as zero stands (its sign included).
        {{{5, 5, 6}, {7, 7, 5}, {4, 4, 8}}, -4e-15, -4e-15, ""},
        {{{1, 2}, {2, 4}}, 1e-3, 0, kWarningReplaced},
        // Hilbert of order 3: 1 / 2160, as typed in doubles (right to its six decimals).
        {{{1, 1. / 2, 1. / 3}, {1. / 2, 1. / 3, 1. / 4}, {1. / 3, 1. / 4, 1. / 5}}, 1 / 2160.0,
         1 / 2160.0, ""},
    };
    for (const Case& c : cases) {
        double stated = c.stated;
        if (std::isnan(stated)) {
            Matrix a = matrix_of(c.rows);
            stated = determinant_by_elimination(a, a.rows);
        }
        CheckedValue v = determinant_checked(c.rows, stated);
        EXPECT_EQ(v.warning, c.warning) << stated;
        EXPECT_TRUE(print_alike(v.value, c.printed, kDeterminantDecimals))
            << v.value << " for " << c.printed;
        if (c.warning.empty()) {
            EXPECT_EQ(v.value, stated);
        }
    }
}

TEST(CheckDeterminant, BeyondTheRangeAndNonFinite) {
    CheckedValue big = determinant_checked({{1e308, 0}, {0, 10}}, HUGE_VAL);
    EXPECT_EQ(big.value, HUGE_VAL);
    EXPECT_EQ(big.warning, "警告：行列式的值超出了双精度数的范围，约为1.00000000e+309！\n");
    // A NaN typed has no exact value: the stated one stands, unwarned.
    CheckedValue nan = determinant_checked({{NAN, 0}, {0, 1}}, NAN);
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_EQ(nan.warning, "");
}

namespace {

struct SolutionCase {
    Rows a, b;
    Rows stated;     // [I | X] the stated reduction claims, or empty: it called A singular
    bool singular;   // what the screen then says
    bool replaced;
    Rows result;     // the X printed where replaced
    std::string warning;
};

}  // namespace

TEST(CheckSolution, StatedResultsKeptOrReplaced) {
    const SolutionCase cases[] = {
        // Right: [[2, 1], [1, 3]] x = (3, 5) has x = (0.8, 1.4).
        {{{2, 1}, {1, 3}}, {{3}, {5}}, {{1, 0, 0.8}, {0, 1, 1.4}}, false, false, {}, ""},
        // Off in the tenth decimal: replaced.
        {{{2, 1}, {1, 3}}, {{3}, {5}}, {{1, 0, 0.8000000002}, {0, 1, 1.4}}, false, true,
         {{0.8}, {1.4}}, kWarningReplaced},
        // Called singular, though regular: solved.
        {{{2, 1}, {1, 3}}, {{3}, {5}}, {}, false, true, {{0.8}, {1.4}},
         kWarningRegularCalledSingular},
        // Called regular, though exactly singular: said to be singular.
        {{{1, 2}, {2, 4}}, {{1}, {2}}, {{1, 0, 1}, {0, 1, 0}}, true, false, {},
         kWarningSingularCalledRegular},
        // Called singular and singular: nothing to add to the screen's own message.
        {{{1, 2}, {2, 4}}, {{1}, {2}}, {}, false, false, {}, ""},
    };
    for (const SolutionCase& c : cases) {
        const Matrix a = matrix_of(c.a), b = matrix_of(c.b);
        const int n = a.rows, m = b.cols;
        const bool regular = !c.stated.empty();
        const Matrix reduced = regular ? matrix_of(c.stated) : Matrix(n, n + m);
        const Matrix none;
        CheckedSolution s = check_solution(a, n, b, m, {reduced, regular, 1.0},
                                           find_largest(a, n, b, m));
        EXPECT_EQ(s.singular, c.singular);
        EXPECT_EQ(s.replaced, c.replaced);
        EXPECT_EQ(s.warning, c.warning);
        if (s.replaced && !c.result.empty()) {
            for (int i = 0; i < n; ++i)
                for (int k = 0; k < m; ++k)
                    EXPECT_TRUE(print_alike(s.result[i][n + k], c.result[i][k], kSolutionDecimals))
                        << s.result[i][n + k];
        }
    }
}

// The stated reduction itself (gauss_jordan) on a small first pivot, checked: the careful
// x = (-0.2, 0.8, -0.2) in its place.
TEST(CheckSolution, TheStatedReductionOfASmallPivot) {
    const Matrix a = matrix_of({{1e-10, 2, 3}, {4, 5, 6}, {7, 8, 10}});
    const Matrix b = matrix_of({{1}, {2}, {3}});
    Matrix c(3, 4);
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 3; ++k) c[i][k] = a[i][k];
        c[i][3] = b[i][0];
    }
    double largest_u = 0;
    const bool regular = gauss_jordan(c, 3, 4, nullptr, &largest_u, nullptr);
    const Matrix none;
    CheckedSolution s =
        check_solution(a, 3, b, 1, {c, regular, largest_u}, find_largest(a, 3, b, 1));
    ASSERT_TRUE(s.replaced);
    EXPECT_EQ(s.warning, kWarningReplaced);
    EXPECT_EQ(printed_text(s.result[0][3], 10), "-0.2000000000");
    EXPECT_EQ(printed_text(s.result[1][3], 10), "0.8000000000");
    EXPECT_EQ(printed_text(s.result[2][3], 10), "-0.2000000000");
}

TEST(CheckSolution, NonFiniteTypedStands) {
    const Matrix a = matrix_of({{1, NAN}, {0, 1}}), b = matrix_of({{1}, {1}});
    const Matrix reduced = matrix_of({{1, 0, NAN}, {0, 1, 1}}), none;
    CheckedSolution s = check_solution(a, 2, b, 1, {reduced, true, 1.0},
                                       find_largest(a, 2, b, 1));
    EXPECT_FALSE(s.replaced);
    EXPECT_FALSE(s.singular);
    EXPECT_EQ(s.warning, "");
}
