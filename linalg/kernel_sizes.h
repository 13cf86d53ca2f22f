// Block and tile sizes of the elimination and product kernels, chosen once from the caches
// and pipes of the processor they run on.
//
// None of them changes what any element computes or in which order: a block or a tile only
// decides which elements are worked on together. So every choice gives the same bits, and
// tests and the benchmark's sweep may set their own.
#pragma once

struct CpuInfo;

struct KernelSizes {
    // Rows of R (or of the later rows) one register tile holds: 6 rows x 8 columns in 12
    // vector registers, or 4 x 8 in 8; at 512 bits 8 rows x 16 columns in 16.
    int tile_rows = 6;
    // Terms of the product applied to a tile before it goes back to memory: the tile's rows
    // of A stay in L1 meanwhile.
    int product_depth = 256;
    // Bytes of packed strips one pass of the tiles covers: they stay in L2 while every row
    // tile goes over them.
    int run_bytes = 1 << 18;
    // Columns of B packed at once by the product: its packing buffer is product_depth of them.
    int product_columns = 4096;
    // Pivots per block of the elimination (at most kPanelMax).
    int block = 64;
    // Columns of the pivot rows one part of the elimination's pivot-row step takes.
    int chunk = 128;
};

// The sizes for a processor: see kernel_sizes.cpp for the rule.
KernelSizes sizes_for(const CpuInfo& cpu);

// The processor the sizes and the row kernels are chosen for: this one, unless the tests pin
// another to run as if on it (its instruction sets only where this one has them too: the
// pinned copy has the others cleared).
const CpuInfo& kernel_cpu();
void pin_kernel_cpu(const CpuInfo& cpu);

// The sizes in use: those for kernel_cpu() unless set_kernel_sizes chose others.
const KernelSizes& kernel_sizes();
void set_kernel_sizes(const KernelSizes& sizes);
void reset_kernel_sizes();
