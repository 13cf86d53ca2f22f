// The POSIX terminal's signals and raw mode: Ctrl-C, Ctrl-\\, hang-up and SIGTERM restore the
// terminal and end numkit as the signal would; Ctrl-Z restores it before stopping and `fg`
// takes it back; a crash, an abort or an exception nothing caught restores it too. Handlers
// touch only plain flags, write through a non-blocking descriptor (output stopped with Ctrl-S
// cannot hold them) and set the mode with TCSANOW (TCSADRAIN would wait for that output).
#include "platform/posix/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>

#include "console/progress.h"

namespace posix_terminal {


// State the signal handlers need: plain values, set before the handlers can run.
bool in_tty = false;
bool out_tty = false;
bool interactive = false;  // both streams terminals: waits, pauses, clears
bool editing = false;      // and one that can move its cursor: the line editor and the raw mode
// TERM=dumb (an editor's shell buffer): plain text only, no escape sequence of any kind.
bool dumb = false;
bool have_saved_termios = false;
termios saved_termios;
std::atomic<int> raw_on{0};    // the terminal is in numkit's mode, not the user's
std::atomic<int> want_raw{0};  // numkit's mode is wanted (the session, or a pause)
std::atomic<int> at_line_start{1};
std::atomic<int> rows_below{0};  // of the line being typed, under the cursor's row
std::atomic<int> colours_set{0};
std::atomic<int> resized{0};
std::atomic<int> continued{0};  // counts each return from a stop
int signal_out = -1;                  // the terminal again, non-blocking, for the handlers
int wake_pipe[2] = {-1, -1};          // wakes the line editor on resize and continue

// The first write error (an errno value), or 0. A pipe whose reader has gone raises SIGPIPE
// first, which ends numkit.
std::atomic<int> write_error{0};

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

// A handler's write: what the terminal cannot take at once is dropped, never waited for.
void signal_write(const char* p, std::size_t n) {
    if (signal_out >= 0) {
        while (n > 0) {
            ssize_t w = ::write(signal_out, p, n);
            if (w <= 0) return;
            p += w;
            n -= static_cast<std::size_t>(w);
        }
        return;
    }
    pollfd pfd{STDOUT_FILENO, POLLOUT, 0};
    if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT)) (void)::write(STDOUT_FILENO, p, n);
}

// The status line of a long computation: on standard output when it is a terminal, else on
// standard error when that is one, never in redirected output. It takes the cursor's line
// when nothing stands there, else the line below (the cursor goes back after its erasing),
// and goes before anything else is written. Not on a dumb terminal, which cannot erase it.
std::atomic<int> status_fd{-1};  // where a status line is shown; -1: nowhere
char status_erase[24];                 // what takes it away and puts the cursor back
std::atomic<int> status_erase_length{0};
// The ticker's thread draws the line while a handler may be taking it away on another: the
// drawing says when it is under way, the handler that it is ending numkit, and of the two
// (sequentially consistent) at least one sees the other, so no line is left behind.
std::atomic<int> status_drawing{0};
std::atomic<int> status_ending{0};

void write_fd(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Async-signal-safe; from a handler it never waits for the terminal.
void erase_status_line(bool from_handler) {
    if (from_handler) {
        status_ending = 1;
        // A line being drawn is let finish first, a moment at most (the handler may also run
        // on the drawing thread itself).
        for (int i = 0; i < 100 && status_drawing; ++i) {
            timespec ms{0, 1000000L};
            nanosleep(&ms, nullptr);
        }
    }
    const int fd = status_fd;
    if (fd < 0) return;
    status_fd = -1;
    const std::size_t n = static_cast<std::size_t>(status_erase_length);
    if (!from_handler) {
        write_fd(fd, status_erase, n);
    } else if (fd == STDOUT_FILENO) {
        signal_write(status_erase, n);
    } else {
        pollfd pfd{fd, POLLOUT, 0};
        if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLOUT)) (void)::write(fd, status_erase, n);
    }
}

int columns_of(int fd) {
    winsize ws{};
    return ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 ? ws.ws_col : 80;
}

termios raw_mode(const termios& t) {
    termios raw = t;
    // Keys as they come, unechoed; Ctrl-C, Ctrl-\ and Ctrl-Z still signal, Ctrl-S/Ctrl-Q still
    // stop and start the output, and "\n" still goes out as "\r\n". Enter arrives as "\r", so a
    // pasted "\r\n" is one line end.
    raw.c_iflag &= ~(ICRNL | INLCR | IGNCR | ISTRIP);
    raw.c_lflag &= ~(ICANON | ECHO | IEXTEN);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void set_raw() {
    termios raw = raw_mode(saved_termios);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    raw_on = 1;
}

// Only async-signal-safe calls: the handlers use this too.
void restore_terminal(bool from_handler) {
    erase_status_line(from_handler);
    if (raw_on) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
        raw_on = 0;
    }
    if (!out_tty) return;
    auto put = from_handler ? signal_write : write_all;
    if (colours_set) put(kReset, sizeof kReset - 1);
    if (!at_line_start) {
        for (int i = 0; i < rows_below; ++i) put("\n", 1);
        put("\n", 1);
    }
    rows_below = 0;
    at_line_start = 1;
}

