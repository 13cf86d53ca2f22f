// The product's check. Every entry R[i][j] = fl(sum_k A[i][k] B[k][j]) of the stated order is
// off from the exact sum of the typed numbers by at most
//     (gamma_n + 2u + u^2) T + 2n 2^-1074,  T = sum_k |A[i][k]| |B[k][j]| <= |a_i| |b_j|
// (gamma_n = n u / (1 - n u): the roundings of the sum; 2u: the typed decimals' own rounding
// to doubles; the last term: products below the normal range), with T bounded by the
// Cauchy-Schwarz product of the row's and the column's 2-norms, which costs O(n^2). Where
// both the row and the column hold numbers that are exactly what was typed (doubles whose
// decimal expansion has at most 15 significant digits) and every term is a multiple of
// 2^(g_i + g_j) (their lowest bits), a T below 2^(53 + g_i + g_j) means no sum was rounded:
// the entry is exact. An entry is right where no rounding boundary of its printed decimals
// lies within its bound (beyond a double's precision: within half a unit of the ninth
// significant digit, as the determinant's). The few entries that the bound leaves in doubt,
// and those beyond a double's range, are summed exactly in decimal from the numbers as typed
// (linalg/check/decimal.h), in parallel parts.
//
// The power: with E_k a bound on |P_k - A^k| entrywise (A as typed),
//     E_k <= |A| ((gamma_n + u) |P_(k-1)| + (1 + u) E_(k-1)),  E_1 = u |A|,
// formed by one more product of non-negative matrices with the same kernel (its own
// rounding taken as a factor 1 + 2 gamma_n); none where A's numbers are exact and the powers
// stay exact as above. Entries it leaves in doubt take the exact power in decimal where that
// is small enough, and are warned otherwise.
#include "linalg/check/product_check.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "linalg/check/decimal.h"
#include "linalg/kernel_threads.h"
#include "linalg/product.h"

namespace {

constexpr double kU = 0x1p-53;
constexpr double kTiny = 0x1p-1074;

const char kReplaced[] = "警告：乘积中有%d个元素因舍入误差而不准确，以上已改为正确舍入的值！\n";
const char kInDoubt[] =
    "警告：乘积中有%d个元素的舍入误差可能影响最后几位数字，这些数字可能不准确！\n";

// The lowest set bit's exponent of x != 0 (finite).
int lowest_bit(double x) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((1ull << 52) - 1);
    if (field == 0) return -1074 + std::countr_zero(mantissa);
    return field - 1075 + std::countr_zero(mantissa | (1ull << 52));
}

// Whether x is exactly the decimal that was typed for it: its own decimal expansion has at
// most 15 significant digits (and so is the shortest that reads back as x).
bool exactly_typed(double x) {
    if (x == 0) return true;
    if (!std::isfinite(x) || std::fabs(x) < 0x1p-1022) return false;
    int low = lowest_bit(x);
    if (low >= 0) return std::fabs(x) < 0x1p53;
    if (low < -22) return false;
    static const double kFives[23] = {1, 5, 25, 125, 625, 3125, 15625, 78125, 390625, 1953125,
                                      9765625, 48828125, 244140625, 1220703125, 6103515625,
                                      30517578125, 152587890625, 762939453125, 3814697265625,
                                      19073486328125, 95367431640625, 476837158203125,
                                      2384185791015625};
    double whole = std::ldexp(std::fabs(x), -low);  // an integer below 2^53
    return whole * kFives[-low] < 1e15;
}

// A row's (or column's) part of the bound: its 2-norm (NaN where a term is not finite or too
// large or small for the sum of squares), its lowest bit and whether it is as typed.
struct Line {
    double norm = 0;
    int low = 1 << 20;
    bool typed = true;
    bool finite = true;  // no typed infinity or NaN, which nothing exact can be held to
};

template <class At>
Line line_of(int n, At at) {
    Line l;
    double squares = 0;
    for (int k = 0; k < n; ++k) {
        double v = at(k);
        squares += v * v;
        if (v != 0) {
            l.low = std::min(l.low, std::isfinite(v) ? lowest_bit(v) : -(1 << 20));
            l.typed = l.typed && exactly_typed(v);
        }
        l.finite = l.finite && std::isfinite(v);
    }
    // Sums of squares beyond 2^+-900 are left to the exact path.
    if (!(squares < 0x1p900) || (squares != 0 && squares < 0x1p-900)) {
        l.norm = NAN;
        return l;
    }
    l.norm = std::sqrt(squares * (1 + (n + 4) * kU)) * (1 + 2 * kU);
    return l;
}

