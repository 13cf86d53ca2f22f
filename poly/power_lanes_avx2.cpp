// PowerLanesKernel for processors with AVX2. Library headers come first, so nothing outside
// this file is compiled for AVX2. Elsewhere than x86, and for Windows (whose compiler does
// not align the stack for spilled 32-byte registers), this is a second copy of the portable
// version.
#include <cstring>

#include "poly/power_lanes.h"

#if (defined(__x86_64__) || defined(__i386__)) && !defined(_WIN32)
#pragma GCC target("avx2")
#endif
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_avx2 = power_lanes_impl;
