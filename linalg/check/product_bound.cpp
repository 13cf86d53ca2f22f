// Upper bounds on T[i][j] = sum_k |A[i][k]| |B[k][j]|.
//
// Each row of A gives up its largest number (at top_i, of size big_i) and each column of B
// its own (top_j, big_j); with A', B' the rest (those numbers set to 0),
//     T[i][j] = big_i |B[top_i][j]| + |A[i][top_j]| big_j + sum_k |A'[i][k]| |B'[k][j]|,
// the middle term left out where top_i = top_j (the same term, taken once). The last sum is
// bounded by cutting the terms into m runs K of s consecutive k (s = 1 up to 64 terms, so
// that m stays near 64), Cauchy-Schwarz on each run:
//     sum_k |A'[i][k]| |B'[k][j]| <= sum_K ||a'_iK||_2 ||b'_Kj||_2,
// exact where s = 1, and within a small factor of it where the runs hold numbers of like
// size: the largest numbers (a dominant diagonal) kept apart, which the whole lines' norms
// would take times the whole of the other line. The sum over runs is the product of the
// ra x m matrix of the rows' run norms with the m x cb matrix of the columns', by the product
// kernel a block of columns at a time: m / ca of the work of A B, and no matrix of its size.
//
// Rounding, every quantity non-negative: each number x enters as |x| raised to 2^-450 where
// it is nonzero and smaller (NaN where beyond 2^450 or not finite), so that every square and
// product is normal (at least 2^-900) and every sum below 2^1000; each operation then errs
// by at most u relatively. A run's norm is formed from its sum of squares rounded up as the
// line norms are, sqrt(S (1 + (s + 4) u)) (1 + 2u); the kernel's m products and sums are then
// at least (1 - gamma_m) times their exact value, so fl(T') (1 + 2 gamma_m) (1 + 4u) is
// above it; and the two terms of the largest numbers and the last sum take (1 + 8u) for their
// own few roundings.
#include "linalg/check/product_bound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "console/progress.h"
#include "linalg/check/rounding_bounds.h"
#include "linalg/kernel_threads.h"
#include "linalg/product.h"

namespace {

// Terms per run: runs of one term (T itself) up to 32 terms, then as few runs as keep about
// 32 of them, so the bound costs about 32 / ca of the product.
constexpr int kRuns = 32;
int run_terms(int ca) { return std::max(1, (ca + kRuns - 1) / kRuns); }

// Columns per block: at most about 2^17 doubles of t (1 MiB), in whole strips.
int block_columns(double ra, double cb) {
    const double w = std::max(16.0, std::floor((1 << 17) / std::max(1.0, ra) / 16) * 16);
    return static_cast<int>(std::min(cb, w));
}

// Columns whose run norms are made at once: whole blocks, about 2^17 doubles of them.
int chunk_columns(double m, int w, int cb) {
    const double blocks = std::max(1.0, std::floor((1 << 17) / m / w));
    return static_cast<int>(std::min<double>(cb, blocks * w));
}

// Doubles of a row of n in the room: whole strips, so that every row starts on 64 bytes.
std::size_t row_doubles(double n) { return static_cast<std::size_t>((n + 7) / 8) * 8; }

// |x| as it enters the bound: raised to 2^-450 where nonzero and smaller, NaN beyond 2^450
// or not finite (written without a call, so that loops of it vectorize).
inline double magnitude(double x) {
    const double m = std::fabs(x);
    const double raised = m < 0x1p-450 && m != 0 ? 0x1p-450 : m;
    return m <= 0x1p450 ? raised : NAN;
}

// A run's norm from its sum of squares (s > 1) or its one magnitude (s = 1).
inline double run_norm(double sum, int s) {
    return s == 1 ? sum : std::sqrt(sum * (1 + (s + 4) * kUnit)) * (1 + 2 * kUnit);
}

}  // namespace

std::size_t abs_product_room(double ra, double ca, double cb) {
    if (ra <= 0 || ca <= 0 || cb <= 0) return 0;
    const double m = std::ceil(ca / run_terms(static_cast<int>(std::min(ca, 2e9))));
    const int w = block_columns(ra, cb);
    return ra * row_doubles(m) + m * row_doubles(chunk_columns(m, w, static_cast<int>(std::min(cb, 2e9)))) +
           ra * row_doubles(w) + 8;
}

double abs_product_bound_doubles(double ra, double ca, double cb) {
    if (ra <= 0 || ca <= 0 || cb <= 0) return 0;
    const double m = std::ceil(ca / run_terms(static_cast<int>(std::min(ca, 2e9))));
    // The room, the places and sizes of the largest numbers, the tables of rows and the
    // kernel's own.
    const double chunk = chunk_columns(m, block_columns(ra, cb), static_cast<int>(std::min(cb, 2e9)));
    return abs_product_room(ra, ca, cb) + 3 * ra + 2 * chunk + 2 * ra + m +
           product_workspace_doubles(ra, m, block_columns(ra, cb));
}

