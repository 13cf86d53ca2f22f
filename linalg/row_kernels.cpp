#include "linalg/row_kernels.h"

#include "linalg/kernel_sizes.h"
#include "platform/cpu.h"

const RowKernels& row_kernels_for(const CpuInfo& cpu) {
    if (cpu.avx512f) return row_kernels_avx512;
    return cpu.avx2 ? row_kernels_avx2 : row_kernels_portable;
}

const RowKernels& row_kernels() {
    // Looked up each time (a kernel call, not an element), so a pinned processor takes effect.
    return row_kernels_for(kernel_cpu());
}
