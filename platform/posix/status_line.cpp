#include "platform/posix/status_line.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/text_width.h"
#include "platform/posix/terminal_signals.h"

namespace posix_terminal {

// The status line where the cursor is, or on the line below when something stands there. The
// cursor waits at its start: a terminal made narrower may wrap the line onto more rows (most
// rewrap what they show), and its first cell is where they keep the cursor, so erasing from
// there to the screen's end takes all of it away.
void draw_status_line(std::string_view text, int cursor_columns, CharsetConverter& charset) {
    if (text.empty()) return;
    const int fd = out_tty ? STDOUT_FILENO : STDERR_FILENO;
    std::string line;
    int erase = std::snprintf(status_erase, sizeof status_erase, "\r\x1b[J");
    if (fd == STDOUT_FILENO && !at_line_start && cursor_columns > 0) {
        const int column = cursor_columns % columns_of(fd);
        // A full line leaves the cursor where the terminal likes: no place to go back to.
        if (column == 0) return;
        line.push_back('\n');
        erase = std::snprintf(status_erase, sizeof status_erase, "\r\x1b[J\x1b[A\x1b[%dG",
                              column + 1);
    }
    status_erase_length = erase;
    line += "\r";
    charset.append(line, fit_columns(text, columns_of(fd)));
    line += "\x1b[K\r";
    status_drawing = 1;
    if (!status_ending) {
        status_fd = fd;
        write_fd(fd, line.data(), line.size());
    }
    status_drawing = 0;
}

}  // namespace posix_terminal
