// The POSIX terminal's input: the one place standard input is read, the keys the line editor
// and a pause take from it, and the lines read from it plainly when it is no terminal.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "console/progress.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_signals.h"

using namespace posix_terminal;

namespace {

constexpr const char kPauseText[] = "请按任意键继续. . .";
// How long the rest of a key (an escape sequence, a character's bytes) may take to arrive.
constexpr int kRestOfKeyMs = 30;

}  // namespace

void TerminalConsole::read_input() { raw_.read_more(*this); }

bool TerminalConsole::read_more(std::string& bytes) {
    if (in_tty && !editing && wake_pipe[0] >= 0) {
        // Lines the terminal itself edits: Ctrl-C has dropped the line typed so far, and
        // what was typed before it in the screen is abandoned too when the interrupt wakes
        // this read.
        for (;;) {
            pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
            int ready = poll(fds, 2, -1);
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                char drain[64];
                while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
                }
            }
            if (typed_take_cancel()) {
                write("\n");
                flush();
                throw Cancelled{};
            }
            if (ready > 0 && fds[0].revents) break;
            if (ready < 0 && errno != EINTR) break;
        }
    }
    std::size_t had = bytes.size();
    bytes.resize(had + (1 << 16));
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, bytes.data() + had, bytes.size() - had);
    } while (n < 0 && errno == EINTR);
    bytes.resize(had + static_cast<std::size_t>(n > 0 ? n : 0));
    return n > 0;
}

TerminalConsole::Woken TerminalConsole::wait_input(int ms) {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
    int count = wake_pipe[0] >= 0 ? 2 : 1;
    int ready = poll(fds, count, ms);
    if (ready < 0) return errno == EINTR ? Woken::event : Woken::timeout;
    if (ready == 0) return Woken::timeout;
    if (count == 2 && (fds[1].revents & POLLIN)) {
        char drain[64];
        while (::read(wake_pipe[0], drain, sizeof drain) > 0) {
        }
        return Woken::event;
    }
    read_input();
    return Woken::input;
}

bool TerminalConsole::next_key(Key& key) {
    bool waited_for_rest = false;
    for (;;) {
        if (in_pos_ < in_.size()) {
            std::size_t used = decode_key(coding_, in_.data() + in_pos_, in_.size() - in_pos_,
                                          raw_.at_end() || waited_for_rest, key);
            if (used > 0) {
                in_pos_ += used;
                return true;
            }
            waited_for_rest = wait_input(kRestOfKeyMs) == Woken::timeout;
            continue;
        }
        if (raw_.at_end()) return false;
        wait_input(-1);
    }
}

void TerminalConsole::pause() {
    write(kPauseText);
    if (!in_tty || !have_saved_termios) {
        write("\n");
        flush();
        return;
    }
    flush();
    if (editing) {
        Key key;
        bool got = next_key(key);
        write("\n");
        flush();
        if (!got) throw EndOfInput{};  // the terminal hung up
        return;
    }
    key_without_editor();
}

// A pause with the keyboard for input and a file for output: one key in a raw mode of its
// own; Ctrl-C keeps its meaning.
void TerminalConsole::key_without_editor() {
    want_raw = 1;
    set_raw();
    if (in_pos_ >= in_.size()) read_input();
    bool got = in_pos_ < in_.size();
    if (got) {
        Key key;
        std::size_t used = decode_key(coding_, in_.data() + in_pos_, in_.size() - in_pos_, false, key);
        if (used == 0) {
            // An escape sequence or a multi-byte character is one key: take the rest of it.
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            if (poll(&pfd, 1, kRestOfKeyMs) == 1) read_input();
            used = decode_key(coding_, in_.data() + in_pos_, in_.size() - in_pos_, true, key);
        }
        in_pos_ += used;
    }
    want_raw = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    raw_on = 0;
    write("\n");
    flush();
    if (!got) throw EndOfInput{};  // the terminal hung up
}

