// RowKernels for processors with AVX2 (and no FMA: products and sums are rounded apart).
// Library headers come first, so nothing outside this file is compiled for AVX2. Elsewhere
// than x86 this is a second copy of the portable version.
#include <cstddef>
#include <cstring>

#include "linalg/row_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#pragma GCC target("avx2")
#endif
#include "linalg/row_kernels_impl.h"

const RowKernels row_kernels_avx2 = {sub_scaled_impl,  divide_impl,      pack_impl,
                                     apply_sub_impl,   apply_add_impl,   apply_first_impl,
                                     eliminate_panel_impl, dot2_impl, 8 * kLanes * 8,
                                     kTileStrips * kStripWidth};