// Whether a row's or column's numbers are each exactly a decimal with at most 8 decimals and
// 15 digits that reads back as it (what was typed): then N = x 10^places, places the most
// any of them has, is an integer for each, |N| <= big < 2^57, and the exact sums of their
// products fit in 128 bits.
bool short_places(int n, const double* v, std::size_t step, int& places, double& big) {
    static const double kTens[9] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // The places found so far are tried first: each number takes one try in the common case.
    int d = 0;
    big = 0;
    for (int k = 0; k < n; ++k) {
        const double x = v[k * step];
        for (;; ++d) {
            if (d > 8) return false;
            double t = std::nearbyint(x * kTens[d]);
            if (std::fabs(t) < 1e15 && t / kTens[d] == x) break;
        }
        big = std::fmax(big, std::fabs(x));
    }
    places = d;
    big = std::nearbyint(big * kTens[d]);
    return big < 0x1p57;
}

double unit_of(int decimals) {
    static const double kUnits[11] = {1, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};
    return decimals <= 10 ? kUnits[decimals] : std::pow(10.0, -decimals);
}

// Whether x, printed with `decimals`, is surely right for the exact value v 10^-places, known
// to lie within err of x, without forming the value's text: x lies on the same side as v of the
// rounding boundary nearest v (no other is within reach), or v is that boundary (either
// neighbour is right). False where that is not sure (the caller forms the text).
bool settled_right(__int128 v, int places, double x, double err, int decimals) {
    const double unit = unit_of(decimals);
    if (!std::isfinite(x) || !(err < 0.4 * unit) || std::fabs(x) * 0x1p-52 > unit) return false;
    if (places <= decimals) return true;  // v on the printed grid, x within 0.4 of its step
    if (places - decimals > 18 || places > 22) return false;
    long long m = 1;
    for (int k = 0; k < places - decimals; ++k) m *= 10;
    const unsigned __int128 magnitude = v < 0 ? -static_cast<unsigned __int128>(v)
                                              : static_cast<unsigned __int128>(v);
    const long long rem = static_cast<long long>(magnitude % m);
    if (2 * rem == m) return true;
    if (v != 0 && (v < 0) != (x < 0)) return false;
    const unsigned __int128 q = magnitude / m;
    if (q >= (static_cast<unsigned __int128>(1) << 52) / m) return false;
    // The boundary (q + 1/2) m, in units of 10^-places, exact as a double.
    const double boundary = (static_cast<double>(q) + 0.5) * static_cast<double>(m);
    const double y = std::fabs(x) * std::pow(10.0, places), slack = 4 * kU * y;
    return 2 * rem < m ? y < boundary - slack : y > boundary + slack;
}

// The Decimal s 10^-places.
Decimal decimal_of(__int128 s, int places) {
    Decimal d;
    d.negative = s < 0;
    unsigned __int128 m = s < 0 ? -static_cast<unsigned __int128>(s) : static_cast<unsigned __int128>(s);
    while (m) {
        d.digits.push_back(static_cast<std::uint32_t>(m % 1000000000u));
        m /= 1000000000u;
    }
    d.exponent = -places;
    return d;
}

// The printed text, with a minus before nothing but zeros taken as no sign.
std::string printed(double x, int decimals) {
    std::string s;
    append_fixed(s, x, decimals);
    if (!s.empty() && s[0] == '-' && s.find_first_of("123456789") == std::string::npos)
        s.erase(0, 1);
    return s;
}


// Whether x printed with `decimals` is right wherever within err of it the exact value lies.
bool vouched(double x, double err, int decimals) {
    if (!std::isfinite(x) || !(err < HUGE_VAL)) return false;
    if (err == 0) return true;
    const double unit = unit_of(decimals), ax = std::fabs(x);
    if (ax * 0x1p-52 > unit) {
        const double low = ax - err;
        return low > 0 && err <= 0.25 * std::pow(10.0, std::floor(std::log10(low)) - 8);
    }
    const double s = ax / unit;
    const double gap = std::fabs(s - std::floor(s) - 0.5) - s * 0x1p-51 - 1e-6;
    if (gap * unit > err) return true;
    const double wide = err + 4 * kU * ax;
    return printed(x - wide, decimals) == printed(x + wide, decimals);
}

