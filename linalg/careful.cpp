// The checks of linalg/careful.h.
//
// Right means: the printed decimals of the exact value of the typed doubles, or nine
// significant digits where those decimals lie beyond a double's precision. A careful result
// is trusted where its error bound, (10 kappa rho + 1) n u |value| (kappa the condition
// estimate, rho the growth of the pivoted elimination, u the unit roundoff of the arithmetic
// it ran in), is below a fiftieth of the last digit that must be right.
#include "linalg/careful.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "linalg/condition_estimate.h"
#include "linalg/elimination.h"
#include "linalg/kernel_threads.h"
#include "linalg/matrix_io.h"
#include "platform/double_double.h"

namespace {

// Orders up to this always get the double-double computation: it costs less than reading
// and echoing the matrix. Beyond it the careful path runs on the cheap sign only.
constexpr int kSmallOrder = 64;
// The growth of the stated elimination beyond which it may have lost digits that matter.
constexpr double kGrowthLimit = 1e3;
constexpr double kDoubleU = 0x1p-53;
constexpr double kDdU = 0x1p-104;

const char kReplaced[] =
    "警告：顺序消元的主元过小，损失了精度，以上结果已改用列主元消元重新计算！\n";
const char kSingularCalledRegular[] =
    "警告：该矩阵是奇异的，顺序消元因舍入误差把它当作了非奇异矩阵，其结果不可信！\n";
const char kRegularCalledSingular[] =
    "警告：该矩阵并非奇异，顺序消元误判它为奇异，以上结果由列主元消元算出！\n";
const char kBeyondRange[] = "警告：部分结果超出了双精度数的范围，以上结果可能不准确！\n";
const char kNearlySingular[] =
    "警告：列主元消元发现该矩阵奇异或接近奇异，以上结果不可信！\n";

std::string ill_conditioned(double kappa) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "警告：矩阵的条件数约为%.1e，以上结果的后几位数字可能不准！\n", kappa);
    return text;
}

// The printed text, with a minus before nothing but zeros taken as no sign.
std::string printed(double x, int decimals) {
    std::string s;
    append_fixed(s, x, decimals);
    if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);
    return s;
}

// The last digit that must be right when x is printed with `decimals`.
double last_digit(double x, int decimals) {
    const double unit = std::pow(10.0, -decimals);
    const double ax = std::fabs(x);
    if (ax * 0x1p-52 <= unit || !std::isfinite(ax)) return unit;
    return std::pow(10.0, std::floor(std::log10(ax)) - 8);
}

bool trusted(double x, double error, int decimals) {
    return std::isfinite(x) && error <= 0.02 * last_digit(x, decimals);
}

// Whether x, printed with `decimals` (6 or 10), is right wherever within err of it the exact
// value lies: no rounding boundary of those decimals in [x - err, x + err]; where they lie
// beyond a double's precision, err small against the ninth significant digit.
bool vouched(double x, double err, int decimals) {
    const double unit = decimals == 6 ? 1e-6 : 1e-10;
    if (!std::isfinite(x) || !(err < HUGE_VAL)) return false;
    const double ax = std::fabs(x);
    if (ax * 0x1p-52 > unit) return trusted(x, err, decimals);
    // The distance to the nearest boundary, from x scaled to units (its rounding, below
    // s 2^-52 units, taken off); only near a boundary are the two ends printed.
    const double s = ax / unit;
    const double gap = std::fabs(s - std::floor(s) - 0.5) - s * 0x1p-51 - 1e-6;
    if (gap * unit > err) return true;
    const double wide = err + 4 * kDoubleU * ax;
    return printed(x - wide, decimals) == printed(x + wide, decimals);
}

// A value m 2^e, m in [0.5, 1) or 0, so that a product of many pivots neither overflows nor
// underflows before its end.
struct Scaled {
    DoubleDouble m{1.0, 0.0};
    long e = 0;
    void times(DoubleDouble x) {
        m = m * x;
        if (m.hi == 0.0) return;
        int k;
        std::frexp(m.hi, &k);
        m.hi = std::ldexp(m.hi, -k);
        m.lo = std::ldexp(m.lo, -k);
        e += k;
    }
    double value() const {
        if (m.hi == 0.0) return 0.0;
        if (e > 2000) return std::copysign(HUGE_VAL, m.hi);
        if (e < -2000) return std::copysign(0.0, m.hi);
        return std::ldexp(m.hi + m.lo, static_cast<int>(e));
    }
    double log10_abs() const { return std::log10(std::fabs(m.hi)) + e * std::log10(2.0); }
};

std::string overflowed(const Scaled& d) {
    const double l = d.log10_abs();
    double exponent = std::floor(l);
    double mantissa = std::pow(10.0, l - exponent);
    if (mantissa >= 9.9999999995) {
        mantissa /= 10;
        exponent += 1;
    }
    char text[200];
    std::snprintf(text, sizeof text, "警告：行列式的值超出了双精度数的范围，约为%s%.8fe+%.0f！\n",
                  d.m.hi < 0 ? "-" : "", mantissa, exponent);
    return text;
}

