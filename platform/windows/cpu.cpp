// Cache sizes from GetLogicalProcessorInformation and the usable CPUs from the process's
// affinity mask (one processor group: the mask has a bit for each CPU the process may use).
#include "platform/cpu.h"

#include <windows.h>

#include <vector>

CpuCaches system_cache_sizes() {
    CpuCaches c;
    DWORD bytes = 0;
    GetLogicalProcessorInformation(nullptr, &bytes);
    if (bytes == 0) return c;
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> items(
        bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
    if (!GetLogicalProcessorInformation(items.data(), &bytes)) return c;
    const std::size_t count = bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
    for (std::size_t i = 0; i < count; ++i) {
        if (items[i].Relationship != RelationCache) continue;
        const CACHE_DESCRIPTOR& d = items[i].Cache;
        if (d.Type != CacheData && d.Type != CacheUnified) continue;
        long size = static_cast<long>(d.Size);
        if (d.Level == 1) c.l1d = size;
        if (d.Level == 2) c.l2 = size;
        if (d.Level == 3) c.l3 = size;
    }
    return c;
}

int system_usable_cpus() {
    DWORD_PTR process = 0, system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process) {
        int n = 0;
        for (; process; process &= process - 1) ++n;
        return n;
    }
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    return static_cast<int>(si.dwNumberOfProcessors);
}
