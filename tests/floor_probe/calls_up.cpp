// Joins the console floor in a build of its own (tests/floor_probe.cmake): a ground-floor
// object that calls a screen on linalg's floor, which must keep that floor from linking.
#include "linalg/matrix_menu.h"

void floor_probe_calls_up() { multiply_screen(); }
