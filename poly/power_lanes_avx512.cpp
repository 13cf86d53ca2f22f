// PowerLanesKernel for processors with AVX-512F: four vectors of eight lanes, all of a run's
// state in registers. Library headers come first, so nothing outside this file is compiled
// for AVX-512. Elsewhere than x86, for Windows
// (whose compiler does not align the stack for spilled wide registers) and for clang (which
// has no such pragma) this is another copy of the portable version.
#include <cstring>

#include "poly/power_lanes.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32) && !defined(__clang__)
#include <immintrin.h>
#pragma GCC target("avx512f")
// AVX-512F has the fused multiply-subtract: a product's exact error in one instruction.
#define POWER_LANES_FMS(x, y, p) _mm512_fmsub_pd(x, y, p)
constexpr int kWidth = 8;
constexpr int kVectors = 4;
#else
constexpr int kWidth = 2;
constexpr int kVectors = 4;
#endif
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_avx512 = {kWidth * kVectors, power_lanes_impl};
