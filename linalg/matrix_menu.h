#pragma once

// Main menu item 7: product, power, inverse and inverse times B.
void matrix_menu();

// A x B for matrices typed by the user.
void multiply_screen();
// A to a power p >= 0, one shown product per step.
void power_screen();
// The inverse of A.
void inverse_screen();
// A^-1 B for a B typed by the user.
void inverse_times_b_screen();

