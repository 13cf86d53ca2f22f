// The POSIX terminal's console: its output in terminal.cpp (the cursor's line and the status
// line drawn beside it in cursor_line.cpp and status_line.cpp), its input (keys, pauses,
// lines edited or plain) in terminal_input.cpp.
#pragma once

#include <csignal>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "console/raw_lines.h"
#include "console/text_width.h"
#include "platform/charset.h"
#include "platform/posix/cursor_line.h"
#include "platform/posix/line_editor.h"
#include "platform/posix/status_line.h"
#include "platform/posix/terminal_signals.h"
#include "platform/terminal.h"

namespace posix_terminal {

class TerminalConsole : public SystemConsole, private RawLines::Reads {
public:
    TerminalConsole();
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    void clear() override;
    void pause() override;
    void wait(int ms) override;
    bool wait_unless_key(int ms) override;
    void start_colours() override;
    bool read_line(std::string& line) override;
    void flush() override;
    void restore() override;
    int write_error() const override { return posix_terminal::write_error; }
    void status(std::string_view text) override;
    bool shows_status() const override;
    TextCoding input_coding() const override { return coding_; }

private:
    enum class Woken { input, timeout, event };
    // The one place standard input is read: appends what is there to in_ (raw_.at_end() after
    // its end).
    void read_input();
    // Waits up to ms (-1: no limit) for input, a resize or a return from a stop.
    Woken wait_input(int ms);
    // The next key from the input, waiting for it; false at end of input.
    bool next_key(Key& key);
    bool read_edited_line(std::string& line);
    bool read_plain_line(std::string& line);
    // RawLines::Reads: standard input read, waited for, and the line source beside it.
    bool read_more(std::string& bytes) override;
    bool wait_for_input(int ms) override;
    bool line_source_set() override;
    bool line_from_source(std::string& typed) override;
    void key_without_editor();
    void draw_status() { draw_status_line(status_text_, cursor_line_.columns(), *charset_); }

    // The status line is drawn from the progress ticker's thread.
    std::recursive_mutex out_mutex_;
    std::string status_text_;  // the status line wanted, UTF-8; empty: none
    std::string out_;
    // Standard input as read: the keys the editor and the pauses take, the lines otherwise.
    RawLines raw_;
    std::string& in_ = raw_.bytes();
    std::size_t& in_pos_ = raw_.taken();
    std::unique_ptr<CharsetConverter> charset_;
    TextCoding coding_ = TextCoding::utf8;
    LineEditor editor_{TextCoding::utf8};
    CursorLine cursor_line_;
    sig_atomic_t continued_seen_ = 0;
    std::size_t written_ = 0;  // bytes delivered so far
};

}  // namespace posix_terminal
