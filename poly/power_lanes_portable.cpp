// PowerLanesKernel in the base instruction set.
#include <cstring>

#include "poly/power_lanes.h"
#include "poly/power_lanes_impl.h"

const PowerLanesKernel power_lanes_portable = power_lanes_impl;
