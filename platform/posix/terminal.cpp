#include "platform/terminal.h"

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
#include <cstring>
#include <ctime>

#include "platform/charset.h"

namespace {

// State the signal handler needs: plain values only, set before the handlers are installed.
bool in_tty = false;
bool out_tty = false;
bool have_saved_termios = false;
termios saved_termios;
volatile sig_atomic_t at_line_start = 1;
volatile sig_atomic_t colours_set = 0;
LineSource current_line_source = nullptr;

constexpr const char kPauseText[] = "请按任意键继续. . .";
constexpr const char kClear[] = "\x1b[H\x1b[2J\x1b[3J";
constexpr const char kColours[] = "\x1b[0;97;45m";
constexpr const char kReset[] = "\x1b[0m";

// The first write error (an errno value), or 0. A pipe whose reader has gone raises SIGPIPE
// first, which ends numkit.
volatile sig_atomic_t write_error = 0;

void write_all(const char* p, std::size_t n) {
    while (n > 0 && !write_error) {
        ssize_t w = ::write(STDOUT_FILENO, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            // A full disk or a closed output takes nothing more; numkit says so at its end.
            write_error = errno ? errno : EIO;
            return;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Only async-signal-safe calls: the signal handler uses this too.
void restore_terminal_raw() {
    if (have_saved_termios) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    if (out_tty) {
        if (colours_set) write_all(kReset, sizeof kReset - 1);
        if (!at_line_start) write_all("\n", 1);
        at_line_start = 1;
    }
}

void on_signal(int sig) {
    restore_terminal_raw();
    signal(sig, SIG_DFL);
    raise(sig);
}

void sleep_ms(int ms) {
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
    }
}

class TerminalConsole : public SystemConsole {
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
    int write_error() const override { return ::write_error; }

private:
    std::string out_;
    std::string in_;
    std::size_t in_pos_ = 0;
    bool in_eof_ = false;
    std::unique_ptr<CharsetConverter> charset_;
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

bool terminal_has_braille() {
    const char* cs = nl_langinfo(CODESET);
    return !(cs && (strncasecmp(cs, "GB", 2) == 0 || strcasecmp(cs, "EUC-CN") == 0));
}

TerminalConsole::TerminalConsole() {
    reserve_standard_streams();
    in_tty = isatty(STDIN_FILENO);
    out_tty = isatty(STDOUT_FILENO);
    if (in_tty && tcgetattr(STDIN_FILENO, &saved_termios) == 0) have_saved_termios = true;
    std::setlocale(LC_ALL, "");
    charset_ = std::make_unique<CharsetConverter>(nl_langinfo(CODESET));
    // Numbers are read and printed by numkit itself; keep the C library's own in "C".
    std::setlocale(LC_NUMERIC, "C");
}

TerminalConsole::~TerminalConsole() { restore(); }

void TerminalConsole::write(std::string_view text) {
    charset_->append(out_, text);
    if (out_.size() >= 1 << 16) flush();
}

void TerminalConsole::flush() {
    if (out_.empty()) return;
    at_line_start = out_.back() == '\n';
    write_all(out_.data(), out_.size());
    out_.clear();
}

void TerminalConsole::clear() {
    if (out_tty) write(kClear);
    flush();
}

void TerminalConsole::start_colours() {
    if (out_tty) {
        colours_set = 1;
        write(kColours);
        clear();
    }
}

void TerminalConsole::wait(int ms) {
    flush();
    if (out_tty && ms > 0) sleep_ms(ms);
}

void TerminalConsole::pause() {
    write(kPauseText);
    if (!in_tty || !have_saved_termios) {
        write("\n");
        flush();
        return;
    }
    flush();
    // One key, no echo, no Enter; Ctrl-C keeps its meaning.
    termios raw = saved_termios;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    unsigned char key[32];
    ssize_t n;
    do {
        n = ::read(STDIN_FILENO, key, 1);
    } while (n < 0 && errno == EINTR);
    if (n == 1 && (key[0] == 0x1b || key[0] >= 0xC0)) {
        // An escape sequence or a multi-byte character is one key: take the rest of it.
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        while (poll(&pfd, 1, 30) == 1 && ::read(STDIN_FILENO, key, sizeof key) > 0) {
        }
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
    write("\n");
    flush();
    if (n == 0) throw EndOfInput{};  // the terminal hung up
}

bool TerminalConsole::read_line(std::string& line) {
    flush();
    line.clear();
    for (;;) {
        if (in_pos_ < in_.size()) {
            const char* start = in_.data() + in_pos_;
            // A long line goes in pieces of at most kLinePiece bytes.
            std::size_t avail = std::min(in_.size() - in_pos_, kLinePiece - line.size());
            const void* nl = std::memchr(start, '\n', avail);
            if (nl) {
                std::size_t len = static_cast<const char*>(nl) - start + 1;
                line.append(start, len);
                in_pos_ += len;
                return true;
            }
            line.append(start, avail);
            in_pos_ += avail;
            if (line.size() >= kLinePiece) return true;
        }
        if (in_eof_) {
            if (line.empty()) return false;
            line.push_back('\n');  // a last line without Enter reads as if it had one
            return true;
        }
        // Wait for the terminal and the line source together, so neither blocks the other.
        while (LineSource source = current_line_source) {
            pollfd pfd{STDIN_FILENO, POLLIN, 0};
            int ready = poll(&pfd, 1, 10);
            if (ready > 0 || (ready < 0 && errno != EINTR)) break;
            std::string typed;
            bool got = source(typed);
            flush();  // what the source drew meanwhile
            if (got) {
                if (out_tty) write(typed);  // the terminal shows it as if typed there
                flush();
                line.append(typed);
                return true;
            }
        }
        in_.resize(1 << 16);
        in_pos_ = 0;
        ssize_t n;
        do {
            n = ::read(STDIN_FILENO, in_.data(), in_.size());
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            in_eof_ = true;
            n = 0;
        }
        in_.resize(static_cast<std::size_t>(n));
    }
}

void TerminalConsole::restore() {
    flush();
    restore_terminal_raw();
    colours_set = 0;
}

void install_terminal_signal_handlers() {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaction(sig, &sa, nullptr);
}
