// The rule, from the caches the processor reports (missing figures count as the common 32 KiB
// L1, 512 KiB L2 and 8 MiB L3):
//   tile_rows: by the width of the row kernels the processor's instruction sets choose
//     (row_kernels_for). At 512 bits 8: 8 rows x 16 columns are 16 of the 32 zmm registers,
//     enough sums in flight for two adders, and each broadcast multiplier serves two products.
//     At 256 bits 6 where a 256-bit add and multiply each issue as one operation; 4 where they
//     split into two 128-bit halves: 8 sums still keep the halved pipes busy and the tile's
//     4 multipliers and 2 strip vectors stay in registers beside them.
//   product_depth: the tile's rows of A plus its packed strips (8 or 16 columns) of the same
//     depth fill at most 7/8 of L1 (the tile streams the strips through it), in multiples of
//     32, 64 ... 512.
//   run_bytes: half of L2, for the packed strips a pass of the tiles goes over.
//   product_columns: B is packed at most this wide, one core's share of L3 at product_depth
//     rows (L3 over the processors that share it; a quarter of L3 where that is unknown), at
//     least one run; it bounds the packing buffer whatever B's width. Every row tile goes
//     over the whole packed block, so a block wider than the share loses its strips to the
//     other cores' data before they come round again (one thread at order 4000, 1.7 s
//     instead of 2.4 s on a busy 15-core processor with 32 MiB of L3); with every thread on
//     one block the narrower block costs nothing measurable.
//   block: 64 pivots: its multipliers and a strip of its packed pivot rows (8 KiB) sit in
//     L1 beside the tile, and a run of its strips in half of L2 is 64 strips wide. A longer
//     block passes the later rows through memory less often, but its panel, done one pivot
//     row after another, grows as its square; `make bench SWEEP=1` times 32 ... 128.
//   chunk: 128 columns, 16 strips of the block's pivot rows, a part's share of that step.
#include "linalg/kernel_sizes.h"

#include <algorithm>
#include <new>

#include "linalg/row_kernels.h"
#include "platform/cpu.h"

namespace {

// Made in place and never destroyed: its strings would register a destructor at exit on
// first use, inside a session, with memory the C library may not find (and no refusal
// follows such a failure).
CpuInfo& pinned() {
    alignas(CpuInfo) static unsigned char room[sizeof(CpuInfo)];
    static CpuInfo* cpu = new (room) CpuInfo(cpu_info());
    return *cpu;
}

KernelSizes& current() {
    static KernelSizes sizes = sizes_for(pinned());
    return sizes;
}

long or_default(long bytes, long fallback) { return bytes > 0 ? bytes : fallback; }

}  // namespace

KernelSizes sizes_for(const CpuInfo& cpu) {
    KernelSizes s;
    const long l1 = or_default(cpu.caches.l1d, 32 << 10);
    const long l2 = or_default(cpu.caches.l2, 512 << 10);
    // Some virtual machines report the whole package, or nothing: keep to sane figures.
    const long l3 = std::clamp(or_default(cpu.caches.l3, 8 << 20), 1L << 20, 64L << 20);
    const bool x86 = !cpu.vendor.empty();
    const RowKernels& kernels = row_kernels_for(cpu);
    if (kernels.bits == 512) {
        s.tile_rows = 8;
    } else {
        s.tile_rows = x86 && !cpu.wide_pipes ? 4 : 6;
    }
    const long per_term = static_cast<long>(s.tile_rows + kernels.tile_columns) * sizeof(double);
    s.product_depth = static_cast<int>(std::clamp(l1 * 7 / 8 / per_term / 32 * 32, 64L, 512L));
    s.run_bytes = static_cast<int>(std::clamp(l2 / 2, 64L << 10, 4L << 20));
    const long depth_bytes = static_cast<long>(s.product_depth) * sizeof(double);
    const long run_columns = std::max<long>(kStripWidth, s.run_bytes / depth_bytes);
    const long l3_share = cpu.caches.l3_sharing > 0 ? l3 / cpu.caches.l3_sharing : l3 / 4;
    s.product_columns = static_cast<int>(
        std::max(run_columns, l3_share / depth_bytes / kStripWidth * kStripWidth));
    s.block = 64;
    s.chunk = 128;
    return s;
}

const KernelSizes& kernel_sizes() { return current(); }

void set_kernel_sizes(const KernelSizes& sizes) { current() = sizes; }

void reset_kernel_sizes() { current() = sizes_for(pinned()); }

const CpuInfo& kernel_cpu() { return pinned(); }

void pin_kernel_cpu(const CpuInfo& cpu) {
    pinned() = cpu;
    // Only an instruction set this processor runs: the sizes follow the kernels chosen.
    pinned().avx2 = cpu.avx2 && cpu_info().avx2;
    pinned().avx512f = cpu.avx512f && cpu_info().avx512f;
    pinned().fma = cpu.fma && cpu_info().fma;
    reset_kernel_sizes();
}
