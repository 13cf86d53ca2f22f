// The arithmetic of the rigorous bounds: how far a value computed in double (rounding to
// nearest, no fused multiply-add) can be from the exact one.
//
// One operation errs by at most u |result| (u = 2^-53, Higham's standard model; below 2^-1022
// by at most 2^-1075 absolutely, kept as an absolute term eta). A sum of k products formed
// in order errs by at most gamma_k times the sum of their absolute values,
// gamma_k = k u / (1 - k u). Bounds are themselves computed in double: a sum of at most 2^24
// non-negative terms rounded to nearest is within gamma_{2^24} < 2^-28 of the exact one, so
// every bound here is multiplied by kUp once at its end, which also covers the few products
// and quotients after the sums.
#pragma once

constexpr double kUnit = 0x1p-53;
constexpr double kUp = 1 + 0x1p-26;
// The absolute error of one operation in the subnormal range.
constexpr double kEta = 0x1p-1074;

// gamma_k, rounded up (k below 2^24).
inline double gamma_of(double k) { return k * kUnit / (1 - k * kUnit) * kUp; }

// What the typed numbers may differ from the doubles read for them: nothing where every entry
// converted exactly, else u relatively (and eta absolutely, below the normal range).
inline double typed_unit(bool inexact) { return inexact ? kUnit : 0.0; }
