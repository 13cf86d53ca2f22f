// cos and exp computed by numkit itself, so a printed digit or a pixel that depends on them
// is the same on every system: the C libraries differ in the last bits (mingw-w64's cos is up
// to 52 ulp away from glibc's, which is itself not always correctly rounded).
//
// Both evaluate in double-double arithmetic (about 106 bits, from sums and products that are
// exact in IEEE double, no FMA) and round once at the end: the result is the correctly
// rounded value except where the exact value lies within about 2^-100 of the halfway point
// between two doubles. Arguments are reduced with pi/2 and ln 2 held in three doubles (about
// 160 bits):
// - portable_cos: |x| < 2^30; outside (the infinities and NaN included) the result is NaN.
// - portable_exp: every finite x; results below 2^-1022 (subnormal) are rounded twice and may
//   be one unit of the last place off. exp(x) overflows to inf above 709.78, is 0 below
//   -745.14; exp(inf) = inf, exp(-inf) = 0, exp(NaN) = NaN.
#pragma once

double portable_cos(double x);
double portable_exp(double x);
