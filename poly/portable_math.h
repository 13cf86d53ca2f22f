// Functions of numkit's own where the system's library would give other last bits on other
// systems: the same bits everywhere, from IEEE's basic operations and square root alone.
#pragma once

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
