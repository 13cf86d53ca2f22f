// The blocked, vectorised and threaded kernels against plain loops written here from the
// steps of the algorithms: the results must be the same bits, for any thread count.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "linalg/elimination.h"
#include "linalg/kernel_sizes.h"
#include "linalg/kernel_threads.h"
#include "linalg/matrix.h"
#include "linalg/product.h"
#include "linalg/row_kernels.h"
#include "platform/cpu.h"
#include "platform/double_double.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("Kernels/*");
NUMKIT_ON_EVERY_CPU("KernelSizesRule.*");
NUMKIT_ON_EVERY_CPU("RowKernels.*");

namespace {

// --- Plain loops, element by element in the order the algorithms state. ---

int exchanges = 0;  // made by the last plain_forward, to check the fixtures make them

bool plain_forward(Matrix& a, int n, int w, Matrix* multipliers = nullptr) {
    exchanges = 0;
    for (int i = 0; i < n - 1; ++i) {
        if (a[i][i] == 0.0) {
            for (int j = i + 1; j < n; ++j) {
                if (j == n - 1 && a[n - 1][i] == 0.0) return false;
                if (a[j][i] != 0.0) {
                    ++exchanges;
                    for (int k = 0; k < w; ++k) {
                        double t = a[i][k];
                        a[i][k] = a[j][k];
                        a[j][k] = -t;
                    }
                    break;
                }
            }
        }
        for (int j = i + 1; j < n; ++j) {
            double f = a[j][i] / a[i][i];
            if (multipliers) (*multipliers)[j][i] = f;
            for (int k = 0; k < w; ++k) a[j][k] = a[j][k] - f * a[i][k];
        }
    }
    return true;
}

// Partial pivoting, only right of each pivot: the largest |a[j][i]| (the first of equals)
// moves up whole, unchanged.
bool plain_pivoting(Matrix& a, int n, std::vector<int>& swaps) {
    swaps.assign(n, 0);
    for (int i = 0; i < n; ++i) swaps[i] = i;
    for (int i = 0; i < n - 1; ++i) {
        int p = i;
        for (int j = i + 1; j < n; ++j)
            if (std::fabs(a[j][i]) > std::fabs(a[p][i])) p = j;
        if (a[p][i] == 0.0) return false;
        swaps[i] = p;
        for (int k = 0; k < n; ++k) std::swap(a[i][k], a[p][k]);
        for (int j = i + 1; j < n; ++j) {
            double f = a[j][i] / a[i][i];
            for (int k = i + 1; k < n; ++k) a[j][k] = a[j][k] - f * a[i][k];
        }
    }
    return true;
}

void plain_backward(Matrix& a, int n, int w) {
    for (int i = n - 1; i >= 1; --i) {
        for (int j = i - 1; j >= 0; --j) {
            double f = a[j][i] / a[i][i];
            for (int k = w - 1; k >= 0; --k) a[j][k] = a[j][k] - f * a[i][k];
        }
    }
}

void plain_normalise(Matrix& a, int n, int w) {
    for (int j = 0; j < n; ++j) {
        double d = a[j][j];
        for (int k = 0; k < w; ++k) a[j][k] = a[j][k] / d;
    }
}

void plain_product(const Matrix& a, int ra, int ca, const Matrix& b, int cb, Matrix& r) {
    for (int i = 0; i < ra; ++i) {
        for (int j = 0; j < cb; ++j) {
            r[i][j] = 0.0;
            for (int k = 0; k < ca; ++k) r[i][j] = a[i][k] * b[k][j] + r[i][j];
        }
    }
}

// --- Matrices. ---

Matrix random_matrix(int rows, int cols, std::uint64_t seed) {
    std::mt19937_64 gen(seed);
    std::uniform_real_distribution<double> d(-10.0, 10.0);
    Matrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = d(gen);
    return m;
}

// Row r copies row s in columns 0 ... r: both take the same updates, so after pivot s the
// copy is exactly 0 there, and pivot r is an exact zero that needs an exchange.
void make_zero_pivot(Matrix& m, int r, int s) {
    for (int k = 0; k <= r; ++k) m[r][k] = m[s][k];
}

enum class Kind { Random, ZeroPivots, ZeroColumn, FirstColumnLastRow, Duplicate, Special };

Matrix test_matrix(Kind kind, int n, int w, std::uint64_t seed) {
    Matrix m = random_matrix(n, w, seed);
    switch (kind) {
        case Kind::Random: break;
        case Kind::ZeroPivots:
            // At the very first pivot, mid-block, on a block edge and near the end.
            for (int r : {0, 1, 5, 6, 11, 12, 63, 64, 70, 100, 130, n - 2}) {
                if (r <= 0 || r >= n - 1) continue;
                make_zero_pivot(m, r, r / 2);
            }
            if (n > 1) m[0][0] = 0.0;
            break;
        case Kind::ZeroColumn:
            // Nothing non-zero at or below the pivot: the elimination stops there.
            for (int j = 0; j < n; ++j) m[j][n / 2] = 0.0;
            break;
        case Kind::FirstColumnLastRow:
            for (int j = 0; j < n - 1; ++j) m[j][0] = 0.0;
            break;
        case Kind::Duplicate:
            // Singular, with the last pivot left as a (rounded) remainder.
            if (n > 1)
                for (int k = 0; k < w; ++k) m[n - 1][k] = m[0][k];
            break;
        case Kind::Special:
            m[n / 2][n / 3] = std::numeric_limits<double>::infinity();
            m[n / 3][n / 2] = std::numeric_limits<double>::quiet_NaN();
            m[n - 1][0] = -0.0;
            m[0][n - 1] = 1e-310;
            break;
    }
    return m;
}

std::string kind_name(Kind k) {
    const char* names[] = {"random", "zero pivots", "zero column", "first column zero",
                           "duplicate row", "inf/nan/-0/subnormal"};
    return names[static_cast<int>(k)];
}

// Same bits, except that any NaN equals any NaN: when two NaNs meet in a product, which one
// comes out (and so its sign) is the compiler's choice of operand order, in the plain loop too.
bool same(double x, double y) {
    if (std::isnan(x) && std::isnan(y)) return true;
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// The first element (over columns from col0(i)) that differs, or "".
template <class Col0>
std::string first_difference(const Matrix& x, const Matrix& y, int rows, int cols, Col0 col0) {
    for (int i = 0; i < rows; ++i)
        for (int j = col0(i); j < cols; ++j)
            if (!same(x[i][j], y[i][j])) {
                char buf[160];
                std::snprintf(buf, sizeof buf, "[%d][%d]: %a vs %a", i, j, x[i][j], y[i][j]);
                return buf;
            }
    return "";
}

std::string first_difference(const Matrix& x, const Matrix& y, int rows, int cols) {
    return first_difference(x, y, rows, cols, [](int) { return 0; });
}

// Orders around every boundary of the blocking: 1 ... 20, the edges of 64-pivot blocks and of
// their 6-row sub-blocks, of 6-row register tiles, 8-row panel groups and 24-row units of
// work, and of 8-column and 128-column strips.
const int kOrders[] = {1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,
                       15, 16, 17,  18,  19,  20,  23,  24,  25,  31,  33,  47,  48,  49,
                       63, 64, 65,  66,  70,  71,  72,  73,  100, 127, 128, 129, 131, 191,
                       192, 193, 200, 255, 256, 257, 300};
const Kind kKinds[] = {Kind::Random,    Kind::ZeroPivots, Kind::ZeroColumn,
                       Kind::FirstColumnLastRow, Kind::Duplicate, Kind::Special};

// The kernels' block and tile sizes, and how many threads share the work: none of them may
// change a bit.
struct Schedule {
    const char* name;
    KernelSizes sizes;  // tile_rows 0: the rule's choice for this processor
    int threads;        // 0: every CPU
};

KernelSizes sizes_of(const Schedule& s) {
    return s.sizes.tile_rows ? s.sizes : sizes_for(kernel_cpu());
}

// A processor with 128-bit pipes (family 23, model 1) and the common caches.
KernelSizes first_zen_sizes() {
    CpuInfo zen;
    zen.vendor = "AuthenticAMD";
    zen.family = 23;
    zen.model = 1;
    zen.avx2 = true;
    zen.caches = {32 << 10, 512 << 10, 8 << 20};
    return sizes_for(zen);
}

// Small sizes put many block and strip edges inside the orders tested; large ones cover
// the widest panel.
constexpr KernelSizes kSmall{4, 32, 4096, 16, 16, 8};
constexpr KernelSizes kLarge{6, 512, 1 << 20, 40, kPanelMax, 256};

class EveryThreadCount : public ::testing::TestWithParam<Schedule> {
protected:
    void SetUp() override {
        set_kernel_sizes(sizes_of(GetParam()));
        set_kernel_threads(GetParam().threads);
    }
    void TearDown() override {
        set_kernel_threads(0);
        reset_kernel_sizes();
    }
};

std::string schedule_name(const ::testing::TestParamInfo<Schedule>& info) {
    const int t = info.param.threads;
    return std::string(info.param.name) + (t == 0 ? "AllThreads" : std::to_string(t) + "Threads");
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, EveryThreadCount,
    ::testing::Values(Schedule{"ThisCpu", {0}, 1}, Schedule{"ThisCpu", {0}, 2},
                      Schedule{"ThisCpu", {0}, 0}, Schedule{"FirstZen", first_zen_sizes(), 1},
                      Schedule{"FirstZen", first_zen_sizes(), 0}, Schedule{"Small", kSmall, 1},
                      Schedule{"Small", kSmall, 0}, Schedule{"Large", kLarge, 1},
                      Schedule{"Large", kLarge, 0}),
    schedule_name);

// The rule: sizes that fit the caches they were chosen for, and a tile by pipe width.
TEST(KernelSizesRule, FollowsTheCachesAndThePipes) {
    const KernelSizes zen1 = first_zen_sizes();
    EXPECT_EQ(zen1.tile_rows, 4);
    CpuInfo wide;
    wide.vendor = "AuthenticAMD";
    wide.family = 25;
    wide.avx2 = wide.wide_pipes = true;
    wide.caches = {32 << 10, 512 << 10, 32 << 20};
    const KernelSizes zen3 = sizes_for(wide);
    EXPECT_EQ(zen3.tile_rows, 6);
    for (const KernelSizes& s : {zen1, zen3}) {
        // The tile's rows of A and a strip of the same depth within L1.
        EXPECT_LE((s.tile_rows + kStripWidth) * s.product_depth * 8, 32 << 10);
        EXPECT_EQ(s.run_bytes, 256 << 10);
        EXPECT_LE(s.block, kPanelMax);
        EXPECT_EQ(s.product_columns % kStripWidth, 0);
    }
    // An L3 shared by 16 cores: B is packed within one core's share of it.
    CpuInfo shared = wide;
    shared.caches.l3_sharing = 16;
    const KernelSizes share = sizes_for(shared);
    EXPECT_LE(static_cast<long>(share.product_columns) * share.product_depth * 8, (32 << 20) / 16);
    EXPECT_LT(share.product_columns, zen3.product_columns);
    // Nothing reported: the common figures, not zeros.
    const KernelSizes unknown = sizes_for(CpuInfo{});
    EXPECT_GE(unknown.product_depth, 64);
    EXPECT_GE(unknown.run_bytes, 64 << 10);
    EXPECT_GE(unknown.product_columns, kStripWidth);
}

// The determinant's elimination (w == n): the outcome, and every element the determinant or
// a later pivot can read (the diagonal and right of it).
TEST_P(EveryThreadCount, DeterminantEliminationMatchesPlainLoop) {
    for (Kind kind : kKinds) {
        for (int n : kOrders) {
            SCOPED_TRACE(kind_name(kind) + ", order " + std::to_string(n));
            Matrix fast = test_matrix(kind, n, n, 1000 + n);
            Matrix plain = fast.copy();
            bool ok_fast = eliminate_forward(fast, n, n);
            bool ok_plain = plain_forward(plain, n, n);
            ASSERT_EQ(ok_fast, ok_plain);
            if (kind == Kind::ZeroPivots && n >= 131) {
                ASSERT_GE(exchanges, 5);
            }
            if (!ok_plain) continue;
            ASSERT_EQ(first_difference(fast, plain, n, n, [](int i) { return i; }), "");
            double d_fast = diagonal_product(fast, n), d_plain = diagonal_product(plain, n);
            ASSERT_TRUE(same(d_fast, d_plain)) << d_fast << " vs " << d_plain;
        }
    }
}

// Partial pivoting through the blocked kernels: the same exchanges and every element the
// same bits as the plain loop, the entries each pivot eliminated included.
TEST_P(EveryThreadCount, PivotedEliminationMatchesPlainLoop) {
    for (Kind kind : kKinds) {
        for (int n : kOrders) {
            SCOPED_TRACE(kind_name(kind) + ", order " + std::to_string(n));
            Matrix fast = test_matrix(kind, n, n, 3000 + n);
            Matrix plain = fast.copy();
            std::vector<int> swaps(n), plain_swaps;
            bool ok_fast = eliminate_forward_pivoting(fast, n, swaps.data());
            bool ok_plain = plain_pivoting(plain, n, plain_swaps);
            ASSERT_EQ(ok_fast, ok_plain);
            if (!ok_plain) continue;
            ASSERT_EQ(swaps, plain_swaps);
            ASSERT_EQ(first_difference(fast, plain, n, n), "");
        }
    }
}

// The solver's whole sequence on the augmented matrix (w > n): every element is printed, the
// remainders left of the diagonal included.
TEST_P(EveryThreadCount, GaussJordanMatchesPlainLoop) {
    for (Kind kind : kKinds) {
        for (int n : kOrders) {
            for (int m : {1, 3, n}) {
                if (m == n && n > 131) continue;  // the inverse's width, where it is cheap
                SCOPED_TRACE(kind_name(kind) + ", order " + std::to_string(n) + ", m " +
                             std::to_string(m));
                int w = n + m;
                Matrix fast = test_matrix(kind, n, w, 2000 + n + m);
                Matrix plain = fast.copy();
                bool ok_fast = eliminate_forward(fast, n, w);
                bool ok_plain = plain_forward(plain, n, w);
                ASSERT_EQ(ok_fast, ok_plain);
                if (!ok_plain) continue;
                ASSERT_EQ(first_difference(fast, plain, n, w), "") << "forward";
                eliminate_backward(fast, n, w);
                plain_backward(plain, n, w);
                ASSERT_EQ(first_difference(fast, plain, n, w), "") << "backward";
                double off = -1;
                normalise_rows(fast, n, w, &off);
                plain_normalise(plain, n, w);
                ASSERT_EQ(first_difference(fast, plain, n, w), "") << "normalised";
                // How far the left part is from I, found on the way.
                double want = 0;
                for (int i = 0; i < n && !std::isnan(want); ++i)
                    for (int k = 0; k < n; ++k) {
                        const double v = std::fabs(plain[i][k] - (i == k ? 1.0 : 0.0));
                        if (std::isnan(v)) want = NAN;
                        if (std::isnan(v)) break;
                        want = std::fmax(want, v);
                    }
                EXPECT_TRUE(std::isnan(want) ? std::isnan(off) : off == want) << off << " vs " << want;
            }
        }
    }
}

// The largest |U entry| of an eliminated matrix, NaN where one is a NaN or infinite.
double plain_largest_upper(const Matrix& u, int n) {
    double m = 0;
    for (int i = 0; i < n; ++i)
        for (int k = i; k < n; ++k) {
            if (!std::isfinite(u[i][k])) return NAN;
            m = std::fmax(m, std::fabs(u[i][k]));
        }
    return m;
}

// The solver's forward elimination keeping its factors for the check: the same bits, each
// multiplier the one the plain loop used and U the plain loop's, with its largest entry; no
// factors kept once a zero pivot exchanged rows, but the largest entry still.
TEST_P(EveryThreadCount, ForwardEliminationKeepsItsMultipliers) {
    for (Kind kind : kKinds) {
        for (int n : kOrders) {
            SCOPED_TRACE(kind_name(kind) + ", order " + std::to_string(n));
            const int w = n + 1;
            Matrix fast = test_matrix(kind, n, w, 4000 + n);
            Matrix plain = fast.copy();
            Matrix kept(n, n), used(n, n);
            double largest = -1;
            bool ok_fast = eliminate_forward_keeping(fast, n, w, kept, largest);
            bool ok_plain = plain_forward(plain, n, w, &used);
            ASSERT_EQ(ok_fast, ok_plain);
            if (!ok_plain) continue;
            ASSERT_EQ(first_difference(fast, plain, n, w), "");
            const double want = plain_largest_upper(plain, n);
            EXPECT_TRUE(std::isnan(want) ? std::isnan(largest) : largest == want)
                << largest << " vs " << want;
            if (exchanges > 0) {
                EXPECT_EQ(kept.rows, 0);
                continue;
            }
            ASSERT_EQ(kept.rows, n);
            ASSERT_EQ(first_difference(kept, plain, n, n, [](int i) { return i; }), "");
            for (int j = 0; j < n; ++j) {
                for (int i = 0; i < j; ++i) {
                    if (std::isnan(kept[j][i]) && std::isnan(used[j][i])) continue;
                    ASSERT_EQ(std::bit_cast<std::uint64_t>(kept[j][i]),
                              std::bit_cast<std::uint64_t>(used[j][i]))
                        << "row " << j << ", pivot " << i;
                }
            }
        }
    }
}

TEST_P(EveryThreadCount, ProductMatchesPlainLoop) {
    struct Shape {
        int ra, ca, cb;
    };
    const Shape shapes[] = {{1, 1, 1},     {2, 2, 2},     {3, 5, 7},     {7, 3, 1},
                            {300, 300, 1}, {4, 9, 8},     {5, 8, 9},     {64, 64, 64},
                            {65, 257, 33}, {129, 300, 131}, {300, 256, 300}, {17, 513, 16},
                            {61, 300, 250}, {6, 1, 8},     {25, 600, 23}};
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.ra) + "x" + std::to_string(s.ca) + " by " +
                     std::to_string(s.ca) + "x" + std::to_string(s.cb));
        Matrix a = random_matrix(s.ra, s.ca, 7 + s.ra);
        Matrix b = random_matrix(s.ca, s.cb, 11 + s.cb);
        a[0][0] = -0.0;  // -0 * x + 0.0 must come out +0 in both
        b[0][0] = 0.0;
        Matrix fast(s.ra, s.cb), plain(s.ra, s.cb);
        // What the result held before must not matter.
        for (int i = 0; i < s.ra; ++i)
            for (int j = 0; j < s.cb; ++j) fast[i][j] = std::numeric_limits<double>::quiet_NaN();
        multiply_into(a, s.ra, s.ca, b, s.cb, fast);
        plain_product(a, s.ra, s.ca, b, s.cb, plain);
        ASSERT_EQ(first_difference(fast, plain, s.ra, s.cb), "");
    }
}

