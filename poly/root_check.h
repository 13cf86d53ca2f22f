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

// Two conjugate roots found together whose imaginary parts are both at most this (relative
// to the real part, or absolute below 1) are taken as two real roots.
constexpr double kRealAxisDistance = 1e-10;
