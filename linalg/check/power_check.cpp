// The power's check. The running power P_k = A^k of the stated products is held to A^k of
// the numbers as typed, each entry of each step judged as the product's are
// (linalg/check/product_check.cpp, where also what "as typed" rests on where the reader did
// not keep the text). With E_k a bound on |P_k - A^k| entrywise (A as typed),
//     E_k <= |A| ((gamma_n + u) |P_(k-1)| + (1 + u) E_(k-1)),  E_1 = u |A|,
// formed by one more product of non-negative matrices with the same kernel (its own
// rounding taken as a factor 1 + 2 gamma_n); none where A's numbers are exact and the powers
// stay exact (every sum below 2^(53 + g), g the lowest bits of A and P_(k-1)). Entries it
// leaves in doubt take the exact power in decimal where that is small enough, and are warned
// otherwise.
#include "linalg/check/power_check.h"

#include <algorithm>
#include <cmath>

#include "linalg/check/entry_verdicts.h"
#include "linalg/check/power_modular.h"
#include "linalg/check/short_decimal.h"
#include "linalg/product.h"

struct PowerCheck::State {
    const Matrix& a;
    int n;
    bool a_typed = true;
    int a_low = 1 << 20;
    std::vector<double> a_row_norm;
    bool exact = true;  // E = 0: every power so far exact
    Matrix abs_a, error;
    int error_k = 0;  // the power whose bound `error` is (0: none formed)
    int k = 1;
    // The exact powers in decimal, once wanted: exact_power = A^exact_k.
    std::vector<Decimal> typed_a, exact_power;
    int exact_k = 0;
    bool exact_given_up = false;
    bool finite = true;  // A holds no infinity or NaN; otherwise nothing is judged
    // A's common places as short decimals (-1 where its numbers are not all such), and the
    // integers A' = 10^places A once wanted.
    int places = -1;
    Matrix whole_a;
    const std::vector<TypedDecimal>* typed;  // A's numbers as typed, where the reader kept them
    State(const Matrix& m, int order, const std::vector<TypedDecimal>* t)
        : a(m), n(order), typed(t) {}

    // |A|, and E for P = A^power where the powers so far were exact (0) or, at power 1, for A
    // as typed (u |A| where a number is not exactly what was typed).
    void start_bound(int power) {
        error_k = power;
        abs_a = Matrix(n, n);
        error = Matrix(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                abs_a[i][j] = std::fabs(a[i][j]);
                error[i][j] = a_typed ? 0.0 : kUnit * abs_a[i][j];
            }
    }

    // E for A P from E for P (previous).
    void carry_bound(const Matrix& previous) {
        const double gamma = n * kUnit / (1 - n * kUnit);
        Matrix m(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                m[i][j] = ((gamma + kUnit) * std::fabs(previous[i][j]) + (1 + kUnit) * error[i][j]) *
                          (1 + 4 * kUnit);
        Matrix bound(n, n);
        multiply_into(abs_a, n, n, m, n, bound);
        const double grow = 1 + 2 * gamma + 8 * kUnit, floor_term = 4 * n * kEta;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) error[i][j] = bound[i][j] * grow + floor_term;
        ++error_k;
    }

    Decimal& at(std::vector<Decimal>& m, int i, int j) {
        return m[static_cast<std::size_t>(i) * n + j];
    }

    // Brings exact_power up to A^k where its cost is small; false where it is not.
    bool exact_to(int target) {
        if (exact_given_up) return false;
        if (exact_k == 0) {
            typed_a.resize(static_cast<std::size_t>(n) * n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j)
                    at(typed_a, i, j) = as_typed(typed, static_cast<std::size_t>(i) * n + j, a[i][j]);
            exact_power = typed_a;
            exact_k = 1;
        }
        while (exact_k < target) {
            std::size_t limbs = 0;
            for (const Decimal& d : exact_power) limbs = std::max(limbs, d.digits.size());
            std::size_t a_limbs = 0;
            for (const Decimal& d : typed_a) a_limbs = std::max(a_limbs, d.digits.size());
            const double cost = static_cast<double>(n) * n * n * (limbs + 1) * (a_limbs + 1) *
                                (target - exact_k);
            if (cost > 3e7) {
                exact_given_up = true;
                return false;
            }
            std::vector<Decimal> next(static_cast<std::size_t>(n) * n);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) {
                    Decimal sum;
                    for (int m = 0; m < n; ++m)
                        if (!at(typed_a, i, m).is_zero() && !at(exact_power, m, j).is_zero())
                            sum = sum + at(typed_a, i, m) * at(exact_power, m, j);
                    at(next, i, j) = std::move(sum);
                }
            exact_power = std::move(next);
            ++exact_k;
        }
        return true;
    }

    ProductReport judge_power(const Matrix& p, int decimals) {
        ProductReport report;
        std::vector<Doubtful> doubtful;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (exact && std::isfinite(p[i][j])) continue;
                if (!exact && vouched(p[i][j], error[i][j], decimals)) continue;
                doubtful.push_back({i, j, NAN});
            }
        if (doubtful.empty()) return report;
        EntryTally tally;
        if (places >= 0 && k * places < 1000) {
            if (whole_a.rows == 0) {
                whole_a = Matrix(n, n);
                for (int i = 0; i < n; ++i)
                    for (int j = 0; j < n; ++j) whole_a[i][j] = std::nearbyint(a[i][j] * kTens[places]);
            }
            std::vector<__int128> values;
            // About as much work as eight products of the order at most, or 3e9 multiply-adds.
            const double work = std::max(3e9, 8.0 * n * n * n);
            if (exact_power_entries(whole_a, n, k, doubtful, work, values)) {
                // Most print their exact value already: only the others take a decimal.
                std::vector<Decimal> exact_values(values.size());
                std::vector<char> settled(values.size(), 0);
                for (std::size_t e = 0; e < values.size(); ++e) {
                    const Doubtful& x = doubtful[e];
                    settled[e] = prints_exact_value(values[e], k * places, p[x.i][x.j], decimals);
                    if (!settled[e]) exact_values[e] = decimal_of(values[e], k * places);
                }
                apply_exact(report, tally, p, doubtful, exact_values, decimals, &settled);
                report.warning = tally.lines();
                return report;
            }
        }
        if (!exact_to(k)) {
            for (const Doubtful& e : doubtful) {
                if (std::isfinite(p[e.i][e.j])) {
                    ++tally.in_doubt;
                } else if (tally.beyond++ == 0) {
                    tally.beyond_i = e.i;
                    tally.beyond_j = e.j;
                    tally.beyond_value = "值无法确定";
                }
            }
            report.warning = tally.lines();
            return report;
        }
        std::vector<Decimal> exact_values;
        for (const Doubtful& e : doubtful) exact_values.push_back(at(exact_power, e.i, e.j));
        apply_exact(report, tally, p, doubtful, exact_values, decimals);
        report.warning = tally.lines();
        return report;
    }
};

