#include "platform/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = 2 * kHugePage;
constexpr std::size_t kRowAlign = 64;

std::align_val_t alignment_for(std::size_t bytes) {
    return std::align_val_t{bytes >= kHugeFrom ? kHugePage : kRowAlign};
}

}  // namespace

double* allocate_doubles(std::size_t count) {
    const std::size_t bytes = count * sizeof(double);
    void* p = ::operator new[](bytes, alignment_for(bytes));
    if (bytes >= kHugeFrom) {
        // Only whole huge pages inside the block; a refusal just leaves small pages.
        madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    }
    return static_cast<double*>(p);
}

void free_doubles(double* p, std::size_t count) {
    ::operator delete[](p, alignment_for(count * sizeof(double)));
}

double system_memory_budget() {
    double pages = static_cast<double>(sysconf(_SC_PHYS_PAGES));
    double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    return pages > 0 && page > 0 ? pages * page / 4 : 1e9;
}
