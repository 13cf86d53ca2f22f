// Reading the coefficients of the polynomial screens.
#pragma once

#include <string>

#include "console/console.h"

// count coefficients, highest power first, typed as one list (console/number_entry.h): a value
// that is not a finite number says nothing about roots or stability and is refused (kNotFinite)
// as every number read refuses it.
void read_coefficient_list(double* c, int count);

// The roots screen's degree: a count (read_size) of at least 1, as an equation of degree 0 has
// no unknown; 0 is refused with kDegreeAtLeastOne and read again.
int read_root_degree();
extern const char* const kDegreeAtLeastOne;

// The roots screen's degree + 1 coefficients. Zero leading coefficients lower the degree
// (0x^3 + x^2 - 3x + 2 is a quadratic); where they leave only a constant that is not zero the
// equation has no solution to find: no_unknown_left(degree + 1) is printed, the rest of the
// line dropped and all of them read again.
void read_root_coefficients(double* c, int degree);
std::string no_unknown_left(int count);
