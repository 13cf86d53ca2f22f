// The bodies of RowKernels, compiled once per instruction set (row_kernels_avx512.cpp,
// row_kernels_avx2.cpp, row_kernels_portable.cpp). Everything here has internal linkage, so
// the compilations never stand in for each other at link time.
//
// NUMKIT_LANES, set before the include, is the doubles per vector: 8 for AVX-512, 4 otherwise
// (the portable build splits those into SSE2 halves). A strip row of 8 columns is 8 / LANES
// vectors.
//
// apply_*: a register tile of MR rows by kTileStrips strips (6 x 8 in 12 ymm registers, or
// 8 x 16 in 16 zmm of the 32) stays in registers while all kb terms are applied to it in order;
// the tile's rows of multipliers stay in L1 while the tile moves along a run of strips, and
// that run of packed strips (Tiling::run_bytes, half of L2) stays in L2 while every row tile
// passes over it.
//
// Vectors are loaded and stored with memcpy and never passed by address: mingw-w64's GCC does
// not realign the stack for them, so nothing may ask for a 32- or 64-byte aligned slot.
#include <cstddef>
#include <cstring>

// The vectors never cross a call between the compilations, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

#ifndef NUMKIT_LANES
#define NUMKIT_LANES 4
#endif

namespace {

constexpr int kLanes = NUMKIT_LANES;
constexpr int kVecs = kStripWidth / kLanes;  // vectors per strip row
// Strips per register tile, and the most rows one takes: 32 zmm registers hold 8 x 16
// columns; 16 ymm registers hold 6 x 8.
constexpr int kTileStrips = kLanes == 8 ? 2 : 1;
constexpr int kMaxTileRows = kLanes == 8 ? 8 : 6;

typedef double vec __attribute__((vector_size(NUMKIT_LANES * 8)));

inline vec load(const double* p) {
    vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(double* p, vec v) { std::memcpy(p, &v, sizeof v); }
inline vec splat(double x) {
#if NUMKIT_LANES == 8
    return vec{x, x, x, x, x, x, x, x};
#else
    return vec{x, x, x, x};
#endif
}

// Not std::min: nothing from a library header is instantiated for AVX2 here.
inline int min_of(int a, int b) { return a < b ? a : b; }
inline int max_of(int a, int b) { return a > b ? a : b; }

void sub_scaled_impl(double* dst, double f, const double* src, int k0, int k1) {
    int k = k0;
    const vec fv = splat(f);
    for (; k + 2 * kLanes <= k1; k += 2 * kLanes) {
        vec a = load(dst + k), b = load(dst + k + kLanes);
        vec p = fv * load(src + k), q = fv * load(src + k + kLanes);
        store(dst + k, a - p);
        store(dst + k + kLanes, b - q);
    }
    for (; k < k1; ++k) dst[k] = dst[k] - f * src[k];
}

void divide_impl(double* dst, double d, int k0, int k1) {
    int k = k0;
    const vec dv = splat(d);
    for (; k + kLanes <= k1; k += kLanes) store(dst + k, load(dst + k) / dv);
    for (; k < k1; ++k) dst[k] = dst[k] / d;
}

void pack_impl(double* up, std::size_t strip_stride, const double* const* rows, int kb, int k0,
               int k1) {
    const int full = (k1 - k0) / kStripWidth;
    const int rest = (k1 - k0) % kStripWidth;
    for (int q = 0; q < kb; ++q) {
        const double* src = rows[q] + k0;
        double* dst = up + static_cast<std::size_t>(q) * kStripWidth;
        for (int s = 0; s < full; ++s) {
            for (int v = 0; v < kVecs; ++v) store(dst + v * kLanes, load(src + v * kLanes));
            src += kStripWidth;
            dst += strip_stride;
        }
        if (rest) {
            for (int c = 0; c < kStripWidth; ++c) dst[c] = c < rest ? src[c] : 0.0;
        }
    }
}

// What a tile does with its terms: subtract them, or add them to the elements or to 0.0.
enum class Op { sub, add, add_to_zero };

template <Op O>
inline vec step(vec c, vec f, vec u) {
    if constexpr (O == Op::sub) {
        return c - f * u;
    } else {
        return f * u + c;
    }
}

// Rows c[0 .. MR-1], columns k ... k + 8 NS - 1, take the kb terms of NS packed strips, the
// first at u and each next one strip_stride on.
template <int MR, int NS, Op O>
inline void tile(double* const* c, int k, const double* const* f, const double* u,
                 std::size_t strip_stride, int kb) {
    constexpr int NV = NS * kVecs;
    vec acc[MR][NV];
    const double* fr[MR];
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r) {
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j) {
            if constexpr (O == Op::add_to_zero) {
                acc[r][j] = splat(0.0);
            } else {
                acc[r][j] = load(c[r] + k + j * kLanes);
            }
        }
        fr[r] = f[r];
    }
#pragma GCC unroll 4
    for (int q = 0; q < kb; ++q) {
        vec uv[NV];
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j)
            uv[j] = load(u + (j / kVecs) * strip_stride + (j % kVecs) * kLanes);
        u += kStripWidth;
#pragma GCC unroll 8
        for (int r = 0; r < MR; ++r) {
            const vec fv = splat(fr[r][q]);
#pragma GCC unroll 4
            for (int j = 0; j < NV; ++j) acc[r][j] = step<O>(acc[r][j], fv, uv[j]);
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r)
#pragma GCC unroll 4
        for (int j = 0; j < NV; ++j) store(c[r] + k + j * kLanes, acc[r][j]);
}

