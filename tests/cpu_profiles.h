// The processors the suite can run as if on (NUMKIT_TEST_CPU=<name>): the kernels take their
// block and tile sizes and their instruction set from the named one, so a test that passes
// here passes there. make test runs the kernel, progress and cancellation tests under each.
#pragma once

#include <string>
#include <vector>

#include "platform/cpu.h"

struct CpuProfile {
    std::string name;
    CpuInfo cpu;
};

// This processor first, then the others by name.
const std::vector<CpuProfile>& cpu_profiles();

// Marks the tests a GoogleTest filter names ("Suite.*", "Instance/*") to run again as if on each
// of cpu_profiles(): with NUMKIT_TEST_CPU set (make test's CpuProfile.*) the suite runs only
// what is marked. Put the mark beside the tests, at namespace scope:
//   NUMKIT_ON_EVERY_CPU("KernelThreads.*");
bool on_every_cpu(const char* filter);
#define NUMKIT_ON_EVERY_CPU_AT(filter, line) \
    [[maybe_unused]] static const bool numkit_on_every_cpu_##line = on_every_cpu(filter)
#define NUMKIT_ON_EVERY_CPU_LINE(filter, line) NUMKIT_ON_EVERY_CPU_AT(filter, line)
#define NUMKIT_ON_EVERY_CPU(filter) NUMKIT_ON_EVERY_CPU_LINE(filter, __LINE__)

// The marked tests as one GoogleTest filter.
std::string every_cpu_filter();