// Each vector width this processor runs (AVX2, AVX-512) gives the bits of the portable
// version (SSE2 or plain), at every tile shape: 45 columns from column 1 are two pairs of
// strips, a single strip and a part of one, 13 rows a full tile and the rest.
TEST(RowKernels, EveryWidthAgreesWithPortable) {
    std::vector<const RowKernels*> wide;
    if (cpu_info().avx2) wide.push_back(&row_kernels_avx2);
    if (cpu_info().avx512f) wide.push_back(&row_kernels_avx512);
    if (wide.empty()) GTEST_SKIP() << "no AVX2 on this processor";
    const RowKernels& P = row_kernels_portable;
    for (const RowKernels* W : wide) {
        SCOPED_TRACE(std::to_string(W->bits) + " bits");
        const int m = 13, kb = 11, cols = 45;
        Matrix c1 = random_matrix(m, cols, 1), f = random_matrix(m, kb, 2),
               u = random_matrix(kb, cols, 3);
        Matrix c2 = c1.copy();
        std::vector<double*> r1(m), r2(m);
        std::vector<const double*> fr(m), ur(kb);
        for (int i = 0; i < m; ++i) r1[i] = c1[i], r2[i] = c2[i], fr[i] = f[i];
        for (int q = 0; q < kb; ++q) ur[q] = u[q];
        const std::size_t stride = kb * kStripWidth;
        std::vector<double> p1(6 * stride), p2(6 * stride);
        W->pack(p1.data(), stride, ur.data(), kb, 1, cols);
        P.pack(p2.data(), stride, ur.data(), kb, 1, cols);
        EXPECT_EQ(p1, p2);
        for (Tiling tiling : {Tiling{6, 1 << 18}, Tiling{4, 1024}, Tiling{8, 1 << 18}}) {
            W->apply_sub(r1.data(), m, fr.data(), p1.data(), stride, kb, 1, cols, tiling);
            P.apply_sub(r2.data(), m, fr.data(), p2.data(), stride, kb, 1, cols, tiling);
            W->apply_add(r1.data(), m, fr.data(), p1.data(), stride, kb, 1, cols, tiling);
            P.apply_add(r2.data(), m, fr.data(), p2.data(), stride, kb, 1, cols, tiling);
            W->apply_first(r1.data() + 5, 4, fr.data(), p1.data(), stride, kb, 1, cols, tiling);
            P.apply_first(r2.data() + 5, 4, fr.data(), p2.data(), stride, kb, 1, cols, tiling);
        }
        W->sub_scaled(c1[0], 0.3, c1[1], 3, cols);
        P.sub_scaled(c2[0], 0.3, c2[1], 3, cols);
        W->divide(c1[2], 3.7, 0, cols);
        P.divide(c2[2], 3.7, 0, cols);
        // Rows 3 ... 9 take pivots from rows 0 ... 2 (columns 0, 1, 2) over columns 0 ... 19.
        const int piv[] = {0, 1, 2};
        const double* pivot_rows1[] = {c1[10], c1[11], c1[12]};
        const double* pivot_rows2[] = {c2[10], c2[11], c2[12]};
        Matrix g1(m, kb), g2(m, kb);
        std::vector<double*> gf1(m), gf2(m);
        for (int i = 0; i < m; ++i) gf1[i] = g1[i], gf2[i] = g2[i];
        for (bool whole : {false, true}) {
            W->eliminate_panel(r1.data() + 3, 7, pivot_rows1, piv, 3, 0, 20, whole, gf1.data());
            P.eliminate_panel(r2.data() + 3, 7, pivot_rows2, piv, 3, 0, 20, whole, gf2.data());
        }
        EXPECT_EQ(first_difference(c1, c2, m, cols), "");
        EXPECT_EQ(first_difference(g1, g2, m, kb), "");
    }
}

