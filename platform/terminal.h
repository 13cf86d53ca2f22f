// The Linux console: a terminal when standard input and output are ttys, plain streams when a
// script redirects them. Each primitive checks the stream it uses, so `numkit < answers` on a
// terminal still clears and colours the screen but never waits for a key.
#pragma once

#include <memory>
#include <string>

#include "app/console.h"
#include "platform/charset.h"

class TerminalConsole : public Console {
public:
    TerminalConsole();
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    void clear() override;
    void pause() override;
    void wait(int ms) override;
    void start_colours() override;
    bool read_line(std::string& line) override;

    // Delivers pending output.
    void flush();
    // Leaves the terminal as it was found: output delivered, colours reset, cursor on a fresh
    // line, termios as at start. Safe to call more than once.
    void restore();

private:
    std::string out_;
    std::string in_;
    std::size_t in_pos_ = 0;
    bool in_eof_ = false;
    std::unique_ptr<CharsetConverter> charset_;
};

// Restores the terminal on SIGINT, SIGTERM, SIGHUP and SIGPIPE, then ends by the signal.
void install_terminal_signal_handlers();

// Whether the standard output (1) or input (0) is a terminal, as detected at start.
bool stream_is_terminal(int fd);

// A second place lines can come from while TerminalConsole::read_line waits: the plot window,
// whose keys arrive a line at a time. While a source is set, read_line waits on standard input
// in short polls and calls the source between them, on the program's one thread; the source
// serves its own events and returns true when it has put a whole line ('\n' included) in
// `line`. Typing in the terminal goes on working meanwhile. nullptr: standard input only.
using LineSource = bool (*)(std::string& line);
void set_line_source(LineSource source);
LineSource line_source();
