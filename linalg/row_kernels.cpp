#include "linalg/row_kernels.h"

#include "linalg/kernel_sizes.h"
#include "platform/cpu.h"

bool have_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const RowKernels& row_kernels() {
    // Looked up each time (a kernel call, not an element), so a pinned processor takes effect.
    return kernel_cpu().avx2 && have_avx2() ? row_kernels_avx2 : row_kernels_portable;
}
