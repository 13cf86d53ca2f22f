// The body of a PowerLanesKernel, compiled once per instruction set (power_lanes_avx2.cpp,
// power_lanes_portable.cpp). Everything here has internal linkage, so the compilations never
// stand in for each other at link time.
//
// Each step multiplies every lane by m^kPowerLanes as operator*(DoubleDouble, DoubleDouble)
// does (Dekker's exact product, then the two cross terms, then a fast two-sum) and brings it
// back into [1, 2) as integer_power_run does, so each lane errs by at most 7 u^2 a step more
// than m^kPowerLanes itself (7 (kPowerLanes - 1) u^2): 7 u^2 a power, within the 8 i u^2 the
// rounding allows for. The quick rounding test is round_power's: hi is the nearest double
// when |lo| < 2^-53 - 16 i u^2, hi is not 1 and the result is a normal number; every other
// lane goes to run.round_slowly.
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double V __attribute__((vector_size(32)));
typedef long long I __attribute__((vector_size(32)));
typedef unsigned long long U __attribute__((vector_size(32)));

constexpr int kWidth = 4;                   // doubles a vector
constexpr int kVectors = kPowerLanes / kWidth;

inline V load(const double* p) {
    V v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline I load(const long long* p) {
    I v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline V splat(double x) { return V{x, x, x, x}; }
inline I splat_int(long long x) { return I{x, x, x, x}; }

void power_lanes_impl(const PowerLanes& run) {
    const double split_factor = 134217729.0;  // 2^27 + 1
    // The multiplier's own split, formed once.
    const double mt = split_factor * run.step_hi;
    const double mh1 = mt - (mt - run.step_hi);
    const double mh2 = run.step_hi - mh1;
    const V Mh = splat(run.step_hi), Ml = splat(run.step_lo), M1 = splat(mh1), M2 = splat(mh2);
    const V C = splat(split_factor);
    const V two = splat(2), half = splat(0.5), one = splat(1);
    const V quick = splat(0x1p-53), per_power = splat(16 * 0x1p-53 * 0x1p-53);
    const V lanes = splat(kPowerLanes);
    const I step_exp = splat_int(run.step_exp);
    const I low_exp = splat_int(-1022), high_exp = splat_int(1024);
    const I magnitude = splat_int(0x7fffffffffffffffLL);

    V hi[kVectors], lo[kVectors], index[kVectors];
    I exps[kVectors];
    U sign[kVectors];
    for (int k = 0; k < kVectors; ++k) {
        hi[k] = load(run.hi + kWidth * k);
        lo[k] = load(run.lo + kWidth * k);
        exps[k] = load(run.exps + kWidth * k);
        for (int j = 0; j < kWidth; ++j) {
            int i = run.first + kWidth * k + j;
            index[k][j] = i;
            // kPowerLanes is even: a lane's powers are all odd or all even.
            sign[k][j] = run.negative_base && (i & 1) ? 1ULL << 63 : 0;
        }
    }

    // The last group may be short: its lanes past run.to are formed but not stored.
    for (int base = run.first; base <= run.to; base += kPowerLanes) {
        I open = splat_int(0), ok[kVectors];
        U bits[kVectors];
        for (int k = 0; k < kVectors; ++k) {
            V limit = quick - index[k] * per_power;
            // |lo| < limit, compared as the bits of two non-negative doubles.
            ok[k] = ((I)lo[k] & magnitude) < (I)limit;
            ok[k] &= hi[k] != one;
            ok[k] &= exps[k] > low_exp;
            ok[k] &= exps[k] < high_exp;
            bits[k] = (U)hi[k] + ((U)exps[k] << 52) + sign[k];
            open |= ~ok[k];
        }
        if (base + kPowerLanes - 1 <= run.to) {
            std::memcpy(run.out + base, bits, sizeof bits);
        } else {
            std::memcpy(run.out + base, bits, (run.to - base + 1) * sizeof(double));
            for (int k = 0; k < kVectors; ++k) ok[k] |= index[k] > splat(run.to);
        }
        if (open[0] | open[1] | open[2] | open[3]) {
            for (int k = 0; k < kVectors; ++k)
                for (int j = 0; j < kWidth; ++j) {
                    if (ok[k][j]) continue;
                    int i = base + kWidth * k + j;
                    run.out[i] = run.round_slowly(run.context, hi[k][j], lo[k][j], exps[k][j], i);
                }
        }
        if (base + kPowerLanes > run.to) break;
        for (int k = 0; k < kVectors; ++k) {
            V x = hi[k];
            V p = x * Mh;
            V t = C * x;
            V x1 = t - (t - x);
            V x2 = x - x1;
            V e = ((x1 * M1 - p) + x1 * M2 + x2 * M1) + x2 * M2;
            e = e + (x * Ml + lo[k] * Mh);
            V s = p + e;
            V r = e - (s - p);
            I twice = s >= two;
            V factor = (V)(((I)half & twice) | ((I)one & ~twice));
            hi[k] = s * factor;
            lo[k] = r * factor;
            exps[k] = exps[k] + step_exp - twice;
            index[k] = index[k] + lanes;
        }
    }
}

}  // namespace
