// The POSIX terminal's modes and signals: the state its handlers and its console share, the
// raw mode, and the restoring every way out goes through (terminal_signals.cpp). Only plain
// values and async-signal-safe calls, so a handler may use any of it.
#pragma once

#include <signal.h>
#include <termios.h>

#include <atomic>
#include <cstddef>

#include "platform/terminal.h"

namespace posix_terminal {

// Set before the handlers can run.
extern bool in_tty;
extern bool out_tty;
extern bool interactive;  // both streams terminals: waits, pauses, clears
extern bool editing;      // and one that can move its cursor: the line editor and the raw mode
// TERM=dumb (an editor's shell buffer): plain text only, no escape sequence of any kind.
extern bool dumb;
extern bool have_saved_termios;
extern termios saved_termios;
extern volatile sig_atomic_t raw_on;       // the terminal is in numkit's mode, not the user's
extern volatile sig_atomic_t want_raw;     // numkit's mode is wanted (the session, or a pause)
extern volatile sig_atomic_t at_line_start;
extern volatile sig_atomic_t rows_below;   // of the line being typed, under the cursor's row
extern volatile sig_atomic_t colours_set;
extern volatile sig_atomic_t resized;
extern volatile sig_atomic_t continued;    // counts each return from a stop
extern int signal_out;                     // the terminal again, non-blocking, for the handlers
extern int wake_pipe[2];                   // wakes the line editor on resize and continue
// The first write error (an errno value), or 0.
extern volatile sig_atomic_t write_error;

inline constexpr char kColours[] = "\x1b[0;97;45m";
inline constexpr char kReset[] = "\x1b[0m";

// The status line: where it is shown (-1: nowhere) and what takes it away.
extern volatile sig_atomic_t status_fd;
extern char status_erase[24];
extern volatile sig_atomic_t status_erase_length;
extern std::atomic<int> status_drawing;
extern std::atomic<int> status_ending;

// Standard output, all of it unless an error stops it (kept in write_error).
void write_all(const char* p, std::size_t n);
void write_fd(int fd, const char* p, std::size_t n);
// Async-signal-safe; from a handler it never waits for the terminal.
void erase_status_line(bool from_handler);
int columns_of(int fd);
void set_raw();
// The terminal as it was found: mode, colours, the cursor on a fresh line.
void restore_terminal(bool from_handler);
void sleep_ms(int ms);

}  // namespace posix_terminal