// The same for the last strip, of `cols` < 8 columns: the tile goes through a copy, so no
// column beyond the strip is read or written.
template <int MR, Op O>
void tile_edge(double* const* c, int k, int cols, const double* const* f, const double* u,
               int kb) {
    double buf[MR][kStripWidth] = {};
    double* rows[MR];
    for (int r = 0; r < MR; ++r) {
        if constexpr (O != Op::add_to_zero)
            for (int j = 0; j < cols; ++j) buf[r][j] = c[r][k + j];
        rows[r] = buf[r];
    }
    tile<MR, 1, O>(rows, 0, f, u, 0, kb);
    for (int r = 0; r < MR; ++r)
        for (int j = 0; j < cols; ++j) c[r][k + j] = buf[r][j];
}

template <int MR, Op O>
void tiles_of_rows(double* const* c, const double* const* f, const double* up,
                   std::size_t strip_stride, int kb, int k0, int k1, int s0, int s1,
                   double* const* next, int next_rows) {
    for (int s = s0; s < s1;) {
        const int k = k0 + s * kStripWidth;
        const double* u = up + static_cast<std::size_t>(s) * strip_stride;
        const int whole = min_of(s1 - s, (k1 - k) / kStripWidth);  // full strips from here
        const int ns = whole >= kTileStrips ? kTileStrips : 1;
        // The next rows come to these columns after this run: their tile is fetched now,
        // as the hardware does not foresee the jump.
        if (next)
            for (int r = 0; r < next_rows; ++r)
                for (int t = 0; t < ns; ++t) __builtin_prefetch(next[r] + k + t * kStripWidth, 1, 2);
        if (whole >= kTileStrips) {
            tile<MR, kTileStrips, O>(c, k, f, u, strip_stride, kb);
        } else if (whole >= 1) {
            tile<MR, 1, O>(c, k, f, u, strip_stride, kb);
        } else {
            tile_edge<MR, O>(c, k, k1 - k, f, u, kb);
        }
        s += ns;
    }
}

// Tiles of MR rows, or of the m < MR rows left.
template <int MR, Op O>
void row_tiles(int rows, double* const* c, const double* const* f, const double* up,
               std::size_t strip_stride, int kb, int k0, int k1, int s0, int s1,
               double* const* next, int next_rows) {
    if constexpr (MR > 1) {
        if (rows < MR)
            return row_tiles<MR - 1, O>(rows, c, f, up, strip_stride, kb, k0, k1, s0, s1, next,
                                        next_rows);
    }
    tiles_of_rows<MR, O>(c, f, up, strip_stride, kb, k0, k1, s0, s1, next, next_rows);
}

template <int MR, Op O>
void apply_rows(double* const* c, int m, const double* const* f, const double* up,
                std::size_t strip_stride, int kb, int k0, int k1, int run_bytes) {
    const int strips = (k1 - k0 + kStripWidth - 1) / kStripWidth;
    // Whole tiles per run.
    const int run = max_of(1, run_bytes / (kb * kStripWidth * 8) / kTileStrips) * kTileStrips;
    for (int s0 = 0; s0 < strips; s0 += run) {
        const int s1 = min_of(strips, s0 + run);
        for (int r = 0; r < m; r += MR) {
            double* const* next = r + 2 * MR <= m ? c + r + MR : nullptr;
            row_tiles<MR, O>(min_of(MR, m - r), c + r, f + r, up, strip_stride, kb, k0, k1, s0,
                             s1, next, MR);
        }
    }
}

template <Op O>
void apply_impl(double* const* c, int m, const double* const* f, const double* up,
                std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling) {
    if (m <= 0 || kb <= 0 || k1 <= k0) return;
    if (tiling.rows == 4) {
        apply_rows<4, O>(c, m, f, up, strip_stride, kb, k0, k1, tiling.run_bytes);
    } else if (tiling.rows >= 8 && kMaxTileRows >= 8) {
        apply_rows<kMaxTileRows, O>(c, m, f, up, strip_stride, kb, k0, k1, tiling.run_bytes);
    } else {
        apply_rows<6, O>(c, m, f, up, strip_stride, kb, k0, k1, tiling.run_bytes);
    }
}