// P R A C = L U in double-double: R and C powers of two (exact) that bring each row's largest
// entry, then each column's, into [0.5, 1), so grading costs the bounds nothing; P from
// partial pivoting.
struct DdLU {
    int n = 0;
    std::vector<DoubleDouble> lu;
    std::vector<int> perm;     // row i of the factors is row perm[i] of A
    std::vector<int> row_exp;  // row i of A was multiplied by 2^-row_exp[i]
    std::vector<int> col_exp;  // then column k by 2^-col_exp[k]
    int sign = 1;
    bool singular = false;
    double growth = 1;
    double norm1 = 0;  // of R A C
    DoubleDouble& at(int i, int k) { return lu[static_cast<std::size_t>(i) * n + k]; }
};

DdLU dd_lu(const Matrix& a, int n) {
    DdLU f;
    f.n = n;
    f.lu.resize(static_cast<std::size_t>(n) * n);
    f.perm.resize(n);
    f.row_exp.assign(n, 0);
    f.col_exp.assign(n, 0);
    for (int i = 0; i < n; ++i) {
        f.perm[i] = i;
        double big = 0;
        for (int k = 0; k < n; ++k) big = std::fmax(big, std::fabs(a[i][k]));
        if (big > 0) std::frexp(big, &f.row_exp[i]);
        for (int k = 0; k < n; ++k) f.at(i, k) = {std::ldexp(a[i][k], -f.row_exp[i]), 0.0};
    }
    double largest = 0;
    for (int k = 0; k < n; ++k) {
        double big = 0, sum = 0;
        for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(f.at(i, k).hi));
        if (big > 0) std::frexp(big, &f.col_exp[k]);
        for (int i = 0; i < n; ++i) {
            double& v = f.at(i, k).hi;
            v = std::ldexp(v, -f.col_exp[k]);
            sum += std::fabs(v);
            largest = std::fmax(largest, std::fabs(v));
        }
        f.norm1 = std::fmax(f.norm1, sum);
    }
    double biggest = largest;
    for (int i = 0; i < n; ++i) {
        progress_check();
        int p = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(f.at(j, i).hi) > std::fabs(f.at(p, i).hi)) p = j;
        if (f.at(p, i).hi == 0.0) {
            f.singular = true;
            return f;
        }
        if (p != i) {
            for (int k = 0; k < n; ++k) std::swap(f.at(i, k), f.at(p, k));
            std::swap(f.perm[i], f.perm[p]);
            f.sign = -f.sign;
        }
        const DoubleDouble pivot = f.at(i, i);
        for (int j = i + 1; j < n; ++j) {
            const DoubleDouble l = f.at(j, i) / pivot;
            f.at(j, i) = l;
            if (l.hi == 0.0) continue;
            for (int k = i + 1; k < n; ++k) {
                f.at(j, k) = f.at(j, k) - l * f.at(i, k);
                biggest = std::fmax(biggest, std::fabs(f.at(j, k).hi));
            }
        }
    }
    f.growth = largest > 0 ? biggest / largest : 1;
    return f;
}

double kappa_of(DdLU& f) {
    Matrix lu(f.n, f.n);
    for (int i = 0; i < f.n; ++i)
        for (int k = 0; k < f.n; ++k) lu[i][k] = f.at(i, k).hi;
    return f.norm1 * inverse_norm1_estimate(lu, f.n);
}

Scaled dd_determinant(DdLU& f) {
    Scaled d;
    if (f.singular) {
        d.m = {0.0, 0.0};
        return d;
    }
    long exp = 0;
    for (int i = 0; i < f.n; ++i) {
        d.times(f.at(i, i));
        exp += f.row_exp[i] + f.col_exp[i];
    }
    d.e += exp;
    if (f.sign < 0) d.m = -d.m;
    return d;
}

