// The processor profiles the suite can run as if on, and the tests marked to run under each.
#include "tests/cpu_profiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "linalg/kernel_sizes.h"
#include "linalg/row_kernels.h"

namespace {

CpuInfo x86(const char* vendor, int family, int model, bool wide, CpuCaches caches) {
    CpuInfo c;
    c.vendor = vendor;
    c.name = std::string(vendor) + " (profile)";
    c.family = family;
    c.model = model;
    c.avx2 = true;
    c.fma = true;
    c.wide_pipes = wide;
    c.caches = caches;
    return c;
}

std::vector<CpuProfile> make_profiles() {
    std::vector<CpuProfile> p;
    p.push_back({"ThisCpu", cpu_info()});
    // 128-bit pipes: tiles of 4 rows.
    p.push_back({"FirstZen", x86("AuthenticAMD", 23, 1, false, {32 << 10, 512 << 10, 8 << 20})});
    // The smallest caches the rule allows for: short depths, many blocks.
    p.push_back({"Small", x86("GenuineIntel", 6, 0x5c, true, {16 << 10, 128 << 10, 1 << 20})});
    // The largest: the longest depth and widest packing, few blocks.
    // As a virtual machine showed it: AVX2 but no FMA.
    CpuInfo large = x86("AuthenticAMD", 26, 2, true, {64 << 10, 4 << 20, 64 << 20});
    large.fma = false;
    p.push_back({"Large", large});
    CpuInfo desktop = x86("GenuineIntel", 6, 0xa7, true, {48 << 10, 512 << 10, 16 << 20});
    desktop.avx512f = true;
    p.push_back({"Avx512Desktop", desktop});
    // Off x86 (or x86 without AVX2): the portable loops, sizes from the common figures.
    CpuInfo portable;
    portable.name = "portable (profile)";
    portable.caches = {32 << 10, 512 << 10, 8 << 20};
    p.push_back({"Portable", portable});
    for (CpuProfile& q : p) q.cpu.usable_cpus = cpu_info().usable_cpus;
    return p;
}

// Pins the processor NUMKIT_TEST_CPU names before any test runs.
class PinnedCpu : public ::testing::Environment {
public:
    void SetUp() override {
        const char* name = std::getenv("NUMKIT_TEST_CPU");
        if (!name || !*name) return;
        for (const CpuProfile& p : cpu_profiles()) {
            if (p.name == name) {
                pin_kernel_cpu(p.cpu);
                std::printf("Kernels sized for the %s profile, %d-bit row kernels\n", name,
                            row_kernels().bits);
                return;
            }
        }
        std::fprintf(stderr, "NUMKIT_TEST_CPU=%s: no such profile\n", name);
        std::exit(2);
    }
};

[[maybe_unused]] ::testing::Environment* const pinned_cpu =
    ::testing::AddGlobalTestEnvironment(new PinnedCpu);

}  // namespace

const std::vector<CpuProfile>& cpu_profiles() {
    static const std::vector<CpuProfile> profiles = make_profiles();
    return profiles;
}

namespace {

std::vector<std::string>& every_cpu_filters() {
    static std::vector<std::string> filters;
    return filters;
}

}  // namespace

bool on_every_cpu(const char* filter) {
    every_cpu_filters().emplace_back(filter);
    return true;
}

std::string every_cpu_filter() {
    std::string all;
    for (const std::string& f : every_cpu_filters()) all += (all.empty() ? "" : ":") + f;
    return all;
}
