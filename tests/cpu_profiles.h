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