// x = A^-1 b for one column of b, rounded to double, and err[i], a bound on |error of x[i]|
// for the relative backward error `rel` of the factors. The column is brought to a largest
// entry in [0.5, 1) first, so no product leaves the range where it is exact; where A's row
// scales would then take an entry beyond 2^900 (1 in a row of A scaled by 2^1030), the column
// is scaled down further, just enough, as Dekker's splitting overflows from about 2^996.
void dd_solve(DdLU& f, const Matrix& b, int column, double rel, std::vector<double>& x,
              std::vector<double>& err) {
    const int n = f.n;
    double big = 0;
    for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(b[i][column]));
    int scale = 0;
    if (big > 0) std::frexp(big, &scale);
    for (int i = 0; i < n; ++i) {
        if (b[i][column] == 0.0 || !std::isfinite(b[i][column])) continue;
        int e;
        std::frexp(b[i][column], &e);
        scale = std::max(scale, e - f.row_exp[i] - 900);
    }
    std::vector<DoubleDouble> y(n);
    for (int i = 0; i < n; ++i)
        y[i] = {std::ldexp(b[f.perm[i]][column], -f.row_exp[f.perm[i]] - scale), 0.0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < i; ++k) y[i] = y[i] - f.at(i, k) * y[k];
    for (int i = n - 1; i >= 0; --i) {
        for (int k = i + 1; k < n; ++k) y[i] = y[i] - f.at(i, k) * y[k];
        y[i] = y[i] / f.at(i, i);
    }
    // y solves (R A C) y = R b: x = C y, and y's error is within rel ||y||.
    double y_norm = 0;
    for (int i = 0; i < n; ++i) y_norm = std::fmax(y_norm, std::fabs(y[i].hi));
    x.resize(n);
    err.resize(n);
    for (int i = 0; i < n; ++i) {
        x[i] = std::ldexp(y[i].hi + y[i].lo, scale - f.col_exp[i]);
        err[i] = std::ldexp(rel * y_norm, scale - f.col_exp[i]);
    }
}

// P A = L U with the fast kernels, L's multipliers put in their place, P as swaps.
struct FastLU {
    Matrix lu;
    std::vector<int> swaps;
    bool singular = false;
    double growth = 1;
};

FastLU fast_lu(Matrix lu, int n, double largest_a) {
    FastLU f;
    f.swaps.resize(n);
    f.singular = !eliminate_forward_pivoting(lu, n, f.swaps.data());
    if (!f.singular) {
        for (int j = 1; j < n; ++j)
            for (int i = 0; i < j; ++i) lu[j][i] /= lu[i][i];
        f.growth = largest_a > 0 ? largest_upper(lu, n, n) / largest_a : 1;
    }
    f.lu = std::move(lu);
    return f;
}

// The largest |a[i][k]| over rows 0 ... n-1 and columns from(i) ... w-1, in parallel parts
// (a pass over memory: counted as several operations an element); NaN when one of them is
// a NaN or infinite. visit(i) sees each row first, on the thread that scans it, so a copy
// made there costs no second pass.
template <class From, class Visit = void (*)(int)>
double largest_over(const Matrix& a, int n, int w, From from, Visit visit = [](int) {}) {
    const int parts = parts_for(8.0 * n * static_cast<double>(w), n);
    std::vector<double> part_max(parts, 0.0);
    run_parts(parts, [&](int p) {
        double m = 0;
        bool nan = false;
        const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
        const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
        for (int i = i0; i < i1; ++i) {
            visit(i);
            const double* r = a[i];
            for (int k = from(i); k < w; ++k) {
                const double v = std::fabs(r[k]);
                m = v > m ? v : m;
                nan |= r[k] != r[k];
            }
        }
        part_max[p] = nan || std::isinf(m) ? NAN : m;
    });
    double m = 0;
    for (double v : part_max) {
        if (std::isnan(v)) return NAN;
        m = std::fmax(m, v);
    }
    return m;
}

double largest_entry(const Matrix& a, int n, int w) {
    return largest_over(a, n, w, [](int) { return 0; });
}

// Columns of B up to which the large orders solve with the factors and refine, rather than
// reduce [P A | P B] again.
constexpr int kRefinedColumns = 16;

// x := (L U)^-1 P x, P given as the original row of each position.
void lu_solve(const Matrix& lu, const std::vector<int>& order, std::vector<double>& x) {
    const int n = static_cast<int>(order.size());
    std::vector<double> y(n);
    for (int i = 0; i < n; ++i) y[i] = x[order[i]];
    for (int i = 0; i < n; ++i) {
        const double* r = lu[i];
        double s = y[i];
        for (int k = 0; k < i; ++k) s -= r[k] * y[k];
        y[i] = s;
    }
    for (int i = n - 1; i >= 0; --i) {
        const double* r = lu[i];
        double s = y[i];
        for (int k = i + 1; k < n; ++k) s -= r[k] * y[k];
        y[i] = s / r[i];
    }
    x = std::move(y);
    progress_check();
}

