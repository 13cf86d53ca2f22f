// A long run of correctly rounded powers x^i, many at a time: kPowerLanes chains, each a
// multiplication by m^kPowerLanes (a double-double) a power, side by side in vector
// registers. Compiled once per instruction set (power_lanes_avx2.cpp,
// power_lanes_portable.cpp); every lane rounds as integer_power does, so all give the same
// bits.
#pragma once

constexpr int kPowerLanes = 16;

// Lane j starts at x^(first + j) = (hi[j] + lo[j]) 2^exps[j] (sign apart), hi[j] in [1, 2),
// and steps by (step_hi + step_lo) 2^step_exp = m^kPowerLanes.
struct PowerLanes {
    double hi[kPowerLanes];
    double lo[kPowerLanes];
    long long exps[kPowerLanes];
    double step_hi;
    double step_lo;
    long long step_exp;
    bool negative_base;
    int first;
    int to;         // the last power wanted, to >= first
    double* out;    // out[i] = x^i for i = first ... to
    // The rounding of a lane that the quick test leaves open (lo near half a place, hi = 1,
    // or a result out of the normal range): what integer_power gives for the approximation
    // (hi + lo) 2^e of x^i.
    double (*round_slowly)(const void* context, double hi, double lo, long long e, long long i);
    const void* context;
};

using PowerLanesKernel = void (*)(const PowerLanes& run);

// Four doubles a vector register (AVX2) and the same arithmetic in the base instruction set.
extern const PowerLanesKernel power_lanes_avx2;
extern const PowerLanesKernel power_lanes_portable;

// The kernel for the processor the kernels are chosen for.
PowerLanesKernel power_lanes_kernel();
