// Exact verdicts on the determinant's and the solver's printed results
// (linalg/check/exact_verdict.h).
#include "linalg/check/exact_verdict.h"

#include <cfloat>
#include <cmath>

#include "console/console.h"
#include "console/printed_digits.h"
#include "linalg/check/checks.h"
#include "linalg/check/exact_rational.h"
#include "linalg/check/exact_text.h"
#include "linalg/check/warnings.h"

namespace {

std::string fixed(double x, int decimals) {
    std::string s;
    append_fixed(s, x, decimals);
    return s;
}

// Whether the stated text (of the double stated) is right for the exact x: the correctly
// rounded text, up to a sign before zeros, or the tie's other neighbour, or, beyond a
// double's precision, within a quarter unit of the ninth digit.
bool right(const std::string& text, double stated, const ExactRational& x, int decimals,
           const std::string& exact, const std::string& other) {
    if (text == exact || (!other.empty() && text == other)) return true;
    if (zero_text(text) && zero_text(exact)) return true;
    const double unit = decimal_unit(decimals);
    return x.num != 0 && std::isfinite(stated) && exact_above(x, unit * 0x1p52) &&
           within_nine_digits(stated, x);
}

const char* replaced_line(bool small_pivot, bool finite) {
    if (!finite) return kWarningExactRange;
    return small_pivot ? kWarningExactSmallPivot : kWarningExactRounding;
}

// Beyond a double's range the double checks' overflow texts say what the value is.
bool beyond_range(const ExactRational& x) { return x.num != 0 && exact_above(x, DBL_MAX); }

}  // namespace

bool small_pivot_growth(double largest_u, double largest_a) {
    // A pivot counts as small where the eliminated entries grew as much as the double checks
    // take for a sign of lost digits.
    return largest_u > kGrowthLimit * largest_a;
}

ExactValue exact_determinant_check(const std::vector<TypedDecimal>& typed, int n, double stated,
                                   const Matrix& eliminated, double largest) {
    ExactValue out;
    std::optional<ExactRational> x = exact_determinant(typed, n);
    if (!x || beyond_range(*x)) return out;
    out.decided = true;
    const std::string text = fixed(stated, kDeterminantDecimals);
    std::string other;
    const std::string exact = x->num == 0 ? fixed(0.0, kDeterminantDecimals) : exact_fixed(*x, kDeterminantDecimals, &other);
    if (right(text, stated, *x, kDeterminantDecimals, exact, other)) {
        // A zero's sign is the exact one's: none for 0 itself.
        out.text = zero_text(text) ? exact : text;
    } else {
        double largest_u = 0;
        for (int i = 0; i < n; ++i)
            for (int k = i; k < n; ++k) largest_u = std::fmax(largest_u, std::fabs(eliminated[i][k]));
        out.text = exact;
        out.lines = replaced_line(small_pivot_growth(largest_u, largest), std::isfinite(stated));
    }
    if (x->num != 0 && zero_text(out.text))
        out.lines += "注：该行列式的值并不是0，约为" + exact_scientific(*x, 6) + "\n";
    return out;
}

ExactReduced exact_solution_check(const std::vector<TypedDecimal>& a, int n,
                                  const std::vector<TypedDecimal>& b, int m, const Matrix* stated,
                                  bool small_pivot) {
    ExactReduced out;
    std::optional<ExactSolution> s = exact_solution(a, n, b, m);
    if (!s) return out;
    if (s->singular) {
        out.decided = out.singular = true;
        if (stated) out.lines = kWarningSingularCalledRegular;
        return out;
    }
    const int w = n + m;
    for (const BigInt& v : s->num)
        if (beyond_range(ExactRational{v, s->den})) return out;
    out.decided = true;
    bool all_right = true, finite = true;
    std::string other;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < w; ++k) {
            std::string exact;
            ExactRational x;
            if (k < n) {
                x.num = i == k ? 1 : 0;
                exact = fixed(i == k ? 1.0 : 0.0, kSolutionDecimals);
                other.clear();
            } else {
                x = ExactRational{s->num[static_cast<std::size_t>(i) * m + (k - n)], s->den};
                exact = x.num == 0 ? fixed(0.0, kSolutionDecimals) : exact_fixed(x, kSolutionDecimals, &other);
            }
            if (stated && all_right) {
                const double v = (*stated)[i][k];
                all_right = right(fixed(v, kSolutionDecimals), v, x, kSolutionDecimals, exact, other);
            }
            out.rows += exact;
            out.rows += ' ';
        }
        out.rows += '\n';
    }
    if (!stated)
        out.lines = kWarningExactRegularCalledSingular;
    else if (all_right)
        out.keep_stated = true;
    else {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < w; ++k) finite &= std::isfinite((*stated)[i][k]);
        out.lines = replaced_line(small_pivot, finite);
    }
    if (out.keep_stated) out.rows.clear();
    return out;
}
