// Screens not built yet: they go straight back to the menu.
#include "stats/least_squares.h"

void statistics_menu() {}
