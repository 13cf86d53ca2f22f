// The body of a PowerLanesKernel, compiled once per instruction set with kWidth doubles a
// vector and kVectors vectors (power_lanes_avx512.cpp, power_lanes_avx2.cpp,
// power_lanes_portable.cpp). Everything here has internal linkage, so the compilations never
// stand in for each other at link time.
//
// Lane r of vector k starts at x^first m^(r + kWidth k) and each step multiplies it by
// m^kLanes, every product as operator*(DoubleDouble, DoubleDouble) forms it (Dekker's exact
// product, then the two cross terms, then a fast two-sum: 7 u^2), brought back into [1, 2)
// as integer_power_run does. The powers of m come from the squares m^(2^k) (k squarings:
// 7 (2^k - 1) u^2, as each squaring doubles its factor's error and adds its own), a product
// of several of them by the sum of their errors and 7 u^2 a product, so m^j, the product of
// the squares of j's bits, errs by at most 7 (j - 1) u^2, as by binary powering; a product
// with an exact 1 is exact. The squares serve both x^first and the lanes' starts and step,
// all formed in vector registers, every lane alike until the starts. The errors add up,
// 7 u^2 a product, to at most 7 (i - 1) u^2 for x^i, within the 8 i u^2 the rounding allows
// for. The quick rounding test is round_power's: hi is the nearest double when
// |lo| < 2^-53 - 16 i u^2, hi is not 1 and the result is a normal number; every other lane
// goes to run.round_slowly.
#include <cstring>

#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

typedef double V __attribute__((vector_size(8 * kWidth)));
typedef long long I __attribute__((vector_size(8 * kWidth)));
typedef unsigned long long U __attribute__((vector_size(8 * kWidth)));

constexpr int kLanes = kWidth * kVectors;
static_assert(kLanes % 2 == 0 && kLanes <= kMaxPowerLanes, "lanes: even, within the table");

