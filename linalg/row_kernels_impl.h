// The bodies of RowKernels, compiled once per instruction set (row_kernels_avx2.cpp,
// row_kernels_portable.cpp). Everything here has internal linkage, so the two compilations
// never stand in for each other at link time.
//
// apply_*: a tile of 6 (or 4) rows by 8 columns stays in 12 (8) vector registers while all kb
// terms are applied to it in order; the tile's rows of multipliers stay in L1 while the tile
// moves along a run of strips, and that run of packed strips (Tiling::run_bytes, half of L2)
// stays in L2 while every row tile passes over it.
#include <cstddef>
#include <cstring>

// The vectors never cross a call between the two compilations, so their ABI does not matter.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double v4d __attribute__((vector_size(32)));

inline v4d load4(const double* p) {
    v4d v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store4(double* p, v4d v) { std::memcpy(p, &v, sizeof v); }
inline v4d splat(double x) { return v4d{x, x, x, x}; }

// Not std::min: nothing from a library header is instantiated for AVX2 here.
inline int min_of(int a, int b) { return a < b ? a : b; }
inline int max_of(int a, int b) { return a > b ? a : b; }

void sub_scaled_impl(double* dst, double f, const double* src, int k0, int k1) {
    int k = k0;
    v4d fv = splat(f);
    for (; k + 8 <= k1; k += 8) {
        v4d a = load4(dst + k), b = load4(dst + k + 4);
        v4d p = fv * load4(src + k), q = fv * load4(src + k + 4);
        store4(dst + k, a - p);
        store4(dst + k + 4, b - q);
    }
    for (; k < k1; ++k) dst[k] = dst[k] - f * src[k];
}

void divide_impl(double* dst, double d, int k0, int k1) {
    int k = k0;
    v4d dv = splat(d);
    for (; k + 4 <= k1; k += 4) store4(dst + k, load4(dst + k) / dv);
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
            store4(dst, load4(src));
            store4(dst + 4, load4(src + 4));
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
inline v4d step(v4d c, v4d f, v4d u) {
    if constexpr (O == Op::sub) {
        return c - f * u;
    } else {
        return f * u + c;
    }
}

// Rows c[0 .. MR-1], columns k ... k+7, take the kb terms of one packed strip u.
template <int MR, Op O>
inline void tile(double* const* c, int k, const double* const* f, const double* u, int kb) {
    v4d lo[MR], hi[MR];
    const double* fr[MR];
#pragma GCC unroll 6
    for (int r = 0; r < MR; ++r) {
        if constexpr (O == Op::add_to_zero) {
            lo[r] = splat(0.0);
            hi[r] = splat(0.0);
        } else {
            lo[r] = load4(c[r] + k);
            hi[r] = load4(c[r] + k + 4);
        }
        fr[r] = f[r];
    }
#pragma GCC unroll 4
    for (int q = 0; q < kb; ++q) {
        v4d u0 = load4(u), u1 = load4(u + 4);
        u += kStripWidth;
#pragma GCC unroll 6
        for (int r = 0; r < MR; ++r) {
            v4d fv = splat(fr[r][q]);
            lo[r] = step<O>(lo[r], fv, u0);
            hi[r] = step<O>(hi[r], fv, u1);
        }
    }
#pragma GCC unroll 6
    for (int r = 0; r < MR; ++r) {
        store4(c[r] + k, lo[r]);
        store4(c[r] + k + 4, hi[r]);
    }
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
    tile<MR, O>(rows, 0, f, u, kb);
    for (int r = 0; r < MR; ++r)
        for (int j = 0; j < cols; ++j) c[r][k + j] = buf[r][j];
}

template <int MR, Op O>
void tiles_of_rows(double* const* c, const double* const* f, const double* up,
                   std::size_t strip_stride, int kb, int k0, int k1, int s0, int s1,
                   double* const* next, int next_rows) {
    for (int s = s0; s < s1; ++s) {
        int k = k0 + s * kStripWidth;
        const double* u = up + static_cast<std::size_t>(s) * strip_stride;
        // The next rows come to these columns after this run: their tile is fetched now,
        // as the hardware does not foresee the jump.
        if (next)
            for (int r = 0; r < next_rows; ++r) __builtin_prefetch(next[r] + k, 1, 2);
        if (k + kStripWidth <= k1) {
            tile<MR, O>(c, k, f, u, kb);
        } else {
            tile_edge<MR, O>(c, k, k1 - k, f, u, kb);
        }
    }
}

template <int MR, Op O>
void apply_rows(double* const* c, int m, const double* const* f, const double* up,
                std::size_t strip_stride, int kb, int k0, int k1, int run_bytes) {
    const int strips = (k1 - k0 + kStripWidth - 1) / kStripWidth;
    const int run = max_of(1, run_bytes / (kb * kStripWidth * 8));
    for (int s0 = 0; s0 < strips; s0 += run) {
        const int s1 = min_of(strips, s0 + run);
        for (int r = 0; r < m; r += MR) {
            double* const* next = r + 2 * MR <= m ? c + r + MR : nullptr;
            const double* const* fr = f + r;
            switch (min_of(MR, m - r)) {
#define NUMKIT_TILES(rows) \
    tiles_of_rows<rows, O>(c + r, fr, up, strip_stride, kb, k0, k1, s0, s1, next, MR)
                case 6: NUMKIT_TILES(6); break;
                case 5: NUMKIT_TILES(5); break;
                case 4: NUMKIT_TILES(4); break;
                case 3: NUMKIT_TILES(3); break;
                case 2: NUMKIT_TILES(2); break;
                default: NUMKIT_TILES(1); break;
#undef NUMKIT_TILES
            }
        }
    }
}

template <Op O>
void apply_impl(double* const* c, int m, const double* const* f, const double* up,
                std::size_t strip_stride, int kb, int k0, int k1, Tiling tiling) {
    if (m <= 0 || kb <= 0 || k1 <= k0) return;
    if (tiling.rows == 4) {
        apply_rows<4, O>(c, m, f, up, strip_stride, kb, k0, k1, tiling.run_bytes);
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

// The panel of 8 rows is held transposed, a column of it in two vectors, so each pivot's
// multipliers come from one vector division and its update runs across the rows. Pivots go
// in groups of 4: each takes the group's own columns one pivot after the other (the next
// pivot's multipliers need them), then every other column takes the 4 pivots in order while
// it sits in registers.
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
        v4d f0[G], f1[G];
        int first = width, last = -1;  // the group's columns, a contiguous run
        for (int t = 0; t < g; ++t) {
            us[t] = u[s + t] + lo;
            q[t] = piv[s + t] - lo;
            first = min_of(first, q[t]);
            last = max_of(last, q[t]);
        }
        for (int t = 0; t < g; ++t) {
            const v4d d = splat(us[t][q[t]]);
            f0[t] = load4(p[q[t]]) / d;
            f1[t] = load4(p[q[t]] + 4) / d;
            double fs[kPanelRows];
            store4(fs, f0[t]);
            store4(fs + 4, f1[t]);
            for (int r = 0; r < m; ++r) f[r][s + t] = fs[r];
            for (int k = first; k <= last; ++k) {
                if (!whole && k <= q[t]) continue;
                const v4d uk = splat(us[t][k]);
                store4(p[k], load4(p[k]) - f0[t] * uk);
                store4(p[k] + 4, load4(p[k] + 4) - f1[t] * uk);
            }
        }
        // Outside the group a column takes all of its pivots (whole), or all of them right
        // of the group and none left of it.
        auto rest = [&](int k0, int k1) {
            for (int k = k0; k < k1; ++k) {
                v4d a = load4(p[k]), b = load4(p[k] + 4);
                for (int t = 0; t < g; ++t) {
                    const v4d uk = splat(us[t][k]);
                    a = a - f0[t] * uk;
                    b = b - f1[t] * uk;
                }
                store4(p[k], a);
                store4(p[k] + 4, b);
            }
        };
        if (whole) rest(0, first);
        rest(last + 1, width);
    }
    for (int k = 0; k < width; ++k)
        for (int r = 0; r < m; ++r) c[r][lo + k] = p[k][r];
}

}  // namespace