void apply_sub_impl(double* const* c, int m, const double* const* f, const double* up,
                    std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling) {
    apply_impl<Op::sub>(c, m, f, up, strip_stride, kb, k0, k1, tiling);
}

void apply_add_impl(double* const* c, int m, const double* const* f, const double* up,
                    std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling) {
    apply_impl<Op::add>(c, m, f, up, strip_stride, kb, k0, k1, tiling);
}

void apply_first_impl(double* const* c, int m, const double* const* f, const double* up,
                      std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling) {
    apply_impl<Op::add_to_zero>(c, m, f, up, strip_stride, kb, k0, k1, tiling);
}

// The panel of 8 rows is held transposed, a column of it in 8 / LANES vectors, so each
// pivot's multipliers come from one vector division per vector and its update runs across the
// rows. Pivots go in groups of 4: each takes the group's own columns one pivot after the other
// (the next pivot's multipliers need them), then every other column takes the 4 pivots in
// order while it sits in registers.
void eliminate_panel_impl(double* const* c, int m, const double* const* u, const int* piv,
                          int kp, int lo, int hi, bool whole, double* const* f) {
    constexpr int G = 4;
    const int width = hi - lo;
    double p[kPanelMax][kPanelRows];
    for (int k = 0; k < width; ++k)
        for (int r = 0; r < kPanelRows; ++r) p[k][r] = r < m ? c[r][lo + k] : 0.0;
    for (int s = 0; s < kp; s += G) {
        const int g = min_of(G, kp - s);
        const double* us[G];
        int q[G];
        vec fv[G][kVecs];
        int first = width, last = -1;  // the group's columns, a contiguous run
        for (int t = 0; t < g; ++t) {
            us[t] = u[s + t] + lo;
            q[t] = piv[s + t] - lo;
            first = min_of(first, q[t]);
            last = max_of(last, q[t]);
        }
        for (int t = 0; t < g; ++t) {
            const vec d = splat(us[t][q[t]]);
            double fs[kPanelRows];
            for (int v = 0; v < kVecs; ++v) {
                fv[t][v] = load(p[q[t]] + v * kLanes) / d;
                store(fs + v * kLanes, fv[t][v]);
            }
            for (int r = 0; r < m; ++r) f[r][s + t] = fs[r];
            for (int k = first; k <= last; ++k) {
                if (!whole && k <= q[t]) continue;
                const vec uk = splat(us[t][k]);
                for (int v = 0; v < kVecs; ++v)
                    store(p[k] + v * kLanes, load(p[k] + v * kLanes) - fv[t][v] * uk);
            }
        }
        // Outside the group a column takes all of its pivots (whole), or all of them right
        // of the group and none left of it.
        auto rest = [&](int k0, int k1) {
            for (int k = k0; k < k1; ++k) {
                vec a[kVecs];
                for (int v = 0; v < kVecs; ++v) a[v] = load(p[k] + v * kLanes);
                for (int t = 0; t < g; ++t) {
                    const vec uk = splat(us[t][k]);
                    for (int v = 0; v < kVecs; ++v) a[v] = a[v] - fv[t][v] * uk;
                }
                for (int v = 0; v < kVecs; ++v) store(p[k] + v * kLanes, a[v]);
            }
        };
        if (whole) rest(0, first);
        rest(last + 1, width);
    }
    for (int k = 0; k < width; ++k)
        for (int r = 0; r < m; ++r) c[r][lo + k] = p[k][r];
}

// dot2: four chains of a row side by side make one vector of four lanes; at 512 bits two
// rows share a vector, x's four columns repeated in both halves. Every lane does the scalar
// steps of RowKernels::dot2 in their order, so the bits are those of the plain loop.
typedef double quad __attribute__((vector_size(32)));
typedef long long quad_bits __attribute__((vector_size(32)));
typedef long long vec_bits __attribute__((vector_size(NUMKIT_LANES * 8)));