template <typename T, typename E>
inline T load(const E* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <typename T, typename E>
inline T splat(E x) {
    T v;
    for (int j = 0; j < kWidth; ++j) v[j] = x;
    return v;
}

// Whether any lane of v is not zero: the halves folded onto each other (GCC), or lane by
// lane.
inline bool any_lane(I v) {
#if defined(__GNUC__) && !defined(__clang__)
    // Lane j ^ h, for h = 1, 2, 4.
    static constexpr long long kPartner[3][8] = {
        {1, 0, 3, 2, 5, 4, 7, 6}, {2, 3, 0, 1, 6, 7, 4, 5}, {4, 5, 6, 7, 0, 1, 2, 3}};
    for (int s = 0; (1 << s) < kWidth; ++s) v |= __builtin_shuffle(v, load<I>(kPartner[s]));
    return v[0] != 0;
#else
    long long any = 0;
    for (int j = 0; j < kWidth; ++j) any |= v[j];
    return any != 0;
#endif
}

// x y for double-doubles x and y, y's high part split as (y1, y2). The product's error
// xh yh - p is exact either way: by Dekker's splitting, or by one fused multiply-subtract
// where the instruction set has it (POWER_LANES_FMS).
inline void multiply(V xh, V xl, V yh, V yl, [[maybe_unused]] V y1, [[maybe_unused]] V y2,
                     V& rh, V& rl) {
    V p = xh * yh;
#ifdef POWER_LANES_FMS
    V e = POWER_LANES_FMS(xh, yh, p);
#else
    const V c = splat<V>(134217729.0);  // 2^27 + 1
    V t = c * xh;
    V x1 = t - (t - xh);
    V x2 = xh - x1;
    V e = ((x1 * y1 - p) + x1 * y2 + x2 * y1) + x2 * y2;
#endif
    e = e + (xh * yl + xl * yh);
    rh = p + e;
    rl = e - (rh - p);
}

inline void split(V y, V& y1, V& y2) {
    V t = splat<V>(134217729.0) * y;
    y1 = t - (t - y);
    y2 = y - y1;
}

// Halves (h, l) where h >= 2; the halvings go into exps. The halves are formed beside the
// comparison and picked by it, so the chain of products waits on the comparison alone.
inline void normalise(V& h, V& l, I& exps) {
    const V half = splat<V>(0.5);
    I twice = h >= splat<V>(2.0);
    V hh = h * half, lh = l * half;
    h = (V)((twice & (I)hh) | (~twice & (I)h));
    l = (V)((twice & (I)lh) | (~twice & (I)l));
    exps = exps - twice;
}

// A power of m in every lane: (h + l) 2^e, h in [1, 2), e the halvings.
struct Power {
    V h, l;
    I e;
};

// x y, brought back into [1, 2).
inline Power times(const Power& x, const Power& y) {
    V y1, y2;
    split(y.h, y1, y2);
    Power r;
    multiply(x.h, x.l, y.h, y.l, y1, y2, r.h, r.l);
    r.e = x.e + y.e;
    normalise(r.h, r.l, r.e);
    return r;
}

void power_lanes_impl(const PowerLanes& run) {
    static_assert(kVectors <= 4, "vector starts from two squares");
    const V one = splat<V>(1.0);
    const V zero = splat<V>(0.0);
    const I none = splat<I>(0LL);
    int width_log = 0, lanes_log = 0;
    while ((1 << width_log) < kWidth) ++width_log;
    while ((1 << lanes_log) < kLanes) ++lanes_log;
    int top = lanes_log;  // the last square needed
    while ((run.first >> top) > 1) ++top;

    // One pass over the squares s = m^(2^k), kept in registers (the chain of squarings is
    // what a run's start waits on): m^first from first's bits, m^r in lane r < kWidth from
    // r's bits (the lanes whose bit is clear multiplied by 1), m^kWidth and m^(2 kWidth)
    // for the vectors' starts, m^kLanes for the step.
    Power s{splat<V>(run.m), zero, none};
    Power f{one, zero, none}, r{one, zero, none}, w1 = r, w2 = r, step = r;
    bool started = false;
    static constexpr long long kIndex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    const I lane = load<I>(kIndex);
    for (int k = 0;; ++k) {
        if ((run.first >> k) & 1) {
            f = started ? times(f, s) : s;
            started = true;
        }
        if (k < width_log) {
            I set = ((lane >> k) & splat<I>(1LL)) != none;
            Power b{(V)((set & (I)s.h) | (~set & (I)one)), (V)(set & (I)s.l), set & s.e};
            r = k == 0 ? b : times(r, b);
        }
        if (k == width_log) w1 = s;
        if (k == width_log + 1) w2 = s;
        if (k == lanes_log) step = s;
        if (k == top) break;
        s = times(s, s);
    }
    const V Mh = step.h, Ml = step.l;
    V M1, M2;
    split(Mh, M1, M2);
    // The quick test's bound for the run's last power holds for every power of the run (the
    // bound grows with i): a lane it leaves open only goes the slow, exact way.
    const V limit = splat<V>(0x1p-53 - 16 * 0x1p-53 * 0x1p-53 * static_cast<double>(run.to));
    const I step_exp = splat<I>(run.e * kLanes) + step.e;
    const I low_exp = splat<I>(-1022LL), high_exp = splat<I>(1024LL);
    const I magnitude = splat<I>(0x7fffffffffffffffLL);

    V hi[kVectors], lo[kVectors];
    I exps[kVectors];
    U sign;
    {
        // Lane r of vector k starts at x^first m^(r + kWidth k).
        static constexpr unsigned long long kOddLanes[8] = {0, 1ULL << 63, 0, 1ULL << 63,
                                                            0, 1ULL << 63, 0, 1ULL << 63};
        static constexpr long long kLaneIndex[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        const I lane_exps = splat<I>(run.e * static_cast<long long>(run.first)) +
                            splat<I>(run.e) * load<I>(kLaneIndex);
        Power start = times(r, f);
        start.e = start.e + lane_exps;
        // Vector k from vector 0 by m^(kWidth k), the squares of k's bits, so the vectors'
        // starts do not wait on each other.
        const Power w3 = kVectors > 3 ? times(w1, w2) : w1;
        const Power by[4] = {r, w1, w2, w3};
        for (int k = 0; k < kVectors; ++k) {
            Power v = k == 0 ? start : times(start, by[k]);
            hi[k] = v.h;
            lo[k] = v.l;
            exps[k] = v.e + (k == 0 ? none : splat<I>(run.e * kWidth * k));
        }
        // kWidth is even: a lane's powers are all odd or all even, the same in every vector.
        sign = load<U>(kOddLanes);
        if (run.first & 1) sign = ~sign & splat<U>(1ULL << 63);
        if (!run.negative_base) sign = splat<U>(0ULL);
    }

    // The last group may be short: its lanes past run.to are formed but not stored (nor
    // rounded slowly).
    for (int base = run.first;; base += kLanes) {
        I open = splat<I>(0LL), ok[kVectors];
        U bits[kVectors];
        for (int k = 0; k < kVectors; ++k) {
            // |lo| < limit, compared as the bits of two non-negative doubles.
            ok[k] = ((I)lo[k] & magnitude) < (I)limit;
            ok[k] &= hi[k] != one;
            ok[k] &= exps[k] > low_exp;
            ok[k] &= exps[k] < high_exp;
            bits[k] = (U)hi[k] + ((U)exps[k] << 52) + sign;
            open |= ~ok[k];
        }
        const bool last = base + kLanes > run.to;
        if (!last) {
            for (int k = 0; k < kVectors; ++k)
                std::memcpy(run.out + base + kWidth * k, &bits[k], sizeof bits[k]);
        } else {
            // The short group: its whole vectors, then the lanes wanted of the next one.
            const int count = run.to - base + 1;
            int k = 0;
            for (; kWidth * (k + 1) <= count; ++k)
                std::memcpy(run.out + base + kWidth * k, &bits[k], sizeof bits[k]);
            if (k < kVectors) {
                const U b = bits[k];
                for (int j = 0; kWidth * k + j < count; ++j) {
                    const unsigned long long lane = b[j];
                    std::memcpy(run.out + base + kWidth * k + j, &lane, sizeof lane);
                }
            }
        }
        if (any_lane(open)) {
            double h[kLanes], l[kLanes];
            long long ex[kLanes], good[kLanes];
            for (int k = 0; k < kVectors; ++k) {
                std::memcpy(h + kWidth * k, &hi[k], sizeof hi[k]);
                std::memcpy(l + kWidth * k, &lo[k], sizeof lo[k]);
                std::memcpy(ex + kWidth * k, &exps[k], sizeof exps[k]);
                std::memcpy(good + kWidth * k, &ok[k], sizeof ok[k]);
            }
            for (int j = 0; j < kLanes && base + j <= run.to; ++j) {
                int i = base + j;
                if (!good[j]) run.out[i] = run.round_slowly(run.context, h[j], l[j], ex[j], i);
            }
        }
        if (last) break;
        for (int k = 0; k < kVectors; ++k) {
            multiply(hi[k], lo[k], Mh, Ml, M1, M2, hi[k], lo[k]);
            exps[k] = exps[k] + step_exp;
            normalise(hi[k], lo[k], exps[k]);
        }
    }
}

}  // namespace