void abs_product_bounds(
    const Matrix& a, int ra, int ca, const Matrix& b, int cb, int parts, DoubleRoom& room,
    const std::function<void(int, int, int, int, int, const double* const*)>& visit) {
    if (ra == 0 || ca == 0 || cb == 0) return;
    const int s = run_terms(ca);
    const int m = (ca + s - 1) / s;
    const int w = block_columns(ra, cb), chunk = chunk_columns(m, w, cb);
    // The room holds the rows' run norms (ra x m), the columns' for a chunk of columns (m x
    // chunk) and t (ra x w), each row on 64 bytes.
    const std::size_t room_doubles = abs_product_room(ra, ca, cb);
    double* base = room.at_least(room_doubles);
    base += (8 - reinterpret_cast<std::uintptr_t>(base) / sizeof(double) % 8) % 8;
    std::vector<double*> na(ra), nb(m), t(ra);
    for (int i = 0; i < ra; ++i, base += row_doubles(m)) na[i] = base;
    for (int q = 0; q < m; ++q, base += row_doubles(chunk)) nb[q] = base;
    for (int i = 0; i < ra; ++i, base += row_doubles(w)) t[i] = base;
    // Each row's largest number and the norms of its runs without it.
    std::vector<int> row_top(ra), col_top(chunk, 0);
    std::vector<double> row_big(ra), col_big(chunk);
    const int row_parts = parts_for(4.0 * ra * ca, ra);
    run_parts(row_parts, [&](int p) {
        for (int i = part_start(ra, row_parts, p); i < part_start(ra, row_parts, p + 1); ++i) {
            const double* row = a[i];
            double largest = 0;
            for (int k = 0; k < ca; ++k) {
                const double v = std::fabs(row[k]);
                largest = v > largest ? v : largest;
            }
            int top = 0;
            while (top + 1 < ca && !(std::fabs(row[top]) == largest)) ++top;
            row_top[i] = top;
            row_big[i] = magnitude(row[top]);
            double* out = na[i];
            for (int q = 0; q < m; ++q) {
                const int k0 = q * s, k1 = std::min(ca, k0 + s);
                double sum = 0;
                if (s == 1) {
                    sum = k0 == top ? 0.0 : magnitude(row[k0]);
                } else {
                    for (int k = k0; k < k1; ++k) {
                        const double v = magnitude(row[k]);
                        sum += v * v;
                    }
                    if (top >= k0 && top < k1) {
                        // The run holding the largest, summed again without it.
                        sum = 0;
                        for (int k = k0; k < k1; ++k) {
                            const double v = k == top ? 0.0 : magnitude(row[k]);
                            sum += v * v;
                        }
                    }
                }
                out[q] = run_norm(sum, s);
            }
        }
    });
    const double gamma = m * kUnit / (1 - m * kUnit);
    const double up = (1 + 2 * gamma) * (1 + 4 * kUnit);
    std::vector<const double*> runs(m);
    for (int c0 = 0; c0 < cb; c0 += chunk) {
        const int c1 = std::min(cb, c0 + chunk);
        // Each column's largest, and the columns' run norms without it: parts of columns, B
        // read row by row. Indices within the chunk.
        const int col_parts = parts_for(4.0 * ca * (c1 - c0), (c1 - c0 + 63) / 64);
        run_parts(col_parts, [&](int p) {
            const int l0 = part_start(c1 - c0, col_parts, p), l1 = part_start(c1 - c0, col_parts, p + 1);
            double* largest = col_big.data();
            std::fill(largest + l0, largest + l1, 0.0);
            std::fill(col_top.data() + l0, col_top.data() + l1, 0);
            for (int q = 0; q < m; ++q) {
                const int k0 = q * s, k1 = std::min(ca, k0 + s);
                double* out = nb[q];
                std::fill(out + l0, out + l1, 0.0);
                for (int k = k0; k < k1; ++k) {
                    const double* row = b[k] + c0;
                    for (int j = l0; j < l1; ++j) {
                        const double v = std::fabs(row[j]);
                        if (v > largest[j]) {
                            largest[j] = v;
                            col_top[j] = k;
                        }
                    }
                    if (s == 1) {
                        for (int j = l0; j < l1; ++j) out[j] = magnitude(row[j]);
                    } else {
                        for (int j = l0; j < l1; ++j) {
                            const double v = magnitude(row[j]);
                            out[j] += v * v;
                        }
                    }
                }
            }
            for (int j = l0; j < l1; ++j) {
                // The run holding the column's largest, without it.
                const int top = col_top[j], q = top / s, k0 = q * s, k1 = std::min(ca, k0 + s);
                double sum = 0;
                for (int k = k0; k < k1; ++k) {
                    const double v = k == top ? 0.0 : magnitude(b[k][c0 + j]);
                    sum += s == 1 ? v : v * v;
                }
                nb[q][j] = sum;
                col_big[j] = magnitude(b[top][c0 + j]);
            }
            for (int q = 0; q < m; ++q) {
                double* out = nb[q];
                for (int j = l0; j < l1; ++j) out[j] = run_norm(out[j], s);
            }
        });
        for (int j0 = c0; j0 < c1; j0 += w) {
            const int j1 = std::min(c1, j0 + w), width = j1 - j0;
            for (int q = 0; q < m; ++q) runs[q] = nb[q] + (j0 - c0);
            {
                // Part of the check of the product just made: the share shown stays where it
                // was.
                ProgressStage stage(1, 1);
                multiply_rows(na.data(), ra, m, runs.data(), width, t.data());
            }
            // The largest numbers' own terms, then the caller's look at the block.
            run_parts(parts, [&](int p) {
                const int i0 = part_start(ra, parts, p), i1 = part_start(ra, parts, p + 1);
                if (i0 == i1) return;
                for (int i = i0; i < i1; ++i) {
                    const double* row = a[i];
                    const double* with_top = b[row_top[i]] + j0;
                    const int* tops = col_top.data() + (j0 - c0);
                    const double* bigs = col_big.data() + (j0 - c0);
                    const double big = row_big[i];
                    const int top = row_top[i];
                    double* out = t[i];
                    for (int c = 0; c < width; ++c) {
                        const double p1 = big * magnitude(with_top[c]);
                        const double p2 =
                            tops[c] == top ? 0.0 : magnitude(row[tops[c]]) * bigs[c];
                        out[c] = (out[c] * up + (p1 + p2)) * (1 + 8 * kUnit);
                    }
                }
                visit(p, i0, i1, j0, j1, t.data() + i0);
            });
        }
    }
}
