#include "platform/memory.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = 2 * kHugePage;
constexpr std::size_t kRowAlign = 64;

std::align_val_t alignment_for(std::size_t bytes) {
    return std::align_val_t{bytes >= kHugeFrom ? kHugePage : kRowAlign};
}

}  // namespace

double* allocate_doubles(std::size_t count, Pages use) {
    const std::size_t bytes = count * sizeof(double);
    void* p = ::operator new[](bytes, alignment_for(bytes));
    if (bytes >= kHugeFrom && use == Pages::worked) {
        // Only whole huge pages inside the block; a refusal just leaves small pages.
        madvise(p, bytes / kHugePage * kHugePage, MADV_HUGEPAGE);
    }
    return static_cast<double*>(p);
}

void free_doubles(double* p, std::size_t count) {
    ::operator delete[](p, alignment_for(count * sizeof(double)));
}

namespace {

// A number from the first line of a file, or -1 (no file, "max", not a number).
double read_number(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    char buf[64] = {};
    bool got = std::fgets(buf, sizeof buf, f) != nullptr;
    std::fclose(f);
    if (!got) return -1;
    char* end = nullptr;
    double v = std::strtod(buf, &end);
    return end != buf && v >= 0 ? v : -1;
}

// The value of `key` in a file of "key value" lines (memory.stat), or 0.
double read_keyed(const std::string& path, const char* key) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return 0;
    char name[128];
    double v = 0, found = 0;
    while (std::fscanf(f, "%127s %lf", name, &v) == 2)
        if (std::strcmp(name, key) == 0) found = v;
    std::fclose(f);
    return found;
}

}  // namespace

// The smallest limit less the memory in use that the kernel cannot simply reclaim (the
// inactive file cache), over the cgroup and every cgroup above it.
double cgroup_memory_headroom(const std::string& cgroup_file, const std::string& root) {
    std::FILE* f = std::fopen(cgroup_file.c_str(), "r");
    if (!f) return -1;
    std::string v2, v1;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, f)) {
        std::string line(buf);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        // "0::/path" (v2) or "N:memory,...:/path" (v1).
        std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
        if (b == std::string::npos) continue;
        std::string controllers = line.substr(a + 1, b - a - 1), path = line.substr(b + 1);
        if (line.compare(0, a, "0") == 0 && controllers.empty()) v2 = path;
        std::size_t m = (',' + controllers + ',').find(",memory,");
        if (m != std::string::npos) v1 = path;
    }
    std::fclose(f);
    double best = -1;
    auto consider = [&best](double limit, double used) {
        // v1 writes a page-rounded 2^63 for no limit.
        if (limit < 0 || limit >= 1e18) return;
        double room = limit - used;
        if (room < 0) room = 0;
        if (best < 0 || room < best) best = room;
    };
    // The path as the namespace shows it may not exist under the mount: its parents and the
    // mount's own root are tried too.
    auto walk = [](std::string path, auto&& each) {
        for (;;) {
            each(path);
            if (path.empty() || path == "/") return;
            std::size_t slash = path.find_last_of('/');
            path = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
        }
    };
    if (!v2.empty()) {
        walk(v2, [&](const std::string& p) {
            std::string dir = root + (p == "/" ? std::string() : p);
            double used = read_number(dir + "/memory.current");
            consider(read_number(dir + "/memory.max"),
                     (used > 0 ? used : 0) - read_keyed(dir + "/memory.stat", "inactive_file"));
        });
    }
    if (!v1.empty()) {
        walk(v1, [&](const std::string& p) {
            std::string dir = root + "/memory" + (p == "/" ? std::string() : p);
            double used = read_number(dir + "/memory.usage_in_bytes");
            consider(read_number(dir + "/memory.limit_in_bytes"),
                     (used > 0 ? used : 0) -
                         read_keyed(dir + "/memory.stat", "total_inactive_file"));
        });
    }
    return best;
}

namespace {

// What RLIMIT_AS and RLIMIT_DATA still allow beside what the process maps already
// (/proc/self/statm: its size and its data, in pages). -1 when neither is limited.
double rlimit_headroom() {
    double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    double size = -1, data = -1;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        double resident, shared, text, lib;
        if (std::fscanf(f, "%lf %lf %lf %lf %lf %lf", &size, &resident, &shared, &text, &lib,
                        &data) != 6)
            size = data = -1;
        std::fclose(f);
    }
    double best = -1;
    auto consider = [&](int resource, double used_pages) {
        rlimit r{};
        if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return;
        double room = static_cast<double>(r.rlim_cur) - (used_pages > 0 ? used_pages * page : 0);
        if (room < 0) room = 0;
        if (best < 0 || room < best) best = room;
    };
    consider(RLIMIT_AS, size);
    consider(RLIMIT_DATA, data);
    return best;
}

}  // namespace

double system_memory_budget() {
    double pages = static_cast<double>(sysconf(_SC_PHYS_PAGES));
    double page = static_cast<double>(sysconf(_SC_PAGESIZE));
    double budget = pages > 0 && page > 0 ? pages * page / 4 : 1e9;
    // Of what a limit leaves, half: the rest is for what a computation needs beside its
    // arrays (the kernels' thread stacks, the plot window's libraries).
    for (double room :
         {rlimit_headroom(), cgroup_memory_headroom("/proc/self/cgroup", "/sys/fs/cgroup")})
        if (room >= 0 && room / 2 < budget) budget = room / 2;
    return budget;
}
