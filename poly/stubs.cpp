// Screens not built yet: they go straight back to the menu.
#include "poly/hurwitz.h"
#include "poly/polynomial_roots.h"

void polynomial_roots_screen() {}
void hurwitz_screen() {}
