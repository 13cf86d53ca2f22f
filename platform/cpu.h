// The processor numkit runs on, read once: what it is, its data caches and the CPUs this
// process may run on. The kernels size their blocks and tiles from it.
#pragma once

#include <string>

struct CpuCaches {
    // Bytes of one level-1 data cache, one level-2 cache and one level-3 cache; 0 when the
    // system does not say.
    long l1d = 0;
    long l2 = 0;
    long l3 = 0;
    // Logical processors that share that level-3 cache; 0 when unknown.
    int l3_sharing = 0;
};

struct CpuInfo {
    std::string vendor;  // "AuthenticAMD", "GenuineIntel", ...; empty off x86
    std::string name;    // the brand string, or "unknown processor"
    int family = 0;      // the display family and model, as /proc/cpuinfo gives them
    int model = 0;
    // The vector instruction sets, each only where the system also saves its registers
    // (XCR0): the one word on them the kernels choose by.
    bool avx2 = false;
    bool avx512f = false;
    // The fused multiply-add on 256-bit vectors (FMA3): a product's exact error in one
    // instruction. Some virtual machines hide it beside AVX2 and even AVX-512F.
    bool fma = false;
    // Whether a 256-bit add or multiply issues as one operation; the first Zen cores (and
    // older AMD ones) split each into two 128-bit halves.
    bool wide_pipes = false;
    CpuCaches caches;
    int usable_cpus = 1;  // CPUs the process may run on (its affinity), at least 1
};

// Read on first use and kept.
const CpuInfo& cpu_info();

// The system's parts of it (platform/<system>/cpu.cpp): the cache sizes it reports and the
// CPUs in the process's affinity mask (0 when it cannot tell).
CpuCaches system_cache_sizes();
int system_usable_cpus();
