// PowerLanesKernel in the base instruction set: four vectors of two lanes (SSE2 on x86-64).
#include <cstring>

#include "poly/power_lanes.h"

constexpr int kWidth = 2;
constexpr int kVectors = 4;
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_portable = {kWidth * kVectors, power_lanes_impl};
