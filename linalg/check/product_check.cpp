// The product's check. Every entry R[i][j] = fl(sum_k A[i][k] B[k][j]) of the stated order is
// off from the exact sum of the typed numbers by at most
//     (gamma_n + 2u + u^2) T + 2n 2^-1074,  T = sum_k |A[i][k]| |B[k][j]|
// (gamma_n = n u / (1 - n u): the roundings of the sum; 2u: the typed decimals' own rounding
// to doubles; the last term: products below the normal range), with T bounded from above
// through the product kernel a block of columns at a time (linalg/check/product_bound.h):
// within a small factor of T on plain input, at a small share of the product's own cost and
// with no second matrix of its size. Where both the row and the column hold numbers that are
// exactly what was typed (doubles whose decimal expansion has at most 15 significant digits,
// typed as that) and every term is a multiple of 2^(g_i + g_j) (their lowest bits), a T below
// 2^(53 + g_i + g_j) means no sum was rounded: the entry is exact. An entry is right where no
// rounding boundary of its printed decimals lies within its bound (beyond a double's
// precision: within half a unit of the ninth significant digit, as the determinant's); most
// are found so by a test without branches, the rest by vouched(). The few entries that the
// bound leaves in doubt (on plain input mostly exact ties of the printed decimals, which no
// bound can settle), and those beyond a double's range, are settled from their exact values:
// from the integers of short decimals where every line they lie on is one, summed exactly in
// decimal from the numbers as typed (linalg/check/decimal.h) otherwise, in parallel parts;
// the entries' verdicts are linalg/check/entry_verdicts.h's.
//
// The numbers as typed are the reader's text where it was kept (small matrices). Elsewhere
// each is taken as the shortest decimal of its double, which is what was typed wherever that
// had at most 15 significant digits (two such decimals never read as one normal double): so
// every short typed number is judged as typed, and a longer one, as its double's shortest
// decimal, within u of it relatively. Only the exact verdicts (an entry found exact, or
// summed in decimal) rest on that; the bound's 2u holds for any typed number.
#include "linalg/check/product_check.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "console/printed_digits.h"
#include "linalg/check/entry_verdicts.h"
#include "linalg/check/product_bound.h"
#include "linalg/check/short_decimal.h"
#include "linalg/kernel_threads.h"
#include "linalg/product.h"

