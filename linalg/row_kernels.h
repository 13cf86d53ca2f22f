// The inner loops of the elimination and product kernels, over rows of doubles.
//
// Each element is computed with exactly the operations and order written here, one rounding
// per product and per sum; the vector versions (AVX2 when the processor has it, SSE2
// otherwise) only do several elements at once, so they give the same bits as the plain loops.
#pragma once

struct RowKernels {
    // dst[k] = dst[k] - f * src[k] for k0 <= k < k1.
    void (*sub_scaled)(double* dst, double f, const double* src, int k0, int k1);
    // dst[k] = dst[k] / d for k0 <= k < k1.
    void (*divide)(double* dst, double d, int k0, int k1);
    // For each of the m rows c[r] and each column k0 <= k < k1, for q = 0 ... kb-1 in order:
    //   tile_sub:  c[r][k] = c[r][k] - f[r][q] * u[q][k]
    //   tile_add:  c[r][k] = f[r][q] * u[q][k] + c[r][k]
    void (*tile_sub)(double* const* c, int m, const double* const* f, const double* const* u,
                     int kb, int k0, int k1);
    void (*tile_add)(double* const* c, int m, const double* const* f, const double* const* u,
                     int kb, int k0, int k1);
};

// The fastest version this processor runs.
const RowKernels& row_kernels();

// Each version on its own, for the tests that compare them.
extern const RowKernels row_kernels_avx2;
extern const RowKernels row_kernels_portable;
bool have_avx2();
