// x^i for a whole exponent i >= 0, correctly rounded: the double nearest the exact power,
// ties to even, the same bits on every system (no library pow behind it).
#pragma once

#include <vector>

// x^i, with pow's special values: x^0 = 1 for every x, NaN included; (-0)^odd = -0; an
// infinity or a power beyond the largest double gives a signed infinity.
double integer_power(double x, long long i);

// powers[i] = integer_power(x, i) for i = 0 ... n, by one multiplication a power (powers
// gets n + 1 entries).
void integer_powers(double x, int n, std::vector<double>& powers);
