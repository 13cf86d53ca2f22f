// The POSIX terminal's modes and signals: the state its handlers and its console share, the
// raw mode, and the restoring every way out goes through (terminal_signals.cpp). Only plain
// values and async-signal-safe calls, so a handler may use any of it. What a handler shares is
// atomic, not volatile: a handler runs on whichever thread the signal finds (the ticker's, a
// kernel worker's), and lock-free atomics are safe both in a handler and across threads.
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
extern std::atomic<int> raw_on;       // the terminal is in numkit's mode, not the user's
extern std::atomic<int> want_raw;     // numkit's mode is wanted (the session, or a pause)
extern std::atomic<int> at_line_start;
extern std::atomic<int> rows_below;   // of the line being typed, under the cursor's row
extern std::atomic<int> colours_set;
extern std::atomic<int> resized;
extern std::atomic<int> continued;    // counts each return from a stop
extern int signal_out;                     // the terminal again, non-blocking, for the handlers
extern int wake_pipe[2];                   // wakes the line editor on resize and continue
// The first write error (an errno value), or 0.
extern std::atomic<int> write_error;

static_assert(std::atomic<int>::is_always_lock_free, "a handler's state must be lock-free");

inline constexpr char kColours[] = "\x1b[0;97;45m";
inline constexpr char kReset[] = "\x1b[0m";

// The status line: where it is shown (-1: nowhere) and what takes it away.
extern std::atomic<int> status_fd;
extern char status_erase[24];
extern std::atomic<int> status_erase_length;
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
