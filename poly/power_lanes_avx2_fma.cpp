// PowerLanesKernel for processors with AVX2 and FMA: four lanes a vector, each product's
// error taken by one fused multiply-subtract instead of Dekker's splitting, which leaves room
// in the sixteen registers for more vectors. The error is exact either way, so the bits are
// those of the other kernels. Library headers come first, so nothing outside this file is
// compiled for AVX2. Elsewhere than x86, for Windows (whose compiler does not align the stack
// for spilled wide registers) and for clang (which has no such pragma) this is another copy
// of the portable version.
#include <cstring>

#include "poly/power_lanes.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32) && !defined(__clang__)
#include <immintrin.h>
#pragma GCC target("avx2,fma")
#define POWER_LANES_FMS(x, y, p) _mm256_fmsub_pd(x, y, p)
constexpr int kWidth = 4;
constexpr int kVectors = 4;
#else
constexpr int kWidth = 2;
constexpr int kVectors = 4;
#endif
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_avx2_fma = {kWidth * kVectors, power_lanes_impl};
