// The system's console: a terminal (or the Windows console) when standard input and output
// are one, plain streams when a script redirects them. Each primitive checks the stream it
// uses, so `numkit < answers` at a terminal still colours the screen but never waits for a key.
// One implementation per system, in platform/<system>/.
#pragma once

#include <memory>
#include <string>

#include "console/console.h"

class SystemConsole : public Console {
public:
    // Delivers pending output.
    virtual void flush() = 0;
    // Leaves the terminal as it was found: output delivered, colours reset, cursor on a fresh
    // line, its modes as at start. Safe to call more than once.
    virtual void restore() = 0;
    // The error code of the first write to the output that failed (a full disk, a closed
    // output), or 0; output after it is dropped.
    virtual int write_error() const { return 0; }
};

// The console of this process; made once, at start.
std::unique_ptr<SystemConsole> open_system_console();

// Restores the terminal on the signals (or console events) that end a process, then ends as
// the signal would.
void install_terminal_signal_handlers();

// Whether the standard output (1) or input (0) is a terminal, as detected at start.
bool stream_is_terminal(int fd);

// The terminal's size in characters (80 x 24 when the output is not a terminal).
void terminal_size(int& cols, int& rows);
// Whether the terminal's charset has the braille block (the GB charsets do not).
bool terminal_has_braille();

// A second place lines can come from while the console waits for a line: the plot window,
// whose keys arrive a line at a time. While a source is set, reading a line waits on standard
// input in short polls and calls the source between them, on the program's one thread; the
// source serves its own events and returns true when it has put a whole line ('\n' included)
// in `line`. Typing in the terminal goes on working meanwhile. nullptr: standard input only.
using LineSource = bool (*)(std::string& line);
void set_line_source(LineSource source);
LineSource line_source();
