// Roots whose modulus lies beyond the largest double, found from the coefficients alone.
//
// The upper convex hull of the points (k, ln |a_k|), a_k the coefficient of x^k, is the
// Newton polygon: an edge from k to l stands for l - k roots of modulus near
// (|a_k| / |a_l|)^(1 / (l - k)), and the edges at the top, towards the leading coefficient,
// for the largest roots. Those beyond the range (ln of the modulus above ln DBL_MAX) are not
// computed: the leading coefficients of their edges are dropped, which leaves the polynomial
// of the other roots, each moved by about its modulus over the far ones' (relatively).
#pragma once

#include <vector>

// One edge beyond the range: how many roots, log10 of their modulus.
struct FarRoots {
    int count;
    long exponent;
};

struct BeyondRange {
    std::vector<FarRoots> far;
    // The largest roots kept lie within 2^52 of the far ones, so dropping moved them by
    // more than their rounding: they get the warning of roots that may be wrong.
    bool near = false;
};

// Drops from c (highest power first, degree c.size() - 1) the leading coefficients of the
// edges beyond the range and says what they stood for, the nearest edge last.
BeyondRange drop_roots_beyond_range(std::vector<double>& c);