PowerCheck::PowerCheck(const Matrix& a, int n, const std::vector<TypedDecimal>* typed)
    : s_(std::make_unique<State>(a, n, typed)) {
    State& s = *s_;
    s.a_row_norm.resize(n);
    for (int i = 0; i < n; ++i) {
        LineBound l = line_of(n, [&](int k) { return a[i][k]; });
        s.a_row_norm[i] = l.norm;
        s.a_low = std::min(s.a_low, l.low);
        s.a_typed = s.a_typed && l.typed;
        s.finite = s.finite && l.finite;
    }
    // A number typed otherwise than as its double's shortest decimal is not its double.
    bool shortest = true;
    if (typed)
        for (const TypedDecimal& t : *typed) shortest = shortest && typed_as_shortest(t);
    s.a_typed = s.a_typed && shortest;
    // A as short decimals: their integers' powers are exact by residues.
    if (shortest && s.finite) {
        int places = 0;
        double big = 0;
        bool short_all = true;
        for (int i = 0; i < n && short_all; ++i)
            for (int j = 0; j < n && short_all; ++j) short_all = take_places(a[i][j], places, big);
        if (short_all) s.places = places;
    }
    s.exact = s.a_typed;
}

PowerCheck::~PowerCheck() = default;

ProductReport PowerCheck::step(const Matrix& previous, const Matrix& next, int decimals) {
    State& s = *s_;
    if (!s.finite) return {};
    const int n = s.n;
    if (s.exact) {
        // The powers so far exact: this one too where no sum can have been rounded.
        int p_low = 1 << 20;
        bool fits = s.a_low > -(1 << 19);
        std::vector<double> col(n, 0.0);
        for (int m = 0; m < n && fits; ++m)
            for (int j = 0; j < n; ++j) {
                double v = previous[m][j];
                col[j] += v * v;
                if (v != 0) p_low = std::min(p_low, lowest_bit(v));
            }
        const int g = s.a_low + p_low;
        double largest_row = 0, largest_col = 0;
        for (double v : s.a_row_norm) largest_row = std::fmax(largest_row, v);
        for (double v : col) largest_col = std::fmax(largest_col, v);
        double t = largest_row * std::sqrt(largest_col * (1 + (n + 4) * kUnit)) * (1 + 8 * kUnit);
        if (!(fits && g >= -1074 && g < 900 && t < std::ldexp(1.0, 53 + g) && t < 0x1p1000)) {
            s.exact = false;
            s.start_bound(s.k);
        }
    }
    if (s.k == 1) {
        // A A is a product like any other: judged as the product screen judges one (its exact
        // ties settled). The bound E for later steps is formed from A when one is needed.
        ++s.k;
        return check_product(s.a, n, n, s.a, n, next, decimals, s.typed, s.typed);
    }
    if (!s.exact) {
        if (s.error_k == 0) s.start_bound(1);
        // E_2 from E_1 and P_1 = A, where the first step left it unformed.
        if (s.error_k < s.k) s.carry_bound(s.a);
        s.carry_bound(previous);
    }
    ++s.k;
    return s.judge_power(next, decimals);
}

ProductReport PowerCheck::show(const Matrix& p, int decimals) {
    State& s = *s_;
    if (!s.finite) return {};
    // A^2 as the step judged it, at these decimals.
    if (s.k == 2) return check_product(s.a, s.n, s.n, s.a, s.n, p, decimals, s.typed, s.typed);
    if (!s.exact && s.error_k == 0) s.start_bound(1);
    return s.judge_power(p, decimals);
}
