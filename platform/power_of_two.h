// Scaling by powers of two, exactly: written from the exponent's bits, never through the C
// library's ldexp, so a scaled result is the same on every system.
#pragma once

#include <bit>
#include <cstdint>

// 2^k for -1022 <= k <= 1023.
inline double power_of_two(long long k) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + k) << 52);
}

// x 2^k for any k, in steps of at most 2^1000: each step is exact while the result stays in
// the normal range, so only a subnormal result rounds (at the step that makes it so).
inline double scale_by_power_of_two(double x, long long k) {
    while (k > 0) {
        long long step = k > 1000 ? 1000 : k;
        x *= power_of_two(step);
        k -= step;
    }
    while (k < 0) {
        long long step = k < -1000 ? 1000 : -k;
        x *= power_of_two(-step);
        k += step;
    }
    return x;
}