// Column c of X from the pivoted factors, refined: the residual b - A x in double-double,
// its correction from the factors, for at most four steps. Converging (rel < 0.1), the
// error left is below the last correction; otherwise only rel ||x|| bounds it.
void refine_column(const Matrix& a, const Matrix& lu, const std::vector<int>& order,
                   const Matrix& b, int c, double rel, Matrix& result, Matrix& bound) {
    const int n = a.rows;
    std::vector<double> x(n), d(n);
    for (int i = 0; i < n; ++i) x[i] = b[i][c];
    lu_solve(lu, order, x);
    double last = HUGE_VAL;
    for (int step = 0; step < 4; ++step) {
        const int parts = parts_for(20.0 * n * n, n);
        run_parts(parts, [&](int p) {
            const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
            const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
            for (int i = i0; i < i1; ++i) {
                DoubleDouble r{b[i][c], 0.0};
                const double* ai = a[i];
                for (int k = 0; k < n; ++k) r = r - two_prod(ai[k], x[k]);
                d[i] = r.hi + r.lo;
            }
        });
        lu_solve(lu, order, d);
        double d_norm = 0, x_norm = 0;
        for (int i = 0; i < n; ++i) {
            d_norm = std::fmax(d_norm, std::fabs(d[i]));
            x_norm = std::fmax(x_norm, std::fabs(x[i]));
        }
        if (!(d_norm < last)) break;  // no longer converging: the last x stands
        last = d_norm;
        for (int i = 0; i < n; ++i) {
            bound[i][c] = std::fabs(d[i]) + 2 * kDoubleU * std::fabs(x[i] + d[i]);
            x[i] += d[i];
        }
        if (d_norm <= kDoubleU * x_norm) break;
    }
    double x_norm = 0;
    for (int i = 0; i < n; ++i) {
        result[i][n + c] = x[i];
        x_norm = std::fmax(x_norm, std::fabs(x[i]));
    }
    // Without a correction taken, or without convergence, only the condition bounds it.
    if (!(rel < 0.1) || last == HUGE_VAL)
        for (int i = 0; i < n; ++i) bound[i][c] = std::fmax(bound[i][c], (rel + 1) * x_norm);
}

