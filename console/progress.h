// Long computations: how far they are, and their cancellation by an interrupt (Ctrl-C).
#pragma once

// Called from the system's interrupt handler (a signal handler on Linux, the console's
// control handler on Windows): touches only lock-free atomics. True when the interrupt was
// taken as the cancellation of the computation that is running; false when it should end
// numkit as before.
bool progress_take_interrupt();
