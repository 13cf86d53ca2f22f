// The bodies of RowKernels, compiled once per instruction set (row_kernels_avx2.cpp,
// row_kernels_portable.cpp). Everything here has internal linkage, so the two compilations
// never stand in for each other at link time.
//
// A tile of MR rows by 8 columns stays in registers while a block of kb pivots (or terms of
// the product) is applied to it in order; the u rows of one 8-column strip (kb cache lines)
// stay in L1 while the strip is applied to every row tile.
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

template <bool Sub>
inline v4d step(v4d c, v4d f, v4d u) {
    if constexpr (Sub) {
        return c - f * u;
    } else {
        return f * u + c;
    }
}

template <bool Sub>
inline double step1(double c, double f, double u) {
    if constexpr (Sub) {
        return c - f * u;
    } else {
        return f * u + c;
    }
}

template <int MR, bool Sub>
inline void tile8(double* const* c, const double* const* f, const double* const* u, int kb,
                  int k) {
    v4d lo[MR], hi[MR];
    const double* fr[MR];
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r) {
        lo[r] = load4(c[r] + k);
        hi[r] = load4(c[r] + k + 4);
        fr[r] = f[r];
    }
    for (int q = 0; q < kb; ++q) {
        const double* uq = u[q] + k;
        v4d u0 = load4(uq), u1 = load4(uq + 4);
#pragma GCC unroll 8
        for (int r = 0; r < MR; ++r) {
            v4d fv = splat(fr[r][q]);
            lo[r] = step<Sub>(lo[r], fv, u0);
            hi[r] = step<Sub>(hi[r], fv, u1);
        }
    }
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r) {
        store4(c[r] + k, lo[r]);
        store4(c[r] + k + 4, hi[r]);
    }
}

template <bool Sub>
void tile_columns(double* const* c, int mr, const double* const* f, const double* const* u,
                  int kb, int k) {
    switch (mr) {
        case 4: tile8<4, Sub>(c, f, u, kb, k); break;
        case 3: tile8<3, Sub>(c, f, u, kb, k); break;
        case 2: tile8<2, Sub>(c, f, u, kb, k); break;
        default: tile8<1, Sub>(c, f, u, kb, k); break;
    }
}

template <bool Sub>
void tile_impl(double* const* c, int m, const double* const* f, const double* const* u, int kb,
               int k0, int k1) {
    constexpr int MR = 4;
    int k = k0;
    for (; k + 8 <= k1; k += 8) {
        for (int r = 0; r < m; r += MR) {
            int mr = m - r < MR ? m - r : MR;
            tile_columns<Sub>(c + r, mr, f + r, u, kb, k);
        }
    }
    for (; k < k1; ++k) {
        for (int r = 0; r < m; ++r) {
            double x = c[r][k];
            const double* fr = f[r];
            for (int q = 0; q < kb; ++q) x = step1<Sub>(x, fr[q], u[q][k]);
            c[r][k] = x;
        }
    }
}

void tile_sub_impl(double* const* c, int m, const double* const* f, const double* const* u,
                   int kb, int k0, int k1) {
    tile_impl<true>(c, m, f, u, kb, k0, k1);
}

void tile_add_impl(double* const* c, int m, const double* const* f, const double* const* u,
                   int kb, int k0, int k1) {
    tile_impl<false>(c, m, f, u, kb, k0, k1);
}

}  // namespace
