// The status line of a long computation on a terminal: drawn here, taken away by
// erase_status_line (terminal_signals.h), which a signal handler may call too.
#pragma once

#include <string_view>

#include "platform/charset.h"

namespace posix_terminal {

// Draws text (UTF-8; nothing when empty) on standard output when it is a terminal, else on
// standard error; cursor_columns: where the cursor stands on standard output's line.
void draw_status_line(std::string_view text, int cursor_columns, CharsetConverter& charset);

}  // namespace posix_terminal
