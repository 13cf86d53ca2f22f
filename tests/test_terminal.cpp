// The real numkit binary under a pseudo-terminal (and, scripted, with its streams redirected):
// colours, the one-key pause, the waits, and the terminal left as it was found however the
// run ends.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kColours[] = "\x1b[0;97;45m";
constexpr char kReset[] = "\x1b[0m";
constexpr char kMenuPrompt[] = "选择相关功能：";
constexpr char kPauseText[] = "请按任意键继续. . .";
constexpr char kFirstIntroLine[] = "亲!欢迎使用本程序哦";
// A hang guard, far longer than any run here takes.
constexpr int kGuardSeconds = 60;

void child_environment() {
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TERM", "xterm", 1);
    // Plots never open a window here.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
}

bool same_mode(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] &&
           a.c_cc[VTIME] == b.c_cc[VTIME];
}

// numkit on the slave side of a pseudo-terminal. The test holds the slave open too, so its
// mode can still be read after numkit has gone.
class PtyRun {
public:
    explicit PtyRun(std::vector<std::string> args = {}) {
        winsize ws{};
        ws.ws_row = 40;
        ws.ws_col = 120;
        pid_ = forkpty(&master_, nullptr, nullptr, &ws);
        if (pid_ == 0) {
            child_environment();
            std::vector<char*> argv{const_cast<char*>(NUMKIT_BINARY)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(NUMKIT_BINARY, argv.data());
            _exit(127);
        }
        if (pid_ < 0) return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
        // numkit changes the mode only inside a pause, long after this.
        if (slave_ >= 0) tcgetattr(slave_, &before_);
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

    pid_t pid_ = -1;
    int master_ = -1;
    int slave_ = -1;
    termios before_{};
    bool reaped_ = false;
    int status_ = -1;
    std::string out_;
    std::size_t mark_ = 0;
};

// The colours are reset after the last time they were set, and nothing but line ends follows.
void expect_colours_reset(const std::string& out) {
    auto set = out.rfind(kColours);
    ASSERT_NE(set, std::string::npos) << out;
    auto reset = out.rfind(kReset);
    ASSERT_NE(reset, std::string::npos) << "colours never reset:\n" << out;
    EXPECT_GT(reset, set);
    EXPECT_EQ(out.find_first_not_of("\r\n", reset + std::strlen(kReset)), std::string::npos)
        << "output after the reset: " << out.substr(reset);
}

void expect_restored(PtyRun& run) {
    EXPECT_TRUE(same_mode(run.mode(), run.mode_before())) << "termios not restored";
    expect_colours_reset(run.output());
}

bool is_raw(const termios& t) { return !(t.c_lflag & ICANON) && !(t.c_lflag & ECHO); }

// What a plain run of the binary with stdin from a file and stdout to a file gives.
struct Scripted {
    int status = -1;
    std::string out;
    double seconds = 0;
};

Scripted run_scripted(const std::string& input, std::vector<std::string> args = {}) {
    Scripted r;
    char in_name[] = "/tmp/numkit-in-XXXXXX";
    char out_name[] = "/tmp/numkit-out-XXXXXX";
    int in_fd = mkstemp(in_name);
    int out_fd = mkstemp(out_name);
    if (in_fd < 0 || out_fd < 0) return r;
    if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return r;
    lseek(in_fd, 0, SEEK_SET);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        std::vector<char*> argv{const_cast<char*>(NUMKIT_BINARY)};
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(NUMKIT_BINARY, argv.data());
        _exit(127);
    }
    auto deadline = start + std::chrono::seconds(kGuardSeconds);
    while (waitpid(pid, &r.status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &r.status, 0);
            ADD_FAILURE() << "scripted numkit did not end";
            break;
        }
        usleep(5000);
    }
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    lseek(out_fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    while ((n = read(out_fd, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
    close(in_fd);
    close(out_fd);
    unlink(in_name);
    unlink(out_name);
    return r;
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

}  // namespace

TEST(Terminal, ColoursAtStartAndRestoredAfterTheFarewell) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.expect(kMenuPrompt)) << run.output();
    EXPECT_EQ(run.output().rfind(kColours, 0), 0u) << "output does not begin with the colours";
    run.type("0\n");
    ASSERT_TRUE(run.expect("亲!再见了"));
    EXPECT_TRUE(exited_with(run.finish(), 0));
    expect_restored(run);
}

TEST(Terminal, PauseTakesOneKeyWithoutEnter) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("9\n");
    ASSERT_TRUE(run.expect(kPauseText));
    ASSERT_TRUE(run.wait_for_mode(is_raw)) << "no raw mode during the pause";
    run.type("x");  // no Enter
    ASSERT_TRUE(run.expect(kMenuPrompt)) << "the pause did not return on one key";
    EXPECT_TRUE(same_mode(run.mode(), run.mode_before()));
    // An arrow key is one key too: nothing of its sequence reaches the menu.
    run.type("9\n");
    ASSERT_TRUE(run.expect(kPauseText));
    ASSERT_TRUE(run.wait_for_mode(is_raw));
    run.type("\x1b[A");
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("0\n");
    ASSERT_TRUE(run.expect("亲!再见了")) << run.output();
    EXPECT_TRUE(exited_with(run.finish(), 0));
    expect_restored(run);
}

TEST(Terminal, CtrlCAtThePromptRestoresTheTerminal) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("\x03");
    int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    expect_restored(run);
}