// The four chains of RowKernels::dot2, written from the double-double steps, one column after
// another: the chains of a row never meet, so doing them side by side and two rows a vector
// must give these bits.
void plain_dot2(const double* a, int n, const double* x, const double* tail, double* sum,
                double* err, double* mag) {
    auto add = [&](int t, int k) {
        const double p = a[k] * x[k];
        const DoubleDouble as = split(a[k]), xs = split(x[k]);
        const double e = ((as.hi * xs.hi - p) + as.hi * xs.lo + as.lo * xs.hi) + as.lo * xs.lo;
        const DoubleDouble q = two_sum(sum[t], -p);
        sum[t] = q.hi;
        err[t] += tail ? q.lo - e - a[k] * tail[k] : q.lo - e;
        if (mag) mag[t] += std::fabs(p);
    };
    int k = 0;
    for (; k + 4 <= n; k += 4)
        for (int t = 0; t < 4; ++t) add(t, k + t);
    for (; k < n; ++k) add(0, k);
}

// Every width, the one the pinned profile chooses among them, at every tail of columns and
// an odd count of rows, with and without x's low part and the sums of |products|; entries of
// every size, with an infinity, a NaN, -0 and a subnormal among them.
TEST(RowKernels, CompensatedDotMatchesPlainChains) {
    std::vector<const RowKernels*> versions = {&row_kernels_portable, &row_kernels()};
    if (cpu_info().avx2) versions.push_back(&row_kernels_avx2);
    if (cpu_info().avx512f) versions.push_back(&row_kernels_avx512);
    std::mt19937_64 gen(11);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> expo(-60, 60);
    const int rows = 5, cols = 71;
    Matrix a(rows, cols);
    std::vector<double> x(cols), tail(cols), x_hi(cols), x_lo(cols);
    for (int i = 0; i < rows; ++i)
        for (int k = 0; k < cols; ++k) a[i][k] = std::ldexp(mant(gen), expo(gen));
    for (int k = 0; k < cols; ++k) {
        x[k] = std::ldexp(mant(gen), expo(gen));
        tail[k] = x[k] * 0x1p-60 * mant(gen);
        const DoubleDouble h = split(x[k]);
        x_hi[k] = h.hi;
        x_lo[k] = h.lo;
    }
    Matrix special = a.copy();
    special[1][9] = std::numeric_limits<double>::infinity();
    special[2][3] = std::numeric_limits<double>::quiet_NaN();
    special[3][0] = -0.0;
    special[4][6] = 1e-310;
    for (const RowKernels* K : versions)
        for (const Matrix* m : {&a, &special})
            for (int n : {0, 1, 3, 4, 5, 8, 31, 64, 66, 71})
                for (int r : {1, 2, 5})
                    for (bool with_tail : {false, true})
                        for (bool with_mag : {false, true}) {
                            SCOPED_TRACE(std::to_string(K->bits) + " bits, n " + std::to_string(n) +
                                         ", rows " + std::to_string(r) + (with_tail ? ", tail" : "") +
                                         (with_mag ? ", mag" : ""));
                            std::vector<double> s1(4 * r), e1(4 * r), g1(4 * r);
                            for (int i = 0; i < 4 * r; ++i) {
                                s1[i] = mant(gen);
                                e1[i] = mant(gen) * 0x1p-55;
                                g1[i] = std::fabs(mant(gen));
                            }
                            std::vector<double> s2 = s1, e2 = e1, g2 = g1;
                            std::vector<const double*> rp(r);
                            for (int i = 0; i < r; ++i) {
                                rp[i] = (*m)[i];
                                plain_dot2((*m)[i], n, x.data(), with_tail ? tail.data() : nullptr,
                                           &s2[4 * i], &e2[4 * i], with_mag ? &g2[4 * i] : nullptr);
                            }
                            K->dot2(rp.data(), r, n, x.data(), x_hi.data(), x_lo.data(),
                                    with_tail ? tail.data() : nullptr, s1.data(), e1.data(),
                                    with_mag ? g1.data() : nullptr);
                            for (int i = 0; i < 4 * r; ++i) {
                                ASSERT_TRUE(same(s1[i], s2[i])) << i << ": " << s1[i] << " " << s2[i];
                                ASSERT_TRUE(same(e1[i], e2[i])) << i << ": " << e1[i] << " " << e2[i];
                                ASSERT_TRUE(same(g1[i], g2[i])) << i << ": " << g1[i] << " " << g2[i];
                            }
                        }
}

// A profile's instruction sets choose the kernels where this processor has them too, and fall
// back to the widest it has otherwise; the sizes follow the width chosen.
TEST(RowKernels, APinnedProfileChoosesTheWidthThisProcessorRuns) {
    const CpuInfo before = kernel_cpu();
    const int here = cpu_info().avx512f ? 512 : cpu_info().avx2 ? 256 : 128;
    struct Case {
        const char* profile;
        int bits;
    } cases[] = {{"Avx512Desktop", here}, {"Large", here == 512 ? 256 : here}, {"Portable", 128}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        for (const CpuProfile& p : cpu_profiles())
            if (p.name == c.profile) pin_kernel_cpu(p.cpu);
        EXPECT_EQ(row_kernels().bits, c.bits);
        EXPECT_EQ(kernel_sizes().tile_rows == 8, c.bits == 512);
    }
    pin_kernel_cpu(before);
}

}  // namespace
