// Functions of numkit's own where the system's library would give other last bits on other
// systems (cos, exp, powers, logarithms, moduli), so a printed digit or a pixel that depends on them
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

// y^t for y > 0 and |t| <= 1, formed as exp(t ln y) in double-double (about 100 bits) and
// rounded once: the correctly rounded value but where the exact one lies within about
// 2^-95 of a rounding boundary. Zero, negative, infinite or NaN y gives NaN.
double real_power(double y, double t);

// ln y for y > 0 from the same double-double logarithm, rounded once. Zero, negative,
// infinite or NaN y gives NaN.
double real_log(double y);

// |re + im i| = sqrt(re^2 + im^2), correctly rounded but for ties closer than about 2^-100,
// without overflow or underflow in between; an infinite part gives infinity, else a NaN
// gives NaN.
double modulus(double re, double im);
