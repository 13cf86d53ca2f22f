// The POSIX terminal behind SystemConsole.
//
// Interactive (standard input and output both terminals): the terminal is in a raw mode for
// the whole session, so keys typed ahead are neither echoed nor lost and the line editor
// (line_editor.h) shows them after the prompt they answer; a pause takes its key from them.
// The signals and the raw mode, and the state they share with this console, are
// terminal_signals.cpp's.
//
// Scripted (either stream redirected): lines are read as they come; waits and clears happen
// only when both streams are terminals, the colours whenever the output is one.
//
// Output to a terminal is delivered text by text, as it is printed, so whatever a screen has
// printed is on the screen while it computes (screens print in large pieces: a whole matrix
// is one text). To a file or pipe it goes in large blocks, and before every wait, pause, clear
// and read.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <ctime>
#include <exception>
#include <mutex>
#include <string_view>

#include "console/progress.h"
#include "console/raw_lines.h"
#include "console/text_width.h"
#include "platform/charset.h"
#include "platform/posix/line_editor.h"
#include "platform/posix/terminal_signals.h"

namespace {

using namespace posix_terminal;

constexpr const char kPauseText[] = "请按任意键继续. . .";
// The screen only: the scrollback (the user's shell output included) stays.
constexpr const char kClear[] = "\x1b[H\x1b[2J";
// How long the rest of a key (an escape sequence, a character's bytes) may take to arrive.
constexpr int kRestOfKeyMs = 30;

TextCoding terminal_coding() {
    return is_gb_charset(nl_langinfo(CODESET)) ? TextCoding::gb : TextCoding::utf8;
}

class TerminalConsole : public SystemConsole, private RawLines::Reads {
public:
    TerminalConsole();
    ~TerminalConsole() override;

    void write(std::string_view text) override;
    void clear() override;
    void pause() override;
    void wait(int ms) override;
    void start_colours() override;
    bool read_line(std::string& line) override;
    void flush() override;
    void restore() override;
    int write_error() const override { return posix_terminal::write_error; }
    void status(std::string_view text) override;
    bool shows_status() const override { return !dumb && (out_tty || isatty(STDERR_FILENO)); }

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
    void track_columns(const char* p, std::size_t n);
    void draw_status();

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
    // Where the cursor stands on its line, in cells from the line's start (a row the terminal
    // filled counts whole, a wide character it moved to the next row leaves its cell), and
    // that line's text, while it is plain text of a modest length.
    int line_columns_ = 0;
    bool line_full_ = false;  // the last row filled to its last cell, not yet wrapped
    std::string line_text_;
    bool line_text_known_ = true;
    sig_atomic_t continued_seen_ = 0;
    std::size_t written_ = 0;  // bytes delivered so far
};

}  // namespace

void reserve_standard_streams();  // standard_streams.cpp

bool stream_is_terminal(int fd) { return fd == STDIN_FILENO ? in_tty : out_tty; }

void set_line_source(LineSource source) { current_line_source = source; }
LineSource line_source() { return current_line_source; }

std::unique_ptr<SystemConsole> open_system_console() { return std::make_unique<TerminalConsole>(); }

void terminal_size(int& cols, int& rows) {
    cols = 80;
    rows = 24;
    winsize ws{};
    if (out_tty && ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 1) {
        cols = ws.ws_col;
        rows = ws.ws_row;
    }
}

bool terminal_has_braille() { return !is_gb_charset(nl_langinfo(CODESET)); }