// What the exact value says of an entry printed as `stated`.
struct Judged {
    bool right = true;
    bool beyond = false;  // beyond a double's range
    double value = 0;     // what to print where not right
};

Judged judge(const Decimal& exact, double stated, int decimals) {
    Judged j;
    const double v = to_double(exact);
    j.value = v;
    if (!std::isfinite(v)) {
        j.beyond = true;
        j.right = false;
        return j;
    }
    if (std::fabs(v) * 0x1p-52 > unit_of(decimals)) {
        double shown = std::strtod(printed(stated, decimals).c_str(), nullptr);
        j.right = std::isfinite(stated) &&
                  std::fabs(shown - v) <= 0.5 * std::pow(10.0, std::floor(std::log10(std::fabs(v))) - 8);
        return j;
    }
    std::string other, text = fixed_text(exact, decimals, &other);
    std::string s = std::isfinite(stated) ? printed(stated, decimals) : std::string();
    j.right = s == text || s == other;
    j.value = std::strtod(text.c_str(), nullptr);
    return j;
}

// "约为-1.23456789e+400" of an exact value beyond a double.
std::string about(const Decimal& v) {
    std::string digits = digit_text(v);
    Decimal m = v;
    m.exponent = -(static_cast<int>(digits.size()) - 1);
    long exponent = static_cast<long>(digits.size()) - 1 + v.exponent;
    std::string mantissa = fixed_text(m, 8);
    if (mantissa.rfind("10.", 0) == 0 || mantissa.rfind("-10.", 0) == 0) {
        m.exponent -= 1;
        exponent += 1;
        mantissa = fixed_text(m, 8);
    }
    return "约为" + mantissa + "e+" + std::to_string(exponent);
}

// The warning lines for entries replaced, beyond range and left in doubt.
struct Tally {
    int replaced = 0, in_doubt = 0, beyond = 0;
    int beyond_i = 0, beyond_j = 0;
    std::string beyond_value;
    std::string lines() const {
        std::string out;
        char text[400];
        if (beyond == 1) {
            std::snprintf(text, sizeof text, "警告：第%d行第%d列的元素超出了双精度数的范围，%s！\n",
                          beyond_i + 1, beyond_j + 1, beyond_value.c_str());
            out += text;
        } else if (beyond > 1) {
            std::snprintf(text, sizeof text,
                          "警告：共有%d个元素超出了双精度数的范围，其中第%d行第%d列%s！\n", beyond,
                          beyond_i + 1, beyond_j + 1, beyond_value.c_str());
            out += text;
        }
        if (replaced) {
            std::snprintf(text, sizeof text, kReplaced, replaced);
            out += text;
        }
        if (in_doubt) {
            std::snprintf(text, sizeof text, kInDoubt, in_doubt);
            out += text;
        }
        return out;
    }
};

struct Entry {
    int i, j;
    double err;  // the bound on |R[i][j] - exact| (NaN where there is none)
};

// Applies what the exact values (one per entry in doubt) say to the report.
void apply(ProductReport& report, Tally& tally, const Matrix& r, int rows, int cols,
           const std::vector<Entry>& entries, const std::vector<Decimal>& exact, int decimals,
           const std::vector<char>* settled = nullptr) {
    for (std::size_t e = 0; e < entries.size(); ++e) {
        if (settled && (*settled)[e]) continue;
        const Entry& x = entries[e];
        Judged j = judge(exact[e], r[x.i][x.j], decimals);
        if (j.right) continue;
        if (!report.replaced) {
            report.replaced = true;
            report.shown = r.copy();
            (void)rows;
            (void)cols;
        }
        if (j.beyond) {
            report.shown[x.i][x.j] = std::copysign(HUGE_VAL, exact[e].negative ? -1.0 : 1.0);
            if (tally.beyond++ == 0) {
                tally.beyond_i = x.i;
                tally.beyond_j = x.j;
                tally.beyond_value = about(exact[e]);
            }
            continue;
        }
        report.shown[x.i][x.j] = j.value;
        ++tally.replaced;
    }
}

}  // namespace

