// PowerLanesKernel for processors with AVX2: two vectors of four lanes (more would not stay
// in the sixteen registers). Library headers come first, so nothing outside this file is
// compiled for AVX2. Elsewhere than x86, for Windows
// (whose compiler does not align the stack for spilled wide registers) and for clang (which
// has no such pragma) this is another copy of the portable version.
#include <cstring>

#include "poly/power_lanes.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32) && !defined(__clang__)
#pragma GCC target("avx2")
constexpr int kWidth = 4;
constexpr int kVectors = 2;
#else
constexpr int kWidth = 2;
constexpr int kVectors = 4;
#endif
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_avx2 = {kWidth * kVectors, power_lanes_impl};