// Where numkit is when the signal comes.
enum class Moment { Prompt, Wait, Pause };

struct SignalCase {
    int sig;
    Moment moment;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << "signal " << c.sig; }

class TerminalSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignal, RestoresTheTerminalAndEndsByTheSignal) {
    const SignalCase c = GetParam();
    PtyRun run;
    ASSERT_TRUE(run.started());
    switch (c.moment) {
        case Moment::Wait:
            // The introduction waits 500 ms after its first line.
            ASSERT_TRUE(run.expect(kFirstIntroLine));
            break;
        case Moment::Prompt:
            ASSERT_TRUE(run.expect(kMenuPrompt));
            break;
        case Moment::Pause:
            ASSERT_TRUE(run.expect(kMenuPrompt));
            run.type("9\n");
            ASSERT_TRUE(run.expect(kPauseText));
            ASSERT_TRUE(run.wait_for_mode(is_raw));
            break;
    }
    kill(run.pid(), c.sig);
    int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << "status " << status;
    expect_restored(run);
    if (c.moment == Moment::Wait) {
        EXPECT_EQ(run.output().find(kMenuPrompt), std::string::npos) << "the wait went on";
    }
}

INSTANTIATE_TEST_SUITE_P(
    AllMoments, TerminalSignal,
    ::testing::Values(SignalCase{SIGINT, Moment::Prompt}, SignalCase{SIGINT, Moment::Wait},
                      SignalCase{SIGINT, Moment::Pause}, SignalCase{SIGTERM, Moment::Prompt},
                      SignalCase{SIGTERM, Moment::Wait}, SignalCase{SIGTERM, Moment::Pause},
                      SignalCase{SIGHUP, Moment::Prompt}, SignalCase{SIGHUP, Moment::Wait},
                      SignalCase{SIGHUP, Moment::Pause}),
    [](const auto& info) {
        const char* sig = info.param.sig == SIGINT    ? "Int"
                          : info.param.sig == SIGTERM ? "Term"
                                                      : "Hup";
        const char* at = info.param.moment == Moment::Prompt ? "AtPrompt"
                         : info.param.moment == Moment::Wait ? "InWait"
                                                             : "InPause";
        return std::string(sig) + at;
    });

// End of input (Ctrl-D at the start of a line) on the first prompt of each screen. (In the
// pause of item 9 Ctrl-D is just a key, as any key is there.)
struct EndCase {
    const char* name;
    const char* keys;  // from the main menu to the screen's first prompt
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalEndOfInput : public ::testing::TestWithParam<EndCase> {};

TEST_P(TerminalEndOfInput, EndsWithStatusZeroAndTheTerminalRestored) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.expect(kMenuPrompt));
    // The terminal hands numkit one line per read, so the Ctrl-D is met where the keys end.
    run.type(std::string(GetParam().keys) + "\x04");
    int status = run.finish();
    EXPECT_TRUE(exited_with(status, 0)) << "status " << status << "\n" << run.output();
    EXPECT_EQ(run.output().find("亲!再见了"), std::string::npos) << "no farewell at end of input";
    expect_restored(run);
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, TerminalEndOfInput,
    ::testing::Values(EndCase{"Menu", ""}, EndCase{"Determinant", "1\n"},
                      EndCase{"DeterminantEntries", "1\n2\n1 2\n"},
                      EndCase{"PolynomialRoots", "2\n"}, EndCase{"LinearSystem", "3\n"},
                      EndCase{"Hurwitz", "5\n"}, EndCase{"Statistics", "6\n"},
                      EndCase{"MatrixMenu", "7\n"}, EndCase{"Convolution", "8\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scripted, FinishesWithoutWaitingAndWithoutTerminalCodes) {
    // Item 9 pauses; 0 plays the farewell. Run on a terminal, the introduction, the menus and
    // the farewell wait about 9 s in all.
    Scripted r = run_scripted("4\n9\n0\n");
    EXPECT_TRUE(exited_with(r.status, 0));
    EXPECT_LT(r.seconds, 4.0) << "a scripted run waited";
    EXPECT_NE(r.out.find("亲!再见了"), std::string::npos);
    EXPECT_NE(r.out.find(std::string(kPauseText) + "\n"), std::string::npos);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "terminal codes in a transcript";
}

TEST(Scripted, EndOfInputEndsWithStatusZero) {
    Scripted r = run_scripted("1\n3\n1 2");
    EXPECT_TRUE(exited_with(r.status, 0));
    EXPECT_EQ(r.out.find("亲!再见了"), std::string::npos);
}

TEST(CommandLine, HelpAndVersionAnswerWithoutTheMenu) {
    Scripted help = run_scripted("", {"--help"});
    EXPECT_TRUE(exited_with(help.status, 0));
    EXPECT_NE(help.out.find("Usage: numkit"), std::string::npos) << help.out;
    EXPECT_EQ(help.out.find(kMenuPrompt), std::string::npos);

    Scripted version = run_scripted("", {"--version"});
    EXPECT_TRUE(exited_with(version.status, 0));
    EXPECT_EQ(version.out, std::string("numkit ") + NUMKIT_VERSION + "\n");
}