// The sum of r[k] y[k] over k0 <= k < k1, in four sums side by side.
double dot(const double* r, const double* y, int k0, int k1) {
    double s[4] = {0, 0, 0, 0};
    int k = k0;
    for (; k + 4 <= k1; k += 4)
        for (int t = 0; t < 4; ++t) s[t] += r[k + t] * y[k + t];
    for (; k < k1; ++k) s[0] += r[k] * y[k];
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// x := (L U)^-1 x, for the check's corrections only (their rounding is bounded there, not
// their bits).
void quick_solve(const Matrix& lu, std::vector<double>& x) {
    solve_with_factors(lu, static_cast<int>(x.size()), x);
}

// d := (L U)^-1 (rhs - A x), the residual in double-double from the typed A.
void correction(const Matrix& a, const Matrix& lu, const std::vector<DoubleDouble>& rhs,
                const std::vector<DoubleDouble>& x, std::vector<DoubleDouble>& residual,
                std::vector<double>& d) {
    const int n = a.rows;
    d.resize(n);
    residual.resize(n);
    // x's halves for the exact products, split once for every row.
    std::vector<DoubleDouble> halves(n);
    for (int k = 0; k < n; ++k) halves[k] = split(x[k].hi);
    const int parts = parts_for(20.0 * n * n, n);
    run_parts(parts, [&](int p) {
        const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
        const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
        for (int i = i0; i < i1; ++i) {
            // Four compensated sums side by side (Ogita, Rump and Oishi's Dot2: as accurate
            // as in twice the precision), so no one chain of additions sets the pace.
            double sum[4] = {rhs[i].hi, 0, 0, 0}, err[4] = {rhs[i].lo, 0, 0, 0};
            const double* ai = a[i];
            auto add = [&](int t, int k) {
                const double av = ai[k];
                const double p = av * x[k].hi;
                const DoubleDouble as = split(av), xk = halves[k];
                const double e = ((as.hi * xk.hi - p) + as.hi * xk.lo + as.lo * xk.hi) +
                                 as.lo * xk.lo;
                const DoubleDouble q = two_sum(sum[t], -p);
                sum[t] = q.hi;
                err[t] += q.lo - e - av * x[k].lo;
            };
            int k = 0;
            for (; k + 4 <= n; k += 4)
                for (int t = 0; t < 4; ++t) add(t, k + t);
            for (; k < n; ++k) add(0, k);
            residual[i] = (two_sum(sum[0], sum[1]) + two_sum(sum[2], sum[3])) +
                          ((err[0] + err[1]) + (err[2] + err[3]));
            d[i] = residual[i].hi + residual[i].lo;
        }
    });
    quick_solve(lu, d);
}

// d2 := (L U)^-1 (r - A d1), the residual left after the correction d1 of the residual r.
// A d1 in double errs by about n u |A| |d1|, which is no more than what d2 is to measure (the
// error of d1, some kappa u |d1|), so d2 can only come out larger for it.
void second_correction(const Matrix& a, const Matrix& lu, const std::vector<DoubleDouble>& r,
                       const std::vector<double>& d1, std::vector<double>& d2) {
    const int n = a.rows;
    d2.resize(n);
    const int parts = parts_for(2.0 * n * n, n);
    run_parts(parts, [&](int p) {
        const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
        const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
        for (int i = i0; i < i1; ++i) {
            const DoubleDouble left = r[i] + -dot(a[i], d1.data(), 0, n);
            d2[i] = left.hi + left.lo;
        }
    });
    quick_solve(lu, d2);
}

double largest_of(const std::vector<double>& v) {
    double m = 0;
    for (double e : v) m = std::fmax(m, std::fabs(e));
    return m;
}

// Random combinations of the columns that check a wide X: each finds the error of X v for
// signs v, which is large in row i where an entry of that row's error is, unless its terms
// cancel; with several v, all of them cancelling is unlikely.
constexpr int kCombinations = 4;

// The stated [I | X] of an order beyond kSmallOrder whose elimination showed no growth,
// checked with the factors A = L U it met. For a solution x of one column, the correction
// d = (L U)^-1 (b - A x) with the residual in double-double is the error of x to first
// order; a second one, of what is left of the residual after d, tells how far the first is
// off and whether refinement converges at all (it does not where the condition times the
// growth is near 1/u, so there no bound is claimed). x stands where every entry prints the
// same wherever within |d_i| + 10 ||d2|| its exact value lies. Up to kRefinedColumns
// columns each is checked so; a wider X (the inverse) through X v for kCombinations sign
// vectors v, the bound of row i kCombinations times the largest error of (X v)_i.
bool stated_holds(const Matrix& a, int n, const Matrix& b, int m, const Matrix& stated,
                  const Matrix& lu) {
    // The "I" printed must be the identity's digits.
    const int parts = parts_for(2.0 * n * n, n);
    std::vector<char> off(parts, 0);
    run_parts(parts, [&](int p) {
        const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
        const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
        double worst = 0;
        bool nan = false;
        for (int i = i0; i < i1; ++i) {
            const double* r = stated[i];
            for (int k = 0; k < n; ++k) {
                const double v = std::fabs(r[k] - (i == k ? 1.0 : 0.0));
                worst = v > worst ? v : worst;
                nan |= v != v;
            }
        }
        off[p] = nan || !(worst < 0.4e-10);
    });
    for (char o : off)
        if (o) return false;
    const bool by_column = m <= kRefinedColumns;
    const int vectors = by_column ? m : kCombinations;
    std::vector<DoubleDouble> rhs(n), x(n);
    std::vector<DoubleDouble> residual;
    std::vector<double> d1, d2, row_err(n, 0.0);
    std::uint64_t seed = 0x9e3779b97f4a7c15ull;
    std::vector<double> v(m);
    for (int t = 0; t < vectors; ++t) {
        if (by_column) {
            for (int i = 0; i < n; ++i) {
                rhs[i] = {b[i][t], 0.0};
                x[i] = {stated[i][n + t], 0.0};
            }
        } else {
            for (int k = 0; k < m; ++k) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                v[k] = (seed >> 63) ? 1.0 : -1.0;
            }
            const int parts = parts_for(8.0 * n * m, n);
            run_parts(parts, [&](int p) {
                const int i0 = static_cast<int>(static_cast<long long>(n) * p / parts);
                const int i1 = static_cast<int>(static_cast<long long>(n) * (p + 1) / parts);
                for (int i = i0; i < i1; ++i) {
                    DoubleDouble y{0.0, 0.0}, c{0.0, 0.0};
                    const double* si = stated[i] + n;
                    const double* bi = b[i];
                    for (int k = 0; k < m; ++k) {
                        y = y + v[k] * si[k];
                        c = c + v[k] * bi[k];
                    }
                    x[i] = y;
                    rhs[i] = c;
                }
            });
        }
        correction(a, lu, rhs, x, residual, d1);
        second_correction(a, lu, residual, d1, d2);
        const double n1 = largest_of(d1), n2 = largest_of(d2);
        if (!std::isfinite(n1) || !std::isfinite(n2) || !(n2 <= 0.1 * n1 || n2 == 0.0))
            return false;
        if (by_column) {
            for (int i = 0; i < n; ++i)
                if (!vouched(stated[i][n + t], std::fabs(d1[i]) + 10 * n2, 10)) return false;
        } else {
            for (int i = 0; i < n; ++i)
                row_err[i] = std::fmax(row_err[i], std::fabs(d1[i]) + 10 * n2);
        }
    }
    if (!by_column)
        for (int i = 0; i < n; ++i) {
            const double err = kCombinations * row_err[i];
            const double* si = stated[i] + n;
            for (int k = 0; k < m; ++k)
                if (!vouched(si[k], err, 10)) return false;
        }
    return true;
}

// The factors the forward elimination of a determinant left, summed up in one pass: U on and
// above the diagonal, and below it a[j][k], j > k, the entry pivot k eliminated, which divided
// by the pivot is the multiplier L[j][k] used, bit for bit.
struct FactorSums {
    double largest_u = 0;  // the largest |U entry|, NaN where one is a NaN or infinite
    double l_norm = 0;     // ||L||_inf, the unit diagonal included
    double u_norm = 0;     // ||U||_inf
};

