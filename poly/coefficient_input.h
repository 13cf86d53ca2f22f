// Reading the coefficients of the polynomial screens.
#pragma once

// One coefficient ("%lf"): a value that is not a finite number (inf, nan, or a number beyond
// the range of doubles, which reads as inf) says nothing about roots or stability, so it is
// refused as text that is not a number is: the rest of its line is dropped, kNotFinite is
// printed and the same coefficient is read again.
double read_coefficient();

extern const char* const kNotFinite;
