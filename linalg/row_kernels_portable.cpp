// RowKernels for any x86-64 (SSE2) or other processor: the same code as the AVX2 version.
#include "linalg/row_kernels.h"
#include "linalg/row_kernels_impl.h"

const RowKernels row_kernels_portable = {sub_scaled_impl,  divide_impl,      pack_impl,
                                         apply_sub_impl,   apply_add_impl,   apply_first_impl,
                                         eliminate_panel_impl, dot2_impl, 128,
                                         kTileStrips * kStripWidth};
