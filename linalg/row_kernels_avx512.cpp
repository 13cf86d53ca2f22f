// RowKernels for processors with AVX-512F (and no FMA: products and sums are rounded apart),
// 8 doubles a vector and register tiles of 8 rows x 16 columns. Library headers come first,
// so nothing outside this file is compiled for AVX-512. Elsewhere than x86 this is a second
// copy of the portable version.
#include <cstddef>
#include <cstring>

#include "linalg/row_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC target("avx512f")
#define NUMKIT_LANES 8
#endif
#include "linalg/row_kernels_impl.h"

const RowKernels row_kernels_avx512 = {
    sub_scaled_impl, divide_impl,      pack_impl,           apply_sub_impl,
    apply_add_impl,  apply_first_impl, eliminate_panel_impl, dot2_impl, 8 * kLanes * 8,
    kTileStrips * kStripWidth};
