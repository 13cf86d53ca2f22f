// Screens not built yet: they go straight back to the menu.
#include "signal/convolution.h"

void convolution_menu() {}
