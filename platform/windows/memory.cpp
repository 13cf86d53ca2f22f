#include "platform/memory.h"

#include <windows.h>

#include <algorithm>
#include <new>

namespace {

// Rows start on cache lines; Windows grants large pages only with a privilege a user lacks,
// so big blocks get no alignment of their own.
constexpr std::align_val_t kRowAlign{64};

}  // namespace

double* allocate_doubles(std::size_t count, Pages) {
    return static_cast<double*>(::operator new[](count * sizeof(double), kRowAlign));
}

void free_doubles(double* p, std::size_t) { ::operator delete[](p, kRowAlign); }

double system_memory_budget() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status) || status.ullTotalPhys == 0) return 1e9;
    // A quarter of the machine, but never more than this process can still map.
    return std::min(static_cast<double>(status.ullTotalPhys) / 4,
                    static_cast<double>(status.ullAvailVirtual));
}
