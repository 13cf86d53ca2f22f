// Storage for the large arrays of doubles the matrices live in.
//
// Blocks of a few MiB and more are aligned to 2 MiB and asked to be backed by huge pages: the
// kernels walk many rows at once, each on pages of its own, and huge pages need far fewer
// TLB entries for that. Smaller blocks are 64-byte aligned, like every row.
#pragma once

#include <cstddef>
#include <string>

// How a block is used. A block the kernels work in takes huge pages where it is big enough; one
// only kept aside and read through once or twice (the matrix as typed, beside its working copy)
// takes ordinary pages: a huge page is cleared whole on its first touch, which on some machines
// costs several times as much as the ordinary pages it stands for.
enum class Pages { worked, kept };

double* allocate_doubles(std::size_t count, Pages use = Pages::worked);
void free_doubles(double* p, std::size_t count);

// The bytes a session may hold at once: a quarter of physical memory, and no more than half of
// what the process's limits (RLIMIT_AS, RLIMIT_DATA) and its cgroups' memory limits still
// leave.
double system_memory_budget();

// What the memory limits of the cgroups named in cgroup_file (as in /proc/self/cgroup) still
// leave, under the cgroup file systems mounted at root (v2 there, v1 in root/memory); -1 when
// none is limited.
double cgroup_memory_headroom(const std::string& cgroup_file, const std::string& root);
