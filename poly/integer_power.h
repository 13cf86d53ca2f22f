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

// powers[i - from] = integer_power(x, i) for i = from ... to (0 <= from): a run of powers
// that need not start at x^0, by one multiplication a power after the first two.
void integer_power_run(double x, int from, int to, double* powers);
