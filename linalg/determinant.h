#pragma once

#include "linalg/matrix.h"

// The determinant of the order-n matrix a by Gaussian elimination; a is changed in place.
double determinant_by_elimination(Matrix& a, int n);

// Main menu item 1.
void determinant_screen();
