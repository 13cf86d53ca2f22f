// How the roots screen decides that a printed root can be trusted: the thresholds in one
// place.
#pragma once

// Newton steps at most, on the polynomial as typed, before a root is printed.
constexpr int kPolishSteps = 8;

// A root passes when the Newton step |p/p'| on the polynomial as typed (double-double) is at
// most this; p = 0 passes.
constexpr double kLargestTrustedStep = 1e-5;

// Newton's iteration does not stop at a point whose next step would exceed this, even if the
// value there is within the iteration's tolerance (a start point where |p| is small only
// because the polynomial is).
constexpr double kLargestPendingStep = 1e-7;

// A root found together with the others whose imaginary part is at most this (relative to
// the real part, or absolute below 1) is taken as real.
constexpr double kRealAxisDistance = 1e-10;

// Two roots found one at a time closer than this (relative to their size, or absolute below
// 1) may be one root found twice: the roots are then found together as well, and each
// found root must lie near its own one of those.
constexpr double kCoincidence = 1e-5;

// How near: half the last printed place, plus the rounding and ten Newton steps of the root
// found together.
constexpr double kMatchDistance = 5e-5;