// The sum of |r[k]| w[k] (or of |r[k]| without w) over k0 <= k < k1, and the largest |r[k]|
// into `largest`, in four sums side by side.
double abs_sum(const double* r, const double* w, int k0, int k1, double& largest) {
    double s[4] = {0, 0, 0, 0}, m[4] = {0, 0, 0, 0};
    int k = k0;
    for (; k + 4 <= k1; k += 4)
        for (int t = 0; t < 4; ++t) {
            const double v = std::fabs(r[k + t]);
            s[t] += w ? v * w[k + t] : v;
            m[t] = v > m[t] ? v : m[t];
        }
    for (; k < k1; ++k) {
        const double v = std::fabs(r[k]);
        s[0] += w ? v * w[k] : v;
        m[0] = v > m[0] ? v : m[0];
    }
    largest = std::fmax(std::fmax(m[0], m[1]), std::fmax(m[2], m[3]));
    return (s[0] + s[1]) + (s[2] + s[3]);
}

FactorSums factor_sums(const Matrix& a, int n) {
    std::vector<double> inverse_pivot(n);
    for (int k = 0; k < n; ++k) inverse_pivot[k] = 1 / std::fabs(a[k][k]);
    const int parts = parts_for(8.0 * n * n, n);
    std::vector<FactorSums> part(parts);
    run_parts(parts, [&](int p) {
        FactorSums f;
        bool nan = false;
        for (int i = static_cast<int>(static_cast<long long>(n) * p / parts);
             i < static_cast<int>(static_cast<long long>(n) * (p + 1) / parts); ++i) {
            double row_max, unused;
            const double u = abs_sum(a[i], nullptr, i, n, row_max);
            const double l = 1 + abs_sum(a[i], inverse_pivot.data(), 0, i, unused);
            nan |= !std::isfinite(u);
            f.largest_u = std::fmax(f.largest_u, row_max);
            f.u_norm = std::fmax(f.u_norm, u);
            f.l_norm = std::fmax(f.l_norm, l);
        }
        if (nan) f.largest_u = NAN;
        part[p] = f;
    });
    FactorSums all;
    for (const FactorSums& f : part) {
        if (std::isnan(f.largest_u)) {
            all.largest_u = NAN;
            return all;
        }
        all.largest_u = std::fmax(all.largest_u, f.largest_u);
        all.l_norm = std::fmax(all.l_norm, f.l_norm);
        all.u_norm = std::fmax(all.u_norm, f.u_norm);
    }
    return all;
}

// Puts L in place of what the determinant's elimination left below the diagonal (the unit
// diagonal unstored), for the factors of A = L U.
void multipliers_in_place(Matrix& a, int n) {
    std::vector<double> pivot(n);
    for (int k = 0; k < n; ++k) pivot[k] = a[k][k];
    const int parts = parts_for(8.0 * n * n, n);
    run_parts(parts, [&](int p) {
        for (int j = static_cast<int>(static_cast<long long>(n) * p / parts);
             j < static_cast<int>(static_cast<long long>(n) * (p + 1) / parts); ++j) {
            double* r = a[j];
            for (int k = 0; k < j; ++k) r[k] /= pivot[k];
        }
    });
}

}  // namespace

double largest_upper(const Matrix& a, int n, int w) {
    return largest_over(a, n, w, [](int i) { return i; });
}

KeptMatrix keep_for_check(const Matrix& a, int n) {
    KeptMatrix kept;
    kept.a = Matrix::uncleared(a.rows, a.cols);
    const std::size_t row_bytes = a.stride * sizeof(double);
    std::vector<double> margins(n);
    kept.largest = largest_over(a, n, n, [](int) { return 0; }, [&](int i) {
        std::memcpy(kept.a[i], a[i], row_bytes);
        margins[i] = row_margin(a[i], i, n);
    });
    kept.margin = n > 0 ? *std::min_element(margins.begin(), margins.end()) : 0;
    return kept;
}

