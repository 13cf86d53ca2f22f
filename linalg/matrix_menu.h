#pragma once

// Main menu item 7: product, power, inverse and inverse times B.
void matrix_menu();
