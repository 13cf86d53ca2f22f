// The POSIX terminal behind SystemConsole.
//
// Interactive (standard input and output both terminals): the terminal is in a raw mode for
// the whole session, so keys typed ahead are neither echoed nor lost and the line editor
// (line_editor.h) shows them after the prompt they answer; a pause takes its key from them.
// The signals and the raw mode, and the state they share with this console, are
// terminal_signals.cpp's; the keys and lines read, terminal_input.cpp's.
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
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "platform/charset.h"
#include "platform/posix/status_line.h"
#include "platform/posix/terminal_console.h"
#include "platform/posix/terminal_signals.h"

using namespace posix_terminal;

namespace {

// The screen only: the scrollback (the user's shell output included) stays.
constexpr const char kClear[] = "\x1b[H\x1b[2J";

TextCoding terminal_coding() {
    return is_gb_charset(nl_langinfo(CODESET)) ? TextCoding::gb : TextCoding::utf8;
}

}  // namespace

void reserve_standard_streams();  // standard_streams.cpp

bool stream_is_terminal(int fd) { return fd == STDIN_FILENO ? in_tty : out_tty; }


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

bool TerminalConsole::shows_status() const { return !dumb && (out_tty || isatty(STDERR_FILENO)); }

void TerminalConsole::write(std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    charset_->append(out_, text);
    if (out_tty || out_.size() >= 1 << 16) flush();
}

void TerminalConsole::flush() {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    if (out_.empty()) return;
    // A status line on the terminal goes before the output and comes back under it.
    const bool status_shown = status_fd == STDOUT_FILENO;
    if (status_shown) erase_status_line(false);
    at_line_start = out_.back() == '\n';
    if (out_tty) {
        if (continued != continued_seen_) {
            continued_seen_ = continued;
            cursor_line_.new_line();  // a return from a stop starts on a fresh line
        }
        cursor_line_.follow(coding_, columns_of(STDOUT_FILENO), out_.data(), out_.size());
    }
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

namespace {

// What a person presses to hurry the introduction (Enter, a space, a letter, Escape, an
// arrow), which the menu would refuse anyway: no digit, and no line end but one at its end.
// Anything else is typed ahead (a pasted session) and stays for the prompts.
bool key_to_take(std::string_view typed) {
    for (std::size_t i = 0; i < typed.size(); ++i) {
        char c = typed[i];
        if (c >= '0' && c <= '9') return false;
        if ((c == '\r' || c == '\n') && i + 1 < typed.size() &&
            !(c == '\r' && typed[i + 1] == '\n' && i + 2 == typed.size()))
            return false;
    }
    return true;
}

}  // namespace

bool TerminalConsole::wait_unless_key(int ms) {
    flush();
    if (!interactive || ms <= 0 || raw_.at_end()) {
        wait(ms);
        return false;
    }
    pollfd pfd{STDIN_FILENO, POLLIN, 0};
    // A signal's interruption (a resize) ends the wait a little early: no harm.
    if (poll(&pfd, 1, ms) <= 0) return false;
    const std::size_t from = in_.size();
    read_input();  // the key, or the line typed (a terminal without numkit's own mode)
    if (key_to_take(std::string_view(in_).substr(from))) in_.resize(from);
    return true;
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

void TerminalConsole::restore() {
    flush();
    want_raw = 0;
    restore_terminal(false);
    colours_set = 0;
}
