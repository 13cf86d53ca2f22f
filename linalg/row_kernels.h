// The inner loops of the elimination and product kernels, over rows of doubles.
//
// Each element is computed with exactly the operations and order written here, one rounding
// per product, per quotient and per sum; the vector versions (AVX-512 or AVX2 when the
// processor has them, SSE2 otherwise) only do several elements at once, so they give the same
// bits as the plain loops.
#pragma once

#include <cstddef>

// Widest panel eliminate_panel takes, in columns.
constexpr int kPanelMax = 128;
// Columns per packed strip, and the rows eliminate_panel takes at once.
constexpr int kStripWidth = 8;
constexpr int kPanelRows = 8;

struct CpuInfo;

// How apply_* groups its work: rows per register tile (4, 6, or 8 at 512 bits) and the bytes of packed strips
// one pass of the tiles covers.
struct Tiling {
    int rows = 6;
    int run_bytes = 1 << 18;
};

struct RowKernels {
    // dst[k] = dst[k] - f * src[k] for k0 <= k < k1.
    void (*sub_scaled)(double* dst, double f, const double* src, int k0, int k1);
    // dst[k] = dst[k] / d for k0 <= k < k1.
    void (*divide)(double* dst, double d, int k0, int k1);

    // Copies columns [k0, k1) of rows[0 .. kb-1] into strips of kStripWidth columns, the last
    // one padded with zeros: column k0 + 8 s + c of rows[q] goes to up[s * strip_stride + 8 q + c].
    void (*pack)(double* up, std::size_t strip_stride, const double* const* rows, int kb, int k0,
                 int k1);

    // For each of the m rows c[r] and each column k0 <= k < k1, for q = 0 ... kb-1 in order,
    // u_q being row q as pack left it in up (`tiling` only says how the work is grouped):
    //   apply_sub:    c[r][k] = c[r][k] - f[r][q] * u_q[k]
    //   apply_add:    c[r][k] = f[r][q] * u_q[k] + c[r][k]
    //   apply_first:  the same as apply_add with every c[r][k] first set to 0.0 (what c held
    //                 is never read)
    void (*apply_sub)(double* const* c, int m, const double* const* f, const double* up,
                      std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling);
    void (*apply_add)(double* const* c, int m, const double* const* f, const double* up,
                      std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling);
    void (*apply_first)(double* const* c, int m, const double* const* f, const double* up,
                        std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling);

    // Rows c[0 .. m-1] (m <= kPanelRows) take the pivots s = 0 ... kp-1 in order over the
    // panel columns [lo, hi) (hi - lo <= kPanelMax). Pivot s sits in column piv[s] of row u[s]:
    //   f[r][s] = c[r][piv[s]] / u[s][piv[s]], then c[r][k] = c[r][k] - f[r][s] * u[s][k]
    // for every panel column k when `whole`, for the panel columns right of piv[s] otherwise.
    void (*eliminate_panel)(double* const* c, int m, const double* const* u, const int* piv,
                            int kp, int lo, int hi, bool whole, double* const* f);

    // Compensated dot products (Ogita, Rump and Oishi's Dot2) of the rows a[0 .. m-1] of n
    // columns with x, in four chains a row: chain t takes the columns k = t, t + 4, ... below
    // n rounded down to a multiple of 4, then chain 0 the rest in order. Column k of row r:
    //   p = a[r][k] * x[k];  e = (((ah xh - p) + ah xl) + al xh) + al xl, p's rounding error,
    //     from (ah, al) = split(a[r][k]) and (xh, xl) = (x_hi[k], x_lo[k]) = split(x[k]);
    //   (s, q) = two_sum(sum, -p);  sum = s;  err = err + ((q - e) - a[r][k] * tail[k]),
    //     or err + (q - e) where tail (x's low part) is null;  mag = mag + |p| unless mag is
    //     null.
    // sum, err and mag hold the four chains of each row, [4 r + t], taken and left there.
    void (*dot2)(const double* const* a, int m, int n, const double* x, const double* x_hi,
                 const double* x_lo, const double* tail, double* sum, double* err, double* mag);

    // The width of the vectors, in bits (128 for the portable version: SSE2 on x86-64), and the
    // columns of one register tile.
    int bits;
    int tile_columns;
};

// The fastest version for a processor's instruction sets (platform/cpu says which it has).
const RowKernels& row_kernels_for(const CpuInfo& cpu);
// The one for kernel_cpu(): this processor, or the one the tests pinned.
const RowKernels& row_kernels();

// Each version on its own, for the tests that compare them.
extern const RowKernels row_kernels_avx512;
extern const RowKernels row_kernels_avx2;
extern const RowKernels row_kernels_portable;
