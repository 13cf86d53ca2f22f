#include "linalg/row_kernels.h"

bool have_avx2() {
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const RowKernels& row_kernels() {
    static const RowKernels& chosen = have_avx2() ? row_kernels_avx2 : row_kernels_portable;
    return chosen;
}
