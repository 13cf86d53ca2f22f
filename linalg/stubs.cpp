// Screens not built yet: they go straight back to the menu.
#include "linalg/linear_system.h"
#include "linalg/matrix_menu.h"

void linear_system_screen() {}
void matrix_menu() {}