namespace {

// What the exactness of a row's (or column's) sums rests on: whether its numbers are each
// exactly what was typed, and their lowest bit (only while they are); and whether all are
// finite (a typed infinity or NaN, which nothing exact can be held to, leaves its entries
// as stated).
struct Line {
    int low = 1 << 20;
    bool typed = true;
    bool finite = true;
    void take(double v) {
        if (!std::isfinite(v)) {
            typed = finite = false;
        } else if (v != 0) {
            low = std::min(low, lowest_bit(v));
            typed = exactly_typed(v);
        }
    }
};

// Whether the n numbers v[0], v[step], ... are all finite: x * 0 is 0 for each finite x,
// NaN otherwise.
bool all_finite(const double* v, int n, std::size_t step) {
    double zero = 0;
    for (int k = 0; k < n; ++k) zero += v[k * step] * 0.0;
    return zero == 0;
}

// For each row (by_row) or column of a rows x cols matrix, whether it holds a number typed
// otherwise than as its double's shortest decimal (none where typed is not kept).
std::vector<char> typed_otherwise(const std::vector<TypedDecimal>* typed, int rows, int cols,
                                  bool by_row) {
    std::vector<char> off(by_row ? rows : cols, 0);
    if (!typed) return off;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            if (!typed_as_shortest((*typed)[static_cast<std::size_t>(i) * cols + j]))
                off[by_row ? i : j] = 1;
    return off;
}

// Where most entries are in doubt and every line they lie on is a short decimal, their exact
// values come from one product of the integer matrices A' = (A 10^rp), B' = (10^cp B) through
// the product kernel, where for each of them ||a'_i|| ||b'_j|| < 2^53: every product and
// partial sum of that entry is then an integer of at most sum_k |a'_ik b'_kj| <= ||a'_i||
// ||b'_j|| (Cauchy-Schwarz) in magnitude, so exact in double in any order. Empty where that
// does not hold or its room cannot be had (the entries are then summed one by one).
template <class ShortOk>
Matrix short_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                     const std::vector<Doubtful>& doubtful, ShortOk short_ok,
                     const std::vector<char>& need_row, const std::vector<char>& need_col,
                     const std::vector<signed char>& row_places,
                     const std::vector<signed char>& col_places) {
    if (doubtful.size() * 8 < static_cast<std::size_t>(ra) * cb) return {};
    for (const Doubtful& e : doubtful)
        if (!short_ok(e)) return {};
    try {
        Matrix ia(ra, ca), ib(ca, cb);
        std::vector<double> row_sq(ra, 0.0), col_sq(cb, 0.0);
        const int row_parts = parts_for(static_cast<double>(ra) * ca * 4, ra);
        run_parts(row_parts, [&](int p) {
            for (int i = part_start(ra, row_parts, p); i < part_start(ra, row_parts, p + 1); ++i) {
                if (!need_row[i]) continue;
                const double ten = std::pow(10.0, row_places[i]);
                double sq = 0;
                for (int k = 0; k < ca; ++k) {
                    const double v = std::nearbyint(a[i][k] * ten);
                    ia[i][k] = v;
                    sq += v * v;
                }
                row_sq[i] = sq;
            }
        });
        const int col_parts = parts_for(static_cast<double>(ca) * cb * 4, cb);
        run_parts(col_parts, [&](int p) {
            const int j0 = part_start(cb, col_parts, p), j1 = part_start(cb, col_parts, p + 1);
            for (int k = 0; k < ca; ++k)
                for (int j = j0; j < j1; ++j) {
                    if (!need_col[j]) continue;
                    const double v = std::nearbyint(b[k][j] * std::pow(10.0, col_places[j]));
                    ib[k][j] = v;
                    col_sq[j] += v * v;
                }
        });
        // The sums of squares are rounded, each by at most ca u relatively.
        const double margin = 1 + 4.0 * (ca + 2) * kUnit;
        for (const Doubtful& e : doubtful)
            if (!(row_sq[e.i] * col_sq[e.j] * margin < 0x1p106)) return {};
        Matrix c(ra, cb);
        multiply_into(ia, ra, ca, ib, cb, c);
        return c;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

}  // namespace

ProductReport check_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb,
                            const Matrix& r, int decimals, const std::vector<TypedDecimal>* typed_a,
                            const std::vector<TypedDecimal>* typed_b) {
    ProductReport report;
    if (ra == 0 || cb == 0) return report;
    // Rows of A and columns of B holding a number typed otherwise than as its double's
    // shortest decimal (none where the text was not kept).
    const std::vector<char> row_off = typed_otherwise(typed_a, ra, ca, true);
    const std::vector<char> col_off = typed_otherwise(typed_b, ca, cb, false);
    // Each line's exactness, and its places as a short decimal line (-1 where it is none) with
    // its largest |N| (below 2^57), in one pass: what settles the entries in doubt.
    std::vector<Line> rows(ra), cols(cb);
    std::vector<signed char> row_places(ra, -1), col_places(cb, -1);
    std::vector<double> row_big(ra, 0.0), col_big(cb, 0.0);
    const int row_parts = parts_for(4.0 * ra * ca, ra);
    run_parts(row_parts, [&](int p) {
        for (int i = part_start(ra, row_parts, p); i < part_start(ra, row_parts, p + 1); ++i) {
            const double* row = a[i];
            Line& l = rows[i];
            for (int k = 0; k < ca && l.typed; ++k) l.take(row[k]);
            l.typed = l.typed && !row_off[i];
            int k = 0, places = 0;
            double big = 0;
            if (!row_off[i])
                while (k < ca && take_places(row[k], places, big)) ++k;
            // The numbers before k are short decimals, so finite.
            l.finite = l.finite && all_finite(row + k, ca - k, 1);
            // places is past kTens' end where the line is not short.
            if (k == ca && !row_off[i]) {
                big = std::nearbyint(big * kTens[places]);
                if (big < 0x1p57) {
                    row_places[i] = static_cast<signed char>(places);
                    row_big[i] = big;
                }
            }
        }
    });
    // Columns of B in parts of columns, each part reading B row by row, a few hundred
    // columns at a time (their state on the stack, whatever the width of B).
    {
        const int col_parts = parts_for(4.0 * ca * cb, (cb + 63) / 64);
        run_parts(col_parts, [&](int p) {
            constexpr int kSpan = 256;
            double zero[kSpan], big[kSpan];
            int places[kSpan];
            char short_line[kSpan];
            for (int j0 = part_start(cb, col_parts, p), end = part_start(cb, col_parts, p + 1);
                 j0 < end; j0 += kSpan) {
                const int j1 = std::min(end, j0 + kSpan), width = j1 - j0;
                int typed = width, open = 0;
                for (int c = 0; c < width; ++c) {
                    zero[c] = big[c] = 0;
                    places[c] = 0;
                    open += short_line[c] = !col_off[j0 + c];
                }
                for (int k = 0; k < ca; ++k) {
                    const double* row = b[k] + j0;
                    Line* line = cols.data() + j0;
                    if (typed > 0)
                        for (int c = 0; c < width; ++c)
                            if (line[c].typed) {
                                line[c].take(row[c]);
                                typed -= !line[c].typed;
                            }
                    if (open > 0)
                        for (int c = 0; c < width; ++c)
                            if (short_line[c] && !take_places(row[c], places[c], big[c])) {
                                short_line[c] = 0;
                                --open;
                            }
                    // x * 0 is 0 for every finite x, NaN otherwise.
                    for (int c = 0; c < width; ++c) zero[c] += row[c] * 0.0;
                }
                for (int c = 0; c < width; ++c) {
                    const int j = j0 + c;
                    cols[j].finite = cols[j].finite && zero[c] == 0;
                    cols[j].typed = cols[j].typed && !col_off[j];
                    if (!short_line[c]) continue;
                    const double n_big = std::nearbyint(big[c] * kTens[places[c]]);
                    if (!(n_big < 0x1p57)) continue;
                    col_places[j] = static_cast<signed char>(places[c]);
                    col_big[j] = n_big;
                }
            }
        });
    }
    const double n = ca;
    const double gamma = n * kUnit / (1 - n * kUnit);
    const double factor = (gamma + 2 * kUnit + kUnit * kUnit) * (1 + 0x1p-40);
    const double floor_term = 2 * n * kEta * 2;
    const double unit = decimal_unit(decimals);
    // Each block of columns of the bound is judged in parts of rows. The order of the
    // entries in doubt makes no difference to what is printed. Small products take one part
    // (no thread started for them).
    const int check_parts = parts_for(40.0 * ra * cb + 4.0 * ra * ca, ra) == 1
                                ? 1
                                : std::max(1, std::min(4 * kernel_threads(), ra));
    std::vector<std::vector<Doubtful>> part_doubtful(check_parts);
    // The bound's room, used again below for the columns the entries in doubt need.
    DoubleRoom room;
    abs_product_bounds(a, ra, ca, b, cb, check_parts, room,
                       [&](int p, int i0, int i1, int j0, int j1, const double* const* bound) {
        std::vector<Doubtful>& out = part_doubtful[p];
        char near[4096];
        for (int c0 = j0; c0 < j1; c0 += 4096) {
            const int c1 = std::min(j1, c0 + 4096);
            for (int i = i0; i < i1; ++i) {
                const Line& row = rows[i];
                if (!row.finite) continue;
                const double* tb = bound[i - i0] + (c0 - j0);
                const double* ri = r[i] + c0;
                // First the plain case, in a loop without branches: the bound clear of the
                // nearest rounding boundary of the printed decimals, by the margins vouched()
                // takes (so that the fast test never passes an entry vouched() would not).
                for (int c = 0; c < c1 - c0; ++c) {
                    const double err = factor * tb[c] + floor_term;
                    const double s = std::fabs(ri[c]) / unit;
                    // s's distance from the nearest integer, for s below 2^51.
                    const double whole = (s + 0x1p52) - 0x1p52;
                    const double gap = 0.5 - std::fabs(s - whole) - s * 0x1p-51 - 2e-6;
                    near[c] = !(s < 0x1p50 && gap * unit > err);
                }
                for (int c = 0; c < c1 - c0; ++c) {
                    if (!near[c]) continue;
                    const int j = c0 + c;
                    const Line& col = cols[j];
                    if (!col.finite) continue;
                    const double x = ri[c];
                    const double t = tb[c];
                    if (std::isfinite(x) && t < 0x1p1000) {
                        const int g = row.low + col.low;
                        if (row.typed && col.typed && g >= -1074 &&
                            t < std::ldexp(1.0, 53 + std::min(g, 960)))
                            continue;  // every sum exact
                        // A boundary surely within the bound (an exact tie, most often):
                        // vouched() would only print both sides to find them differ. Left
                        // in doubt, such an entry is settled from its exact value.
                        const double s = std::fabs(x) / unit;
                        const double whole = (s + 0x1p52) - 0x1p52;
                        const bool within = s < 0x1p50 &&
                                            (0.5 - std::fabs(s - whole) + s * 0x1p-51 + 2e-6) *
                                                    unit <
                                                factor * t + floor_term;
                        if (!within && vouched(x, factor * t + floor_term, decimals)) continue;
                    }
                    out.push_back({i, j, std::isfinite(x) && t < 0x1p1000
                                             ? factor * t + floor_term
                                             : NAN});
                }
            }
        }
    });
    std::vector<Doubtful> doubtful;
    {
        std::size_t count = 0;
        for (const auto& part : part_doubtful) count += part.size();
        doubtful.reserve(count);
        for (const auto& part : part_doubtful) doubtful.insert(doubtful.end(), part.begin(), part.end());
        std::vector<std::vector<Doubtful>>().swap(part_doubtful);
    }
    report.doubtful = doubtful.size();
    if (doubtful.empty()) return report;
    // Entries whose row and column are short decimal lines are settled from their integers
    // (the columns' N made where an entry needs them, the rows' as they are read); entries
    // elsewhere take the typed decimals.
    std::vector<char> need_row(ra, 0), need_col(cb, 0);
    for (const Doubtful& e : doubtful) need_row[e.i] = need_col[e.j] = 1;
    auto short_ok = [&](const Doubtful& e) {
        return row_places[e.i] >= 0 && col_places[e.j] >= 0 && ca < (1 << 12);
    };
    std::vector<std::vector<Decimal>> arow(ra), bcol(cb);
    for (const Doubtful& e : doubtful)
        if (!short_ok(e)) need_row[e.i] = need_col[e.j] = 2;
    for (int i = 0; i < ra; ++i)
        if (need_row[i] == 2) {
            arow[i].resize(ca);
            for (int k = 0; k < ca; ++k)
                arow[i][k] = as_typed(typed_a, static_cast<std::size_t>(i) * ca + k, a[i][k]);
        }
    for (int j = 0; j < cb; ++j)
        if (need_col[j] == 2) {
            bcol[j].resize(ca);
            for (int k = 0; k < ca; ++k)
                bcol[j][k] = as_typed(typed_b, static_cast<std::size_t>(k) * cb + j, b[k][j]);
        }
    // The entries whose exact value is needed as a decimal, each part's in the order of
    // doubtful: most are settled without one.
    struct Left {
        int e;
        Decimal exact;
    };
    const Matrix whole =
        short_product(a, ra, ca, b, cb, doubtful, short_ok, need_row, need_col, row_places,
                      col_places);
    // The entries by blocks of columns, each column's integers made where an entry needs
    // them, in the room of the thread's slot (made here, before the threads start).
    constexpr int kBlock = 8;
    const int blocks = (cb + kBlock - 1) / kBlock;
    std::vector<std::vector<int>> by_block(blocks);
    for (int e = 0; e < static_cast<int>(doubtful.size()); ++e)
        by_block[doubtful[e].j / kBlock].push_back(e);
    const int parts = parts_for(static_cast<double>(doubtful.size()) * ca * 8, blocks);
    std::vector<std::vector<Left>> part_left(parts);
    const std::size_t room_each = whole.rows == 0 ? static_cast<std::size_t>(kBlock) * ca : 0;
    double* const columns = room.at_least(room_each * std::min(parts, kernel_threads()));
    run_parts_with_slots(parts, [&](int p, int slot) {
        std::vector<Left>& left = part_left[p];
        double* column = columns + room_each * slot;
        for (int blk = part_start(blocks, parts, p);
             blk < part_start(blocks, parts, p + 1); ++blk) {
            if (by_block[blk].empty()) continue;
            const int j0 = blk * kBlock, j1 = std::min(cb, j0 + kBlock);
            bool made[kBlock] = {};
            auto column_of = [&](int j) {
                double* out = column + static_cast<std::size_t>(j - j0) * ca;
                if (!made[j - j0]) {
                    const double ten = kTens[col_places[j]];
                    for (int k = 0; k < ca; ++k) out[k] = std::nearbyint(b[k][j] * ten);
                    made[j - j0] = true;
                }
                return out;
            };
            (void)j1;
            for (int e : by_block[blk]) {
                const Doubtful& x = doubtful[e];
                if (!short_ok(x)) {
                    Decimal sum;
                    const std::vector<Decimal>& u = arow[x.i];
                    const std::vector<Decimal>& v = bcol[x.j];
                    for (int k = 0; k < ca; ++k)
                        if (!u[k].is_zero() && !v[k].is_zero()) sum = sum + u[k] * v[k];
                    left.push_back({e, std::move(sum)});
                    continue;
                }
                // The exact value lies on the grid of 10^-places: where the bound is below
                // half its step, it is the grid point nearest the stated value.
                const int places = row_places[x.i] + col_places[x.j];
                const double stated = r[x.i][x.j], scale = std::pow(10.0, places);
                __int128 value;
                if (std::isfinite(stated) && places <= 22 &&
                    (x.err + 4 * kUnit * std::fabs(stated)) * scale < 0.5 &&
                    std::fabs(stated) * scale < 0x1p52) {
                    value = static_cast<__int128>(std::nearbyint(stated * scale));
                } else if (whole.rows != 0) {
                    value = static_cast<__int128>(whole[x.i][x.j]);
                } else {
                    const double* u = a[x.i];
                    const double ten = kTens[row_places[x.i]];
                    const double* v = column_of(x.j);
                    if (row_big[x.i] * col_big[x.j] * ca < 0x1p53 && row_big[x.i] < 0x1p50) {
                        // Every product and partial sum an integer below 2^53: exact in
                        // double, in four independent sums. Each N of the row is rounded
                        // by adding and taking away 1.5 2^52 (exact below 2^51).
                        auto whole_of = [](double y) { return (y + 0x1.8p52) - 0x1.8p52; };
                        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
                        int k = 0;
                        for (; k + 4 <= ca; k += 4) {
                            s0 += whole_of(u[k] * ten) * v[k];
                            s1 += whole_of(u[k + 1] * ten) * v[k + 1];
                            s2 += whole_of(u[k + 2] * ten) * v[k + 2];
                            s3 += whole_of(u[k + 3] * ten) * v[k + 3];
                        }
                        for (; k < ca; ++k) s0 += whole_of(u[k] * ten) * v[k];
                        value = static_cast<__int128>((s0 + s1) + (s2 + s3));
                    } else {
                        value = 0;
                        for (int k = 0; k < ca; ++k)
                            value += static_cast<__int128>(static_cast<std::int64_t>(std::nearbyint(u[k] * ten))) *
                                     static_cast<std::int64_t>(v[k]);
                    }
                }
                if (!prints_exact_value(value, places, stated, decimals))
                    left.push_back({e, decimal_of(value, places)});
            }
        }
    });
    EntryTally tally;
    std::vector<Left> all_left;
    for (auto& part : part_left)
        for (Left& l : part) all_left.push_back(std::move(l));
    std::sort(all_left.begin(), all_left.end(),
              [](const Left& x, const Left& y) { return x.e < y.e; });
    std::vector<Doubtful> entries;
    std::vector<Decimal> exact;
    entries.reserve(all_left.size());
    exact.reserve(all_left.size());
    for (Left& l : all_left) {
        entries.push_back(doubtful[l.e]);
        exact.push_back(std::move(l.exact));
    }
    apply_exact(report, tally, r, entries, exact, decimals, nullptr);
    report.warning = tally.lines();
    return report;
}