void wake_editor() {
    if (wake_pipe[1] >= 0) (void)::write(wake_pipe[1], "!", 1);
}

}  // namespace posix_terminal

using namespace posix_terminal;

namespace {

std::atomic<int> given_back{0};  // stopped with the terminal restored
// A handler runs on whichever thread the signal finds: a SIGCONT taken by another thread can
// run beside the stop handler's own taking back of the terminal. One at a time; the other is
// the same continue and leaves it be.
std::atomic<int> continuing{0};

void on_end_signal(int sig) {
    // Ctrl-C while a computation runs cancels the computation only.
    int saved_errno = errno;
    if (sig == SIGINT && progress_take_interrupt()) {
        // The line editor, when it waits for a key, sees to what is typed (on whichever
        // thread the signal came).
        wake_editor();
        errno = saved_errno;
        return;
    }
    restore_terminal(true);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns: numkit ends as the signal would
    errno = saved_errno;
}

struct sigaction stop_action;
void on_continue(int);

void on_stop(int) {
    int saved_errno = errno;
    restore_terminal(true);
    given_back = 1;
    signal(SIGTSTP, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    progress_clock_stopped();
    raise(SIGTSTP);  // stops here until SIGCONT
    status_ending = 0;  // numkit goes on: the ticker may show its line again
    sigaction(SIGTSTP, &stop_action, nullptr);
    // Where no shell could resume numkit (its process group orphaned: started as the
    // terminal's own program) the system drops the stop, and no SIGCONT follows: numkit takes
    // its terminal back at once.
    sigset_t pending;
    if (sigpending(&pending) == 0 && !sigismember(&pending, SIGCONT)) on_continue(SIGCONT);
    errno = saved_errno;
}

void on_continue(int) {
    if (continuing.exchange(1)) return;
    int saved_errno = errno;
    progress_clock_resumed();
    // Only in the foreground: in the background the terminal is not numkit's to change.
    int tty = in_tty ? STDIN_FILENO : STDOUT_FILENO;
    if ((in_tty || out_tty) && tcgetpgrp(tty) == getpgrp()) {
        if (given_back.exchange(0)) {
            // Back from Ctrl-Z: the shell has written since, and the user may have changed
            // the mode, which is then the one to leave at the end.
            if (have_saved_termios) tcgetattr(STDIN_FILENO, &saved_termios);
            at_line_start = 1;
            continued = continued + 1;
            if (out_tty && colours_set) signal_write(kColours, sizeof kColours - 1);
            if (want_raw) set_raw();
            wake_editor();
        } else if (want_raw) {
            set_raw();  // after a plain SIGSTOP the shell may have reset the mode
        }
    }
    errno = saved_errno;
    continuing = 0;
}

// A crash or an abort: the terminal as it was found, then the end the signal itself gives.
void on_fatal_signal(int sig) {
    restore_terminal(true);
    signal(sig, SIG_DFL);
    raise(sig);  // delivered as the handler returns (a fault that recurs meets SIG_DFL too)
}

std::terminate_handler previous_terminate = nullptr;

// An exception nothing caught: the terminal first, then the runtime's own message and abort.
void on_terminate() {
    restore_terminal(true);
    if (previous_terminate) previous_terminate();
    std::abort();
}

void on_resize(int) {
    int saved_errno = errno;
    resized = 1;
    wake_editor();
    errno = saved_errno;
}

}  // namespace

namespace posix_terminal {

void sleep_ms(int ms) {
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) < 0 && errno == EINTR) {
    }
}

}  // namespace posix_terminal

void install_terminal_signal_handlers() {
    if (wake_pipe[0] < 0 && pipe2(wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
        wake_pipe[0] = wake_pipe[1] = -1;
    }
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sigemptyset(&sa.sa_mask);
    // One handler at a time; SIGTTOU blocked so a handler may set the mode from the background.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP, SIGCONT, SIGWINCH, SIGTTOU})
        sigaddset(&sa.sa_mask, sig);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGTSTP}) {
        // A signal the parent ignored (nohup, a background job) stays ignored.
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        sa.sa_handler = sig == SIGTSTP ? on_stop : on_end_signal;
        // numkit goes on after a stop: what it was waiting in goes on too.
        sa.sa_flags = sig == SIGTSTP ? SA_RESTART : 0;
        if (sig == SIGTSTP) stop_action = sa;
        sigaction(sig, &sa, nullptr);
    }
    sa.sa_flags = SA_RESTART;
    sa.sa_handler = on_continue;
    sigaction(SIGCONT, &sa, nullptr);
    sa.sa_handler = on_resize;
    sigaction(SIGWINCH, &sa, nullptr);
    // A crash, an abort or an exception nothing caught leaves the terminal as it was found too.
    sa.sa_flags = 0;
    sa.sa_handler = on_fatal_signal;
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL}) sigaction(sig, &sa, nullptr);
    if (!previous_terminate) previous_terminate = std::set_terminate(on_terminate);
}
