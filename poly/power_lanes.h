// A long run of correctly rounded powers x^i, many at a time: a number of chains (the
// kernel's lanes), each a multiplication by m^lanes (a double-double) a power, side by side
// in vector registers. Compiled once per instruction set (power_lanes_avx512.cpp,
// power_lanes_avx2.cpp, power_lanes_portable.cpp); every lane rounds as integer_power does,
// so all give the same bits.
#pragma once

constexpr int kMaxPowerLanes = 32;

// x = m 2^e (sign apart), m in [1, 2). The kernel forms x^first and the powers of m its lanes
// start and step by from m itself.
struct PowerLanes {
    double m;
    long long e;
    bool negative_base;
    int first;      // at least 2
    int to;         // the last power wanted, to >= first
    double* out;    // out[i] = x^i for i = first ... to
    // The rounding of a lane that the quick test leaves open (lo near half a place, hi = 1,
    // or a result out of the normal range): what integer_power gives for the approximation
    // (hi + lo) 2^e of x^i.
    double (*round_slowly)(const void* context, double hi, double lo, long long e, long long i);
    const void* context;
};

struct PowerLanesKernel {
    int lanes;  // chains side by side, even, at most kMaxPowerLanes
    void (*run)(const PowerLanes& run);
};

// Eight doubles a vector register (AVX-512), four (AVX2, with and without the fused
// multiply-subtract), and the same arithmetic in the base instruction set.
extern const PowerLanesKernel power_lanes_avx512;
extern const PowerLanesKernel power_lanes_avx2_fma;
extern const PowerLanesKernel power_lanes_avx2;
extern const PowerLanesKernel power_lanes_portable;

// The kernel for the processor the kernels are chosen for.
const PowerLanesKernel& power_lanes_kernel();