CheckedValue check_determinant(KeptMatrix& kept, Matrix& eliminated, int n, double stated,
                               bool exchanged) {
    CheckedValue out;
    out.value = stated;
    Matrix& typed = kept.a;
    // Infinities and NaNs typed have no exact value to be right about.
    const double largest_a = n < 1 ? NAN : kept.largest;
    if (std::isnan(largest_a)) return out;
    Scaled careful;
    double error = 0;
    double kappa = 0;
    bool exact_zero = false;
    if (n <= kSmallOrder) {
        DdLU f = dd_lu(typed, n);
        careful = dd_determinant(f);
        if (f.singular) {
            exact_zero = exactly_singular(typed, n) == 1;
            kappa = HUGE_VAL;
        } else {
            kappa = kappa_of(f);
            error = (10 * kappa * f.growth + 1) * n * kDdU;
        }
        if (!exact_zero && !(error < 1e-3)) {
            exact_zero = exactly_singular(typed, n) == 1;
        }
    } else {
        // The stated elimination's own diagonal, kept in range, tells a false overflow or
        // underflow of its product; its growth tells whether it lost digits.
        Scaled own;
        bool early = false;
        for (int i = 0; i < n && !early; ++i) {
            own.times({eliminated[i][i], 0.0});
            early = eliminated[i][i] == 0.0;
        }
        const FactorSums sums = factor_sums(eliminated, n);
        const double growth = largest_a > 0 ? sums.largest_u / largest_a : 1;
        const bool in_range = std::isfinite(stated) &&
                              (std::fabs(stated) >= 0x1p-1022 || own.log10_abs() < -300);
        if (!early && !exchanged && growth <= kGrowthLimit && in_range) {
            // Its error, from the factors it left and the condition: where the printed digits
            // hold within it, the stated value stands. ||A^-1|| comes from Varah's bound where
            // A is strictly dominant by rows (no pass over the factors), otherwise, or where
            // that bound is too coarse, from the estimate on the factors.
            const double lu_norm = sums.l_norm * sums.u_norm;
            auto holds_with = [&](double inverse_norm) {
                const double bound = (10 * inverse_norm * lu_norm + 1) * n * kDoubleU;
                return bound < 0.1 && vouched(stated, bound * std::fabs(stated), 6);
            };
            if (kept.margin > 0 && holds_with(1 / kept.margin)) return out;
            multipliers_in_place(eliminated, n);
            if (holds_with(inverse_norm_inf_estimate(eliminated, n))) return out;
        }
        if (!early && growth <= kGrowthLimit && std::isinf(stated) && own.value() == stated) {
            // Out of range for a double, the value itself: nothing can print it.
            out.warning = overflowed(own);
            return out;
        }
        const double a_norm = norm1(typed, n);
        FastLU f = fast_lu(std::move(typed), n, largest_a);
        if (f.singular) {
            careful.m = {0.0, 0.0};
            kappa = HUGE_VAL;
        } else {
            int sign = 1;
            for (int i = 0; i < n; ++i) {
                careful.times({f.lu[i][i], 0.0});
                if (f.swaps[i] != i) sign = -sign;
            }
            if (sign < 0) careful.m = -careful.m;
            kappa = a_norm * inverse_norm1_estimate(f.lu, n);
            error = (10 * kappa * f.growth + 1) * n * kDoubleU;
        }
    }
    const double value = careful.value();
    const bool careful_zero = careful.m.hi == 0.0;
    if (exact_zero || careful_zero) {
        if (printed(stated, 6) != printed(0.0, 6)) {
            out.value = 0.0;
            out.warning = exact_zero ? kReplaced : kNearlySingular;
        }
        return out;
    }
    if (std::isinf(value)) {
        out.value = value;
        out.warning = overflowed(careful);
        return out;
    }
    const bool good = vouched(value, error * std::fabs(value), 6);
    if (good && printed(stated, 6) == printed(value, 6)) return out;
    out.value = value;
    out.warning = good ? std::string(kReplaced) : ill_conditioned(kappa);
    return out;
}

// Whether [I | X] x and y print alike, entry by entry.
bool same_print(const Matrix& x, const Matrix& y, int n, int w) {
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < w; ++k)
            if (printed(x[i][k], 10) != printed(y[i][k], 10)) return false;
    return true;
}

// The verdict on the careful [I | X] (its X part filled in, with a bound on each entry's
// error) against what the stated method printed.
void finish(CheckedSolution& out, int n, int m, const Matrix* stated, double kappa,
                        bool singular, Matrix result, const Matrix& bound, const Matrix& a) {
    const int w = n + m;
    if (!singular) {
        for (int i = 0; i < n; ++i)
            for (int k = 0; k < n; ++k) result[i][k] = i == k ? 1.0 : 0.0;
    }

    // Beyond a double's range no printed number can be right: print the careful result where
    // the stated one prints otherwise, and say so.
    bool beyond = false;
    for (int i = 0; i < n && !singular && !beyond; ++i)
        for (int c = 0; c < m && !beyond; ++c) beyond = !std::isfinite(result[i][n + c]);
    if (beyond) {
        // One line for all: the finite entries' bounds, normwise, mean little beside
        // entries this large (a diagonal matrix would get a condition warning).
        out.warning = kBeyondRange;
        // The stated result stands unless an entry of the careful one, trusted, prints
        // otherwise (an untrusted one cannot contradict it).
        bool contradicted = !stated;
        for (int i = 0; i < n && !contradicted; ++i)
            for (int c = 0; c < m && !contradicted; ++c) {
                const double v = result[i][n + c];
                const bool sure = !std::isfinite(v) || vouched(v, bound[i][c], 10);
                contradicted = sure && printed((*stated)[i][n + c], 10) != printed(v, 10);
            }
        if (contradicted) {
            out.replaced = true;
            out.result = std::move(result);
        }
        return;
    }

    bool good = !singular && std::isfinite(kappa);
    for (int c = 0; c < m && good; ++c)
        for (int i = 0; i < n && good; ++i)
            good = vouched(result[i][n + c], bound[i][c], 10);
    // Where no double computation can be trusted, whether A is singular decides.
    int exact = -1;
    if (!good && n <= kSmallOrder) exact = exactly_singular(a, n);
    if (exact == 1 || (singular && exact != 0)) {
        if (stated) {
            out.singular = true;
            out.warning = exact == 1 ? kSingularCalledRegular : kNearlySingular;
        }
        return;
    }
    if (singular) {
        // Regular, though the pivoted elimination met a zero: keep what was shown, warned.
        out.warning = kNearlySingular;
        return;
    }
    if (!stated) {
        out.replaced = true;
        out.result = std::move(result);
        out.warning = good ? std::string(kRegularCalledSingular) : ill_conditioned(kappa);
        return;
    }
    const bool same = same_print(*stated, result, n, w);
    if (good && same) return;
    out.replaced = true;
    out.result = std::move(result);
    out.warning = good ? std::string(kReplaced) : ill_conditioned(kappa);
    return;
}

