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
