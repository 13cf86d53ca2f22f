// What the processor says of itself through cpuid (x86 only), with the system's word on the
// caches where cpuid has none and the affinity mask for the CPUs.
#include "platform/cpu.h"

#include <cstring>

namespace {

#if defined(__x86_64__) || defined(__i386__)
constexpr bool kX86 = true;
struct Regs {
    unsigned a, b, c, d;
};
Regs cpuid(unsigned leaf, unsigned sub = 0) {
    Regs r;
    __asm__ volatile("cpuid" : "=a"(r.a), "=b"(r.b), "=c"(r.c), "=d"(r.d) : "a"(leaf), "c"(sub));
    return r;
}
// The register state the system saves on a switch (XCR0); only asked when cpuid says the
// system has turned XSAVE on (OSXSAVE), as the instruction faults otherwise.
unsigned long long xcr0() {
    unsigned lo, hi;
    __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
    return (static_cast<unsigned long long>(hi) << 32) | lo;
}
#else
constexpr bool kX86 = false;
struct Regs {
    unsigned a, b, c, d;
};
Regs cpuid(unsigned, unsigned = 0) { return {0, 0, 0, 0}; }
unsigned long long xcr0() { return 0; }
#endif

// XCR0 bits: SSE (1) and AVX (2) state for the 256-bit registers; opmask (5), the upper
// halves of zmm0-15 (6) and zmm16-31 (7) for AVX-512.
constexpr unsigned long long kYmmState = 0x6;
constexpr unsigned long long kZmmState = 0xe6;

// The instruction sets the kernels may use: the processor has them and the system saves
// their registers, or a thread's vectors would be lost at a switch.
void read_vector_sets(CpuInfo& info, unsigned max_leaf) {
    if (max_leaf < 7) return;
    const Regs f = cpuid(1);
    const bool osxsave = (f.c >> 27) & 1, avx = (f.c >> 28) & 1;
    if (!osxsave || !avx) return;
    const unsigned long long saved = xcr0();
    const Regs e = cpuid(7, 0);
    info.avx2 = (saved & kYmmState) == kYmmState && ((e.b >> 5) & 1);
    info.fma = info.avx2 && ((f.c >> 12) & 1);
    info.avx512f = info.avx2 && (saved & kZmmState) == kZmmState && ((e.b >> 16) & 1);
}

// Data and unified caches from the deterministic cache leaf (4 on Intel, 0x8000001D on AMD):
// ways x partitions x line size x sets for each level, and the processors sharing each.
CpuCaches cpuid_caches(unsigned leaf) {
    CpuCaches c;
    for (unsigned i = 0; i < 16; ++i) {
        Regs r = cpuid(leaf, i);
        unsigned type = r.a & 0x1f;
        if (type == 0) break;
        if (type != 1 && type != 3) continue;  // instruction caches do not matter here
        unsigned level = (r.a >> 5) & 7;
        long bytes = static_cast<long>((r.b >> 22) + 1) * (((r.b >> 12) & 0x3ff) + 1) *
                     ((r.b & 0xfff) + 1) * (static_cast<long>(r.c) + 1);
        if (level == 1) c.l1d = bytes;
        if (level == 2) c.l2 = bytes;
        if (level == 3) {
            c.l3 = bytes;
            c.l3_sharing = static_cast<int>(((r.a >> 14) & 0xfff) + 1);
        }
    }
    return c;
}

CpuInfo read_cpu() {
    CpuInfo info;
    info.name = "unknown processor";
    if (kX86) {
        Regs v = cpuid(0);
        char vendor[13] = {};
        std::memcpy(vendor, &v.b, 4);
        std::memcpy(vendor + 4, &v.d, 4);
        std::memcpy(vendor + 8, &v.c, 4);
        info.vendor = vendor;
        const unsigned max_leaf = v.a;
        if (max_leaf >= 1) {
            Regs f = cpuid(1);
            unsigned base_family = (f.a >> 8) & 0xf, base_model = (f.a >> 4) & 0xf;
            info.family = static_cast<int>(base_family == 0xf ? base_family + ((f.a >> 20) & 0xff)
                                                              : base_family);
            info.model = static_cast<int>(base_family == 0x6 || base_family == 0xf
                                              ? base_model + (((f.a >> 16) & 0xf) << 4)
                                              : base_model);
        }
        const unsigned max_ext = cpuid(0x80000000).a;
        if (max_ext >= 0x80000004) {
            char brand[49] = {};
            for (unsigned i = 0; i < 3; ++i) {
                Regs r = cpuid(0x80000002 + i);
                std::memcpy(brand + 16 * i, &r, 16);
            }
            std::string s = brand;
            s.erase(0, s.find_first_not_of(' '));
            s.erase(s.find_last_not_of(' ') + 1);
            if (!s.empty()) info.name = s;
        }
        const bool amd = info.vendor == "AuthenticAMD" || info.vendor == "HygonGenuine";
        if (amd && max_ext >= 0x8000001d) {
            info.caches = cpuid_caches(0x8000001d);
        } else if (!amd && max_leaf >= 4) {
            info.caches = cpuid_caches(4);
        }
        read_vector_sets(info, max_leaf);
        // AMD before Zen 2 (family 23 models 0x30 and on) and Hygon's Zen cores split 256-bit
        // arithmetic; every Intel core with AVX2 has full-width pipes.
        if (amd) {
            info.wide_pipes = info.family > 0x18 || (info.family == 0x17 && info.model >= 0x30);
        } else {
            info.wide_pipes = info.avx2;
        }
    }
    // Where cpuid gave nothing, the system's figures.
    CpuCaches sys = system_cache_sizes();
    if (info.caches.l1d <= 0) info.caches.l1d = sys.l1d;
    if (info.caches.l2 <= 0) info.caches.l2 = sys.l2;
    if (info.caches.l3 <= 0) {
        info.caches.l3 = sys.l3;
        info.caches.l3_sharing = sys.l3_sharing;
    }
    int cpus = system_usable_cpus();
    info.usable_cpus = cpus > 0 ? cpus : 1;
    return info;
}

}  // namespace

const CpuInfo& cpu_info() {
    static const CpuInfo info = read_cpu();
    return info;
}
