// Cache sizes from sysconf (glibc reads them from cpuid or /sys) and the usable CPUs from the
// affinity mask, which taskset, cgroups' cpusets and numactl all set.
#include "platform/cpu.h"

#include <sched.h>
#include <unistd.h>


namespace {

long conf(int name) {
    long v = sysconf(name);
    return v > 0 ? v : 0;
}

}  // namespace

CpuCaches system_cache_sizes() {
    CpuCaches c;
#ifdef _SC_LEVEL1_DCACHE_SIZE
    c.l1d = conf(_SC_LEVEL1_DCACHE_SIZE);
    c.l2 = conf(_SC_LEVEL2_CACHE_SIZE);
    c.l3 = conf(_SC_LEVEL3_CACHE_SIZE);
#endif
    return c;
}

int system_usable_cpus() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 0;
}
