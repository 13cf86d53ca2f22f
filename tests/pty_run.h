// The real numkit binary on the slave side of a pseudo-terminal, driven like a person at the
// keyboard: wait for a text, type, look at the terminal's mode.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <utmp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

inline constexpr char kMenuPrompt[] = "选择相关功能：";
inline constexpr char kPauseText[] = "请按任意键继续. . .";
// A hang guard, far longer than any run here takes.
inline constexpr int kGuardSeconds = 60;

// A UTF-8 terminal. Plots open a window only on the display given (":N"), if any; SDL picks
// its own video driver.
inline void child_environment(const std::string& display = "") {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    if (display.empty()) {
        unsetenv("DISPLAY");
        return;
    }
    setenv("DISPLAY", display.c_str(), 1);
    // What the window's libraries leak is theirs (the sanitizer build reports it at exit).
    std::string lsan = std::getenv("LSAN_OPTIONS") ? std::getenv("LSAN_OPTIONS") : "";
    if (!lsan.empty()) lsan += ":";
    lsan += "suppressions=" NUMKIT_SOURCE_DIR "/tests/lsan-suppressions.txt:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
}

inline bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// numkit on the slave side of a pseudo-terminal. The test holds the slave open too, so its
// mode can still be read after numkit has gone.
class PtyRun {
public:
    explicit PtyRun(std::vector<std::string> args = {}, const std::string& display = "") {
        winsize ws{};
        ws.ws_row = 40;
        ws.ws_col = 120;
        // The mode is read before numkit starts: it takes the terminal into its own at once.
        int slave = -1;
        if (openpty(&master_, &slave, nullptr, nullptr, &ws) < 0) return;
        tcgetattr(slave, &before_);
        pid_ = fork();
        if (pid_ == 0) {
            close(master_);
            if (login_tty(slave) < 0) _exit(127);
            child_environment(display);
            std::vector<char*> argv{const_cast<char*>(NUMKIT_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(NUMKIT_BINARY, argv.data());
            _exit(127);
        }
        if (pid_ < 0) {
            close(slave);
            return;
        }
        slave_ = slave;
    }

    ~PtyRun() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
        if (slave_ >= 0) close(slave_);
    }

    bool started() const { return pid_ > 0 && slave_ >= 0; }
    pid_t pid() const { return pid_; }

    // Reads output until `text` appears after what earlier expects consumed.
    bool expect(const std::string& text) {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        for (;;) {
            auto at = out_.find(text, mark_);
            if (at != std::string::npos) {
                mark_ = at + text.size();
                return true;
            }
            if (Clock::now() > deadline || ended()) return false;
            read_some(100);
        }
    }

    void type(const std::string& keys) {
        ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

    termios mode() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t;
    }
    const termios& mode_before() const { return before_; }

    // Waits until the slave's mode satisfies pred (numkit switches it after printing).
    template <class Pred>
    bool wait_for_mode(Pred pred) {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        while (Clock::now() < deadline) {
            if (pred(mode())) return true;
            read_some(10);
        }
        return false;
    }

    // Waits for numkit to end, reading its output to the last byte; the wait status.
    int finish() {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        while (!ended()) {
            if (Clock::now() > deadline) {
                ADD_FAILURE() << "numkit did not end; output so far:\n" << out_;
                kill(pid_, SIGKILL);
                waitpid(pid_, &status_, 0);
                reaped_ = true;
                return -1;
            }
            read_some(20);
        }
        return status_;
    }

    const std::string& output() const { return out_; }

    // The terminal's new size; the kernel tells numkit with SIGWINCH.
    void resize(int cols, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(cols);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master_, TIOCSWINSZ, &ws);
    }

    // Whatever output arrives within ms; false if none did.
    bool read_some(int ms) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) != 1 || !(p.revents & POLLIN)) return false;
        char buf[4096];
        ssize_t n = read(master_, buf, sizeof buf);
        if (n <= 0) return false;
        out_.append(buf, static_cast<std::size_t>(n));
        return true;
    }

private:
    // Whether numkit has ended; once it has, all its output has been read.
    bool ended() {
        if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) {
            reaped_ = true;
            while (read_some(50)) {
            }
        }
        return reaped_;
    }


    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    termios before_{};
    bool reaped_ = false;
    int status_ = -1;
    std::string out_;
    std::size_t mark_ = 0;
};

inline bool is_raw(const termios& t) { return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO); }
