#include "console/progress.h"

bool progress_take_interrupt() { return false; }
