// Worker threads shared by the linear-algebra kernels.
//
// The kernels split their rows (or columns) into parts whose results never depend on how many
// parts there are: each element is updated by one thread in the same order as by a single
// thread, so the bits are the same for any thread count.
#pragma once

#include <functional>

// Threads the kernels use; 0 (the default) means every CPU the process may run on.
void set_kernel_threads(int count);
int kernel_threads();

// Calls part(p) for p = 0 ... parts-1, at most kernel_threads() at once, and returns when all
// have finished. The calling thread takes a share of the parts itself. Once the running
// computation is cancelled, the parts not yet begun are skipped and it throws Cancelled.
void run_parts(int parts, const std::function<void(int)>& part);

// The same, with the slot of the thread that runs each part: part(p, slot), slot 0 the calling
// thread and 1 ... min(kernel_threads(), parts) - 1 the workers. A part that needs room of its
// own takes it by its slot from room the kernel made before, on the calling thread, where a
// failed allocation is refused like any other (a worker has nowhere to refuse it).
void run_parts_with_slots(int parts, const std::function<void(int, int)>& part);

// How many parts work of the given size (in multiply-adds) is worth splitting into, given
// `units` independent pieces: 1 for small work, so small sizes pay no thread overhead.
int parts_for(double work, int units);

// Where part p of `count` units split into `parts` nearly equal runs begins: part p is
// [part_start(count, parts, p), part_start(count, parts, p + 1)), whatever the thread count.
inline int part_start(int count, int parts, int p) {
    return static_cast<int>(static_cast<long long>(count) * p / parts);
}
