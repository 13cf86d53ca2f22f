#pragma once

#include "linalg/matrix.h"

// The l-point circular convolution of x (m samples) and h (n samples), both taken as zero
// past their ends: y(i) = sum over k of x((i - k) mod l) h(k). Prints the circulant matrix
// and the column of h, forms their product through matrix_product (which prints it and
// pauses), then drops pending input and clears the screen. Returns the l x 1 result.
Matrix circular_convolve(const double* x, int m, const double* h, int n, int l);

// Doubles circular_convolve holds for l points, for the memory check before it is called.
double circular_convolve_doubles(double l);