bool check_uses_factors(int n) { return n > kSmallOrder; }

double keep_upper(const Matrix& a, int n, Matrix& factors) {
    return largest_over(a, n, n, [](int i) { return i; },
                        [&](int i) { std::copy(a[i] + i, a[i] + n, factors[i] + i); });
}

CheckedSolution check_solution(const Matrix& a, int n, const Matrix& b, int m,
                               const Matrix* stated, double largest_u, const Matrix* factors,
                               double largest_a, double largest_b) {
    CheckedSolution out;
    const int w = n + m;
    const bool small = n <= kSmallOrder &&
                       static_cast<double>(n) * n * m <= 1.0 * kSmallOrder * kSmallOrder * kSmallOrder;
    if (largest_a < 0) largest_a = largest_entry(a, n, n);
    if (largest_b < 0) largest_b = largest_entry(b, n, m);
    if (n < 1 || std::isnan(largest_a) || std::isnan(largest_b)) return out;
    if (!small && stated && largest_u <= kGrowthLimit * largest_a && factors &&
        factors->rows == n && stated_holds(a, n, b, m, *stated, *factors))
        return out;

    // The careful [I | X], its error bound per column, and its verdict.
    Matrix result(n, w);
    Matrix bound(n, m);  // a bound on the error of each entry of X
    double kappa = HUGE_VAL;
    bool singular = false;
    if (small) {
        DdLU f = dd_lu(a, n);
        singular = f.singular;
        if (!singular) {
            kappa = kappa_of(f);
            const double rel = (10 * kappa * f.growth + 1) * n * kDdU;
            std::vector<double> x, err;
            for (int c = 0; c < m; ++c) {
                dd_solve(f, b, c, rel, x, err);
                for (int i = 0; i < n; ++i) {
                    result[i][n + c] = x[i];
                    bound[i][c] = err[i];
                }
            }
        }
    } else {
        FastLU f = fast_lu(a.copy(), n, largest_a);
        singular = f.singular;
        if (!singular) {
            kappa = norm1(a, n) * inverse_norm1_estimate(f.lu, n);
            std::vector<int> order(n);
            for (int i = 0; i < n; ++i) order[i] = i;
            for (int i = 0; i < n; ++i) std::swap(order[i], order[f.swaps[i]]);
            if (m <= kRefinedColumns) {
                const double rel = 10 * kappa * f.growth * n * kDoubleU;
                for (int c = 0; c < m; ++c) refine_column(a, f.lu, order, b, c, rel, result, bound);
                finish(out, n, m, stated, kappa, false, std::move(result), bound, a);
                return out;
            }
            // [P A | P B] meets the same pivots in order: no exchange, no zero pivot.
            f.lu = Matrix();
            for (int i = 0; i < n; ++i) {
                for (int k = 0; k < n; ++k) result[i][k] = a[order[i]][k];
                for (int k = 0; k < m; ++k) result[i][n + k] = b[order[i]][k];
            }
            {
                ProgressStage forward(0.0, 0.5);
                eliminate_forward(result, n, w);
            }
            ProgressStage backward(0.5, 1.0);
            eliminate_backward(result, n, w);
            normalise_rows(result, n, w);
            const double rel = (10 * kappa * f.growth + 1) * n * kDoubleU;
            for (int c = 0; c < m; ++c) {
                double big = 0;
                for (int i = 0; i < n; ++i) big = std::fmax(big, std::fabs(result[i][n + c]));
                for (int i = 0; i < n; ++i) bound[i][c] = rel * big;
            }
        }
    }
    finish(out, n, m, stated, kappa, singular, std::move(result), bound, a);
    return out;
}