ProductReport check_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                            const Matrix& r, int decimals) {
    ProductReport report;
    if (ra == 0 || cb == 0) return report;
    std::vector<Line> rows(ra), cols(cb);
    run_parts(parts_for(static_cast<double>(ra) * ca, ra), [&](int p) {
        int parts = parts_for(static_cast<double>(ra) * ca, ra);
        for (int i = ra * static_cast<long long>(p) / parts; i < ra * static_cast<long long>(p + 1) / parts; ++i)
            rows[i] = line_of(ca, [&](int k) { return a[i][k]; });
    });
    // Columns of B in parts of columns, each part reading B row by row.
    {
        std::vector<double> squares(cb, 0.0);
        const int col_parts = parts_for(static_cast<double>(ca) * cb, (cb + 63) / 64);
        run_parts(col_parts, [&](int p) {
            const int j0 = static_cast<int>(static_cast<long long>(cb) * p / col_parts);
            const int j1 = static_cast<int>(static_cast<long long>(cb) * (p + 1) / col_parts);
            for (int j = j0; j < j1; ++j) cols[j] = Line{};
            for (int k = 0; k < ca; ++k) {
                const double* row = b[k];
                for (int j = j0; j < j1; ++j) {
                    double v = row[j];
                    squares[j] += v * v;
                    if (v != 0) {
                        cols[j].low = std::min(cols[j].low, std::isfinite(v) ? lowest_bit(v) : -(1 << 20));
                        cols[j].typed = cols[j].typed && exactly_typed(v);
                    }
                    cols[j].finite = cols[j].finite && std::isfinite(v);
                }
            }
            for (int j = j0; j < j1; ++j) {
                double sq = squares[j];
                cols[j].norm = !(sq < 0x1p900) || (sq != 0 && sq < 0x1p-900)
                                   ? NAN
                                   : std::sqrt(sq * (1 + (ca + 4) * kU)) * (1 + 2 * kU);
            }
        });
    }
    const double n = ca;
    const double gamma = n * kU / (1 - n * kU);
    const double factor = (gamma + 2 * kU + kU * kU) * (1 + 0x1p-40);
    const double floor_term = 2 * n * kTiny * 2;
    const int check_parts = parts_for(static_cast<double>(ra) * cb * 8, ra);
    std::vector<std::vector<Entry>> part_doubtful(check_parts);
    run_parts(check_parts, [&](int p) {
        const int i0 = static_cast<int>(static_cast<long long>(ra) * p / check_parts);
        const int i1 = static_cast<int>(static_cast<long long>(ra) * (p + 1) / check_parts);
        for (int i = i0; i < i1; ++i) {
            const Line& row = rows[i];
            for (int j = 0; j < cb; ++j) {
                const Line& col = cols[j];
                if (!row.finite || !col.finite) continue;
                const double x = r[i][j];
                double t = row.norm * col.norm * (1 + 4 * kU);
                if (std::isfinite(x) && t < 0x1p1000) {
                    const int g = row.low + col.low;
                    if (row.typed && col.typed && g >= -1074 &&
                        t < std::ldexp(1.0, 53 + std::min(g, 960)))
                        continue;  // every sum exact
                    if (vouched(x, factor * t + floor_term, decimals)) continue;
                }
                part_doubtful[p].push_back({i, j, std::isfinite(x) && t < 0x1p1000
                                                      ? factor * t + floor_term
                                                      : NAN});
            }
        }
    });
    std::vector<Entry> doubtful;
    for (const auto& part : part_doubtful) doubtful.insert(doubtful.end(), part.begin(), part.end());
    if (doubtful.empty()) return report;
    // Rows and columns in doubt as short decimals where they are: their places (-1 where
    // not) and largest |N|, found without keeping the N; the columns' N are made a block of
    // columns at a time, the rows' as they are read. Entries elsewhere take the typed decimals.
    std::vector<int> need_row(ra, 0), need_col(cb, 0);
    for (const Entry& e : doubtful) need_row[e.i] = need_col[e.j] = 1;
    std::vector<int> row_places(ra, -1), col_places(cb, -1);
    std::vector<double> row_big(ra, 0.0), col_big(cb, 0.0);
    const int lines = ra + cb;
    const int line_parts = parts_for(static_cast<double>(lines) * ca * 4, lines);
    run_parts(line_parts, [&](int p) {
        const int l0 = static_cast<int>(static_cast<long long>(lines) * p / line_parts);
        const int l1 = static_cast<int>(static_cast<long long>(lines) * (p + 1) / line_parts);
        for (int l = l0; l < l1; ++l) {
            if (l < ra ? !need_row[l] : !need_col[l - ra]) continue;
            int places;
            double big;
            bool ok = l < ra ? short_places(ca, a[l], 1, places, big)
                             : short_places(ca, b[0] + (l - ra), b.stride, places, big);
            if (!ok) continue;
            if (l < ra) {
                row_places[l] = places;
                row_big[l] = big;
            } else {
                col_places[l - ra] = places;
                col_big[l - ra] = big;
            }
        }
    });
    auto short_ok = [&](const Entry& e) {
        return row_places[e.i] >= 0 && col_places[e.j] >= 0 && ca < (1 << 12);
    };
    std::vector<std::vector<Decimal>> arow(ra), bcol(cb);
    for (const Entry& e : doubtful)
        if (!short_ok(e)) need_row[e.i] = need_col[e.j] = 2;
    for (int i = 0; i < ra; ++i)
        if (need_row[i] == 2) {
            arow[i].resize(ca);
            for (int k = 0; k < ca; ++k) arow[i][k] = typed_decimal(a[i][k]);
        }
    for (int j = 0; j < cb; ++j)
        if (need_col[j] == 2) {
            bcol[j].resize(ca);
            for (int k = 0; k < ca; ++k) bcol[j][k] = typed_decimal(b[k][j]);
        }
    std::vector<Decimal> exact(doubtful.size());
    std::vector<char> settled(doubtful.size(), 0);
    // The entries by blocks of columns.
    constexpr int kBlock = 32;
    const int blocks = (cb + kBlock - 1) / kBlock;
    std::vector<std::vector<int>> by_block(blocks);
    for (int e = 0; e < static_cast<int>(doubtful.size()); ++e)
        by_block[doubtful[e].j / kBlock].push_back(e);
    const int parts = parts_for(static_cast<double>(doubtful.size()) * ca * 8, blocks);
    run_parts(parts, [&](int p) {
        std::vector<double> column(static_cast<std::size_t>(kBlock) * ca);
        for (int blk = static_cast<int>(static_cast<long long>(blocks) * p / parts);
             blk < static_cast<int>(static_cast<long long>(blocks) * (p + 1) / parts); ++blk) {
            if (by_block[blk].empty()) continue;
            const int j0 = blk * kBlock, j1 = std::min(cb, j0 + kBlock);
            for (int j = j0; j < j1; ++j)
                if (col_places[j] >= 0) {
                    const double ten = std::pow(10.0, col_places[j]);
                    double* out = column.data() + static_cast<std::size_t>(j - j0) * ca;
                    for (int k = 0; k < ca; ++k) out[k] = std::nearbyint(b[k][j] * ten);
                }
            for (int e : by_block[blk]) {
                const Entry& x = doubtful[e];
                if (!short_ok(x)) {
                    Decimal sum;
                    const std::vector<Decimal>& u = arow[x.i];
                    const std::vector<Decimal>& v = bcol[x.j];
                    for (int k = 0; k < ca; ++k)
                        if (!u[k].is_zero() && !v[k].is_zero()) sum = sum + u[k] * v[k];
                    exact[e] = std::move(sum);
                    continue;
                }
                // The exact value lies on the grid of 10^-places: where the bound is below
                // half its step, it is the grid point nearest the stated value.
                const int places = row_places[x.i] + col_places[x.j];
                const double stated = r[x.i][x.j], scale = std::pow(10.0, places);
                __int128 value;
                if (std::isfinite(stated) && places <= 22 &&
                    (x.err + 4 * kU * std::fabs(stated)) * scale < 0.5 &&
                    std::fabs(stated) * scale < 0x1p52) {
                    value = static_cast<__int128>(std::nearbyint(stated * scale));
                } else {
                    const double* u = a[x.i];
                    const double ten = std::pow(10.0, row_places[x.i]);
                    const double* v = column.data() + static_cast<std::size_t>(x.j - j0) * ca;
                    if (row_big[x.i] * col_big[x.j] * ca < 0x1p53) {
                        // Every product and partial sum an integer below 2^53: exact in
                        // double, in four independent sums.
                        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                        int k = 0;
                        for (; k + 4 <= ca; k += 4) {
                            s0 += std::nearbyint(u[k] * ten) * v[k];
                            s1 += std::nearbyint(u[k + 1] * ten) * v[k + 1];
                            s2 += std::nearbyint(u[k + 2] * ten) * v[k + 2];
                            s3 += std::nearbyint(u[k + 3] * ten) * v[k + 3];
                        }
                        for (; k < ca; ++k) s0 += std::nearbyint(u[k] * ten) * v[k];
                        value = static_cast<__int128>((s0 + s1) + (s2 + s3));
                    } else {
                        value = 0;
                        for (int k = 0; k < ca; ++k)
                            value += static_cast<__int128>(static_cast<std::int64_t>(std::nearbyint(u[k] * ten))) *
                                     static_cast<std::int64_t>(v[k]);
                    }
                }
                settled[e] = settled_right(value, places, stated, x.err, decimals);
                if (!settled[e]) exact[e] = decimal_of(value, places);
            }
        }
    });
    Tally tally;
    apply(report, tally, r, ra, cb, doubtful, exact, decimals, &settled);
    report.warning = tally.lines();
    return report;
}

