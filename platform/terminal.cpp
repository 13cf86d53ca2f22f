// What every system's console shares (platform/terminal.h): the second place lines can come
// from, set by the plot window and read by the console while it waits for a line.
#include "platform/terminal.h"

namespace {

LineSource current_line_source = nullptr;

}  // namespace

void set_line_source(LineSource source) { current_line_source = source; }
LineSource line_source() { return current_line_source; }
