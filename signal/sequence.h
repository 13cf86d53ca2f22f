// Sequence: samples x(0) ... x(len-1), indices from 0, all 0.0 until set.
#pragma once

#include <vector>

// Holds samples in a vector with an int length beside it; indexing is unchecked, so callers must
// stay within x.
struct Sequence {
    int len = 0;
    std::vector<double> x;

    Sequence() = default;
    // Clamping precedes the unsigned cast: n = -3 makes x empty instead of requesting a huge size.
    explicit Sequence(int n) : len(n), x(static_cast<std::size_t>(n > 0 ? n : 0), 0.0) {}
    double& operator[](int i) { return x[static_cast<std::size_t>(i)]; }
    double operator[](int i) const { return x[static_cast<std::size_t>(i)]; }
    double* data() { return x.data(); }
    const double* data() const { return x.data(); }
};