template <class V, class Bits>
inline V magnitude(V v) {
    Bits b;
    std::memcpy(&b, &v, sizeof b);
    b &= Bits{} + 0x7fffffffffffffffll;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// One column of one chain, as in the vector body.
template <bool kTail, bool kMag>
inline void dot2_step(double av, double xv, double xh, double xl, double tv, double& sum,
                      double& err, double& mag) {
    const double p = av * xv;
    const double t = av * 134217729.0;
    const double ah = t - (t - av), al = av - ah;
    const double e = (((ah * xh - p) + ah * xl) + al * xh) + al * xl;
    const double np = -p;
    const double s = sum + np, bb = s - sum;
    const double q = (sum - (s - bb)) + (np - bb);
    sum = s;
    err = kTail ? err + ((q - e) - av * tv) : err + (q - e);
    if (kMag) mag = mag + __builtin_fabs(p);
}

// Rows a[0 .. R-1] (R = lanes of V / 4) over the columns [0, n4), n4 a multiple of 4.
template <class V, class Bits, bool kTail, bool kMag>
inline void dot2_rows(const double* const* a, int n4, const double* x, const double* x_hi,
                      const double* x_lo, const double* tail, double* sum4, double* err4,
                      double* mag4) {
    constexpr int R = sizeof(V) / 32;
    auto columns = [](const double* p) {
        quad q;
        std::memcpy(&q, p, sizeof q);
        if constexpr (R == 2) {
            return __builtin_shufflevector(q, q, 0, 1, 2, 3, 0, 1, 2, 3);
        } else {
            return q;
        }
    };
    auto rows = [&](int k) {
        if constexpr (R == 2) {
            quad r0, r1;
            std::memcpy(&r0, a[0] + k, sizeof r0);
            std::memcpy(&r1, a[1] + k, sizeof r1);
            return __builtin_shufflevector(r0, r1, 0, 1, 2, 3, 4, 5, 6, 7);
        } else {
            quad r0;
            std::memcpy(&r0, a[0] + k, sizeof r0);
            return r0;
        }
    };
    V sum, err, mag;
    std::memcpy(&sum, sum4, sizeof sum);
    std::memcpy(&err, err4, sizeof err);
    if (kMag) std::memcpy(&mag, mag4, sizeof mag);
    const V split_factor = V{} + 134217729.0;
    for (int k = 0; k < n4; k += 4) {
        const V av = rows(k), xv = columns(x + k);
        const V p = av * xv;
        const V t = av * split_factor;
        const V ah = t - (t - av), al = av - ah;
        const V xh = columns(x_hi + k), xl = columns(x_lo + k);
        const V e = (((ah * xh - p) + ah * xl) + al * xh) + al * xl;
        const V np = -p;
        const V s = sum + np, bb = s - sum;
        const V q = (sum - (s - bb)) + (np - bb);
        sum = s;
        if constexpr (kTail) {
            err = err + ((q - e) - av * columns(tail + k));
        } else {
            err = err + (q - e);
        }
        if constexpr (kMag) mag = mag + magnitude<V, Bits>(p);
    }
    std::memcpy(sum4, &sum, sizeof sum);
    std::memcpy(err4, &err, sizeof err);
    if (kMag) std::memcpy(mag4, &mag, sizeof mag);
}

template <bool kTail, bool kMag>
void dot2_of(const double* const* a, int m, int n, const double* x, const double* x_hi,
             const double* x_lo, const double* tail, double* sum, double* err, double* mag) {
    const int n4 = n / 4 * 4;
    int r = 0;
#if NUMKIT_LANES == 8
    for (; r + 2 <= m; r += 2)
        dot2_rows<vec, vec_bits, kTail, kMag>(a + r, n4, x, x_hi, x_lo, tail, sum + 4 * r,
                                              err + 4 * r, kMag ? mag + 4 * r : nullptr);
#endif
    for (; r < m; ++r)
        dot2_rows<quad, quad_bits, kTail, kMag>(a + r, n4, x, x_hi, x_lo, tail, sum + 4 * r,
                                                err + 4 * r, kMag ? mag + 4 * r : nullptr);
    for (r = 0; r < m; ++r) {
        double unused = 0;
        for (int k = n4; k < n; ++k)
            dot2_step<kTail, kMag>(a[r][k], x[k], x_hi[k], x_lo[k], kTail ? tail[k] : 0.0,
                                   sum[4 * r], err[4 * r], kMag ? mag[4 * r] : unused);
    }
}

void dot2_impl(const double* const* a, int m, int n, const double* x, const double* x_hi,
               const double* x_lo, const double* tail, double* sum, double* err, double* mag) {
    if (tail) {
        if (mag) {
            dot2_of<true, true>(a, m, n, x, x_hi, x_lo, tail, sum, err, mag);
        } else {
            dot2_of<true, false>(a, m, n, x, x_hi, x_lo, tail, sum, err, mag);
        }
    } else if (mag) {
        dot2_of<false, true>(a, m, n, x, x_hi, x_lo, tail, sum, err, mag);
    } else {
        dot2_of<false, false>(a, m, n, x, x_hi, x_lo, tail, sum, err, mag);
    }
}

}  // namespace