TerminalConsole::TerminalConsole() {
    reserve_standard_streams();
    in_tty = isatty(STDIN_FILENO);
    out_tty = isatty(STDOUT_FILENO);
    if (in_tty && tcgetattr(STDIN_FILENO, &saved_termios) == 0) have_saved_termios = true;
    std::setlocale(LC_ALL, "");
    charset_ = std::make_unique<CharsetConverter>(nl_langinfo(CODESET));
    coding_ = terminal_coding();
    editor_ = LineEditor(coding_);
    // Numbers are read and printed by numkit itself; keep the C library's own in "C".
    std::setlocale(LC_NUMERIC, "C");
    if (out_tty) {
        // A description of its own, so making it non-blocking leaves the shell's alone.
        signal_out = ::open("/proc/self/fd/1", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (signal_out < 0 && ttyname(STDOUT_FILENO))
            signal_out = ::open(ttyname(STDOUT_FILENO), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    }
    interactive = in_tty && out_tty && have_saved_termios;
    const char* term = std::getenv("TERM");
    dumb = term && std::string_view(term) == "dumb";
    editing = interactive && !dumb;
    if (editing) {
        want_raw = 1;
        set_raw();
    }
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::write(std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    charset_->append(out_, text);
    if (out_tty || out_.size() >= 1 << 16) flush();
}

// Keeps count of the cells on the cursor's line, as the terminal lays them out at its width,
// for the line editor to start after them.
void TerminalConsole::track_columns(const char* p, std::size_t n) {
    constexpr std::size_t kLongestLineText = 4096;
    auto new_line = [this] {
        line_columns_ = 0;
        line_full_ = false;
        line_text_.clear();
        line_text_known_ = true;
    };
    if (continued != continued_seen_) {
        continued_seen_ = continued;
        new_line();  // a return from a stop starts on a fresh line
    }
    const void* last_nl = memrchr(p, '\n', n);
    std::size_t i = 0;
    if (last_nl) {
        i = static_cast<const char*>(last_nl) - p + 1;
        new_line();
    }
    const int cols = columns_of(STDOUT_FILENO);
    std::size_t text_from = i;  // where this piece's part of the line's text starts
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        if (b == 0x1b && i + 1 < n && p[i + 1] == '[') {
            std::size_t k = i + 2;
            while (k < n && static_cast<unsigned char>(p[k]) < 0x40) ++k;
            const char final = k < n ? p[k] : 0;
            if (final == 'H') {
                new_line();
                text_from = k + 1;
            } else if ((final == 'J' || final == 'K') && i == text_from) {
                text_from = k + 1;  // an erase after the text (the clear after a home): none of it
            } else if (final != 'm') {  // colours drawn again with the text do no harm
                line_text_known_ = false;
            }
            i = k + 1;
            continue;
        }
        const int col = line_columns_ % cols;
        if (b == '\r') {
            new_line();
            text_from = i + 1;
        } else if (b == '\t') {
            // To the next stop, never past the last column; a full row's cursor stays put.
            if (!line_full_) line_columns_ += std::min((col / 8 + 1) * 8, cols - 1) - col;
        } else if (b == '\b') {
            line_text_known_ = false;
            if (line_full_) {
                line_full_ = false;
                line_columns_ -= 2;
            } else if (col > 0) {
                --line_columns_;
            }
        } else if (b >= 0x20) {
            std::size_t len = char_length(coding_, p + i, n - i);
            if (len == 0) len = 1;
            int w = char_columns(coding_, p + i, len);
            // A wide character that does not fit at the row's end goes to the next row whole.
            if (w > 0 && !line_full_ && col + w > cols && col > 0) line_columns_ += cols - col;
            if (w > 0) {
                line_columns_ += w;
                line_full_ = line_columns_ % cols == 0;
            }
            i += len;
            continue;
        }
        ++i;
    }
    if (line_text_known_ && text_from < n) line_text_.append(p + text_from, std::min(n - text_from, kLongestLineText + 1));
    if (line_text_.size() > kLongestLineText) line_text_known_ = false;
    if (!line_text_known_) line_text_.clear();
}

void TerminalConsole::flush() {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    if (out_.empty()) return;
    // A status line on the terminal goes before the output and comes back under it.
    const bool status_shown = status_fd == STDOUT_FILENO;
    if (status_shown) erase_status_line(false);
    at_line_start = out_.back() == '\n';
    if (out_tty) track_columns(out_.data(), out_.size());
    written_ += out_.size();
    write_all(out_.data(), out_.size());
    out_.clear();
    if (status_shown) draw_status();
}

void TerminalConsole::clear() {
    if (interactive && !dumb) write(kClear);
    flush();
}

void TerminalConsole::start_colours() {
    if (!out_tty) return;
    // NO_COLOR (set and not empty) asks for no colours; a dumb terminal has none.
    const char* no_colour = std::getenv("NO_COLOR");
    if (!dumb && !(no_colour && *no_colour)) {
        colours_set = 1;
        write(kColours);
    }
    clear();
}

void TerminalConsole::wait(int ms) {
    flush();
    if (interactive && ms > 0) sleep_ms(ms);
}

void TerminalConsole::read_input() { raw_.read_more(*this); }

bool TerminalConsole::read_more(std::string& bytes) {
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
    bool got = read_edited_line(line);
    rows_below = 0;  // the cursor is past the line now
    return got;
}

bool TerminalConsole::read_edited_line(std::string& line) {
    std::string shown;
    int cols, rows;
    terminal_size(cols, rows);
    resized = 0;
    if (continued != continued_seen_) {
        continued_seen_ = continued;
        line_columns_ = 0;  // back from a stop with nothing written since
        line_full_ = false;
        line_text_.clear();
    }
    editor_.begin(line_columns_, cols, shown, rows, line_text_);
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
            if (LineSource source = current_line_source) {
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
        switch (editor_.feed(key, shown)) {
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

bool TerminalConsole::line_source_set() { return current_line_source != nullptr; }

bool TerminalConsole::line_from_source(std::string& typed) {
    LineSource source = current_line_source;
    bool got = source && source(typed);
    flush();  // what the source drew meanwhile
    if (got) {
        if (out_tty) write(typed);  // the terminal shows it as if typed there
        flush();
    }
    return got;
}

void TerminalConsole::status(std::string_view text) {
    // A line is not worth waiting for while the screen's own output is being written (a slow
    // terminal holds that up); taking it away is.
    std::unique_lock<std::recursive_mutex> lock(out_mutex_, std::defer_lock);
    if (text.empty())
        lock.lock();
    else if (!lock.try_lock())
        return;
    status_text_.assign(text);
    flush();
    erase_status_line(false);
    if (shows_status()) draw_status();
}

// The status line where the cursor is, or on the line below when something stands there. The
// cursor waits at its start: a terminal made narrower may wrap the line onto more rows (most
// rewrap what they show), and its first cell is where they keep the cursor, so erasing from
// there to the screen's end takes all of it away.
void TerminalConsole::draw_status() {
    if (status_text_.empty()) return;
    const int fd = out_tty ? STDOUT_FILENO : STDERR_FILENO;
    std::string line;
    int erase = std::snprintf(status_erase, sizeof status_erase, "\r\x1b[J");
    if (fd == STDOUT_FILENO && !at_line_start && line_columns_ > 0) {
        const int column = line_columns_ % columns_of(fd);
        // A full line leaves the cursor where the terminal likes: no place to go back to.
        if (column == 0) return;
        line.push_back('\n');
        erase = std::snprintf(status_erase, sizeof status_erase, "\r\x1b[J\x1b[A\x1b[%dG",
                              column + 1);
    }
    status_erase_length = erase;
    line += "\r";
    charset_->append(line, fit_columns(status_text_, columns_of(fd)));
    line += "\x1b[K\r";
    status_drawing = 1;
    if (!status_ending) {
        status_fd = fd;
        write_fd(fd, line.data(), line.size());
    }
    status_drawing = 0;
}

void TerminalConsole::restore() {
    flush();
    want_raw = 0;
    restore_terminal(false);
    colours_set = 0;
}