// ---- the power ----

struct PowerCheck::State {
    const Matrix& a;
    int n;
    bool a_typed = true;
    int a_low = 1 << 20;
    std::vector<double> a_row_norm;
    bool exact = true;  // E = 0: every power so far exact
    Matrix abs_a, error;
    int k = 1;
    // The exact powers in decimal, once wanted: exact_power = A^exact_k.
    std::vector<Decimal> typed_a, exact_power;
    int exact_k = 0;
    bool exact_given_up = false;
    bool finite = true;  // A holds no infinity or NaN; otherwise nothing is judged
    State(const Matrix& m, int order) : a(m), n(order) {}

    // |A|, and E for P = A^k where the powers so far were exact (0) or, at k = 1, for A as
    // typed (u |A| where a number is not exactly what was typed).
    void start_bound() {
        abs_a = Matrix(n, n);
        error = Matrix(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                abs_a[i][j] = std::fabs(a[i][j]);
                error[i][j] = a_typed ? 0.0 : kU * abs_a[i][j];
            }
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
                for (int j = 0; j < n; ++j) at(typed_a, i, j) = typed_decimal(a[i][j]);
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
        std::vector<Entry> doubtful;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (exact && std::isfinite(p[i][j])) continue;
                if (!exact && vouched(p[i][j], error[i][j], decimals)) continue;
                doubtful.push_back({i, j, NAN});
            }
        if (doubtful.empty()) return report;
        Tally tally;
        if (!exact_to(k)) {
            for (const Entry& e : doubtful) {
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
        for (const Entry& e : doubtful) exact_values.push_back(at(exact_power, e.i, e.j));
        apply(report, tally, p, n, n, doubtful, exact_values, decimals);
        report.warning = tally.lines();
        return report;
    }
};

PowerCheck::PowerCheck(const Matrix& a, int n) : s_(std::make_unique<State>(a, n)) {
    State& s = *s_;
    s.a_row_norm.resize(n);
    for (int i = 0; i < n; ++i) {
        Line l = line_of(n, [&](int k) { return a[i][k]; });
        s.a_row_norm[i] = l.norm;
        s.a_low = std::min(s.a_low, l.low);
        s.a_typed = s.a_typed && l.typed;
        s.finite = s.finite && l.finite;
    }
    s.exact = s.a_typed;
}

PowerCheck::~PowerCheck() = default;

ProductReport PowerCheck::step(const Matrix& previous, const Matrix& next, int decimals) {
    State& s = *s_;
    if (!s.finite) return {};
    const int n = s.n;
    const double gamma = n * kU / (1 - n * kU);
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
        double t = largest_row * std::sqrt(largest_col * (1 + (n + 4) * kU)) * (1 + 8 * kU);
        if (!(fits && g >= -1074 && g < 900 && t < std::ldexp(1.0, 53 + g) && t < 0x1p1000)) {
            s.exact = false;
            s.start_bound();
        }
    }
    if (!s.exact) {
        if (s.abs_a.rows == 0) s.start_bound();
        Matrix m(n, n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                m[i][j] = ((gamma + kU) * std::fabs(previous[i][j]) + (1 + kU) * s.error[i][j]) *
                          (1 + 4 * kU);
        Matrix bound(n, n);
        multiply_into(s.abs_a, n, n, m, n, bound);
        const double grow = 1 + 2 * gamma + 8 * kU, floor_term = 4 * n * kTiny;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) s.error[i][j] = bound[i][j] * grow + floor_term;
    }
    ++s.k;
    return s.judge_power(next, decimals);
}

ProductReport PowerCheck::show(const Matrix& p, int decimals) {
    State& s = *s_;
    if (!s.finite) return {};
    if (!s.exact && s.abs_a.rows == 0) s.start_bound();
    return s.judge_power(p, decimals);
}
