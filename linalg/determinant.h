#pragma once

#include "linalg/matrix.h"

// The determinant of the order-n matrix a by Gaussian elimination; a is changed in place.
// exchanged, when given, tells whether a zero pivot made it exchange rows.
double determinant_by_elimination(Matrix& a, int n, bool* exchanged = nullptr);

// Main menu item 1.
void determinant_screen();