bool TerminalConsole::read_line(std::string& line) {
    flush();
    line.clear();
    if (!editing) return read_plain_line(line);
    // Whatever way the read ends (a line, the end, an interrupt's Cancelled), nothing is
    // being typed after it.
    struct Typing {
        ~Typing() {
            typed_line_editing(false);
            rows_below = 0;  // the cursor is past the line now
        }
    } typing;
    return read_edited_line(line);
}

bool TerminalConsole::read_edited_line(std::string& line) {
    std::string shown;
    int cols, rows;
    terminal_size(cols, rows);
    resized = 0;
    if (continued != continued_seen_) {
        continued_seen_ = continued;
        cursor_line_.new_line();  // back from a stop with nothing written since
    }
    editor_.begin(cursor_line_.columns(), cols, shown, rows, cursor_line_.text());
    for (;;) {
        if (!shown.empty()) {
            out_ += shown;
            shown.clear();
            // Keys that are here already (a paste) are shown together, in one write.
            if (in_pos_ >= in_.size() || out_.size() >= 1 << 16) {
                flush();
                rows_below = editor_.rows_below_cursor();
            }
        }
        if (typed_take_cancel()) {
            // Ctrl-C abandoned what was typed: the line stays shown as it was, the cursor
            // goes to a fresh line under it, and the screen starts again.
            editor_.leave(shown);
            out_ += shown;
            flush();
            throw Cancelled{};
        }
        if (continued != continued_seen_) {
            continued_seen_ = continued;
            editor_.redraw_on_fresh_line(shown);
            continue;
        }
        if (resized) {
            resized = 0;
            terminal_size(cols, rows);
            editor_.resize(cols, shown, rows);
            continue;
        }
        if (in_pos_ >= in_.size() && !raw_.at_end()) {
            if (LineSource source = line_source()) {
                // The plot window's keys come a line at a time; what was typed here gives way.
                // A source may draw (the console picture, again for a new size): the line
                // being typed then follows on the fresh line under it.
                std::string typed;
                std::size_t written = written_;
                bool got = source(typed);
                flush();
                if (written_ != written && !got) {
                    editor_.redraw_on_fresh_line(shown);
                    continue;
                }
                if (got) {
                    if (!editor_.line().empty()) {
                        editor_.feed(Key{Key::home, {}}, shown);
                        editor_.feed(Key{Key::kill_to_end, {}}, shown);
                    }
                    out_ += shown;
                    write(typed);
                    flush();
                    line = typed;
                    return true;
                }
                wait_input(10);
                continue;
            }
            wait_input(-1);
            continue;
        }
        Key key;
        if (!next_key(key)) {
            editor_.leave(shown);
            out_ += shown;
            flush();
            return false;
        }
        LineEditor::Result result = editor_.feed(key, shown);
        typed_line_editing(!editor_.line().empty());
        switch (result) {
            case LineEditor::Result::editing: break;
            case LineEditor::Result::done:
                out_ += shown;
                flush();
                line = editor_.line();
                line.push_back('\n');
                return true;
            case LineEditor::Result::end_of_input:
                editor_.leave(shown);
                out_ += shown;
                flush();
                raw_.end_input();  // every later read ends too
                in_.clear();
                in_pos_ = 0;
                return false;
        }
    }
}

bool TerminalConsole::read_plain_line(std::string& line) { return raw_.read_line(*this, line); }

bool TerminalConsole::wait_for_input(int ms) {
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    int ready = poll(&pfd, 1, ms);
    return ready > 0 || (ready < 0 && errno != EINTR);
}

bool TerminalConsole::line_source_set() { return line_source() != nullptr; }

bool TerminalConsole::line_from_source(std::string& typed) {
    LineSource source = line_source();
    bool got = source && source(typed);
    flush();  // what the source drew meanwhile
    if (got) {
        if (out_tty) write(typed);  // the terminal shows it as if typed there
        flush();
    }
    return got;
}
