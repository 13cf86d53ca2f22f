#pragma once

// Main menu item 2: roots of a polynomial equation.
void polynomial_roots_screen();
