// The real numkit binary under a pseudo-terminal (and, scripted, with its streams redirected):
// colours, the one-key pause, the waits, and the terminal left as it was found however the
// run ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "tests/pty_run.h"

namespace {

constexpr char kColours[] = "\x1b[0;97;45m";
constexpr char kReset[] = "\x1b[0m";
constexpr char kFirstIntroLine[] = "亲!欢迎使用本程序哦";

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

// What a plain run of the binary with stdin from a file and stdout to a file gives.
struct Scripted {
    int status = -1;
    std::string out;
    std::string err;
    double seconds = 0;
};

// locale, when given, stands in LC_ALL.
Scripted run_scripted(const std::string& input, std::vector<std::string> args = {},
                      const char* locale = nullptr) {
    Scripted r;
    char in_name[] = "/tmp/numkit-in-XXXXXX";
    char out_name[] = "/tmp/numkit-out-XXXXXX";
    char err_name[] = "/tmp/numkit-err-XXXXXX";
    int in_fd = mkstemp(in_name);
    int out_fd = mkstemp(out_name);
    int err_fd = mkstemp(err_name);
    if (in_fd < 0 || out_fd < 0 || err_fd < 0) return r;
    if (write(in_fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) return r;
    lseek(in_fd, 0, SEEK_SET);
    auto start = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        if (locale) setenv("LC_ALL", locale, 1);
        dup2(in_fd, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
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
    lseek(err_fd, 0, SEEK_SET);
    while ((n = read(err_fd, buf, sizeof buf)) > 0) r.err.append(buf, static_cast<std::size_t>(n));
    close(in_fd);
    close(out_fd);
    close(err_fd);
    unlink(in_name);
    unlink(out_name);
    unlink(err_name);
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

// A key pressed during the introduction hurries it and is taken: it never reaches the menu as
// an invalid key. Enter, or a letter without Enter.
TEST(Terminal, TheKeyThatHurriesTheIntroductionIsTaken) {
    for (const char* key : {"\r", "x"}) {
        PtyRun run;
        ASSERT_TRUE(run.started());
        ASSERT_TRUE(run.expect("亲!欢迎使用本程序哦"));
        run.type(key);
        ASSERT_TRUE(run.expect(kMenuPrompt)) << run.output();
        run.type("0\n");
        ASSERT_TRUE(run.expect("亲!再见了"));
        EXPECT_TRUE(exited_with(run.finish(), 0));
        EXPECT_EQ(run.output().find("您的输入无效"), std::string::npos) << run.output();
        // The four lines of 500 ms each were not all waited for.
        EXPECT_NE(run.output().find("GO\tGO"), std::string::npos);
    }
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

// Help and version on standard output with status 0, whichever spelling; anything else is
// named on one line of standard error, with status 2 and no menu.
TEST(CommandLine, HelpVersionAndUnknownArguments) {
    for (const char* help : {"-h", "--help"}) {
        Scripted r = run_scripted("", {help});
        EXPECT_TRUE(exited_with(r.status, 0)) << help;
        EXPECT_EQ(r.out.rfind("numkit - ", 0), 0u) << help << ": " << r.out;
        for (const char* part : {"Usage: numkit", "numkit < answers.txt", "--version", "  8  "})
            EXPECT_NE(r.out.find(part), std::string::npos) << help << " lacks " << part;
        EXPECT_EQ(r.out.find(kMenuPrompt), std::string::npos);
        EXPECT_EQ(r.err, "");
    }
    // In Chinese where the locale is Chinese (the first of LC_ALL, LC_MESSAGES, LANG set).
    for (const char* locale : {"zh_CN.UTF-8", "zh_TW", "zh"}) {
        Scripted r = run_scripted("", {"--help"}, locale);
        EXPECT_TRUE(exited_with(r.status, 0)) << locale;
        EXPECT_EQ(r.out.rfind("numkit - 控制台里的数值计算工具箱", 0), 0u) << locale << ": " << r.out;
        for (const char* part : {"用法：numkit", "numkit < answers.txt", "--version", "  8  "})
            EXPECT_NE(r.out.find(part), std::string::npos) << locale << " lacks " << part;
    }
    for (const char* locale : {"en_US.UTF-8", "C", "de_DE.UTF-8"}) {
        Scripted r = run_scripted("", {"--help"}, locale);
        EXPECT_EQ(r.out.rfind("numkit - a console toolbox", 0), 0u) << locale << ": " << r.out;
    }
    for (const char* version : {"-V", "--version"}) {
        Scripted r = run_scripted("", {version});
        EXPECT_TRUE(exited_with(r.status, 0)) << version;
        EXPECT_EQ(r.out, std::string("numkit ") + NUMKIT_VERSION + "\n") << version;
        EXPECT_EQ(r.err, "");
    }
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"--frobnicate"}, {"-v"}, {"answers.txt"}, {"--help", "-x"}}) {
        Scripted r = run_scripted("0\n", args);
        const std::string& bad = args.back();
        EXPECT_TRUE(exited_with(r.status, 2)) << bad << ": status " << r.status;
        EXPECT_EQ(r.out, "") << bad << ": the menu ran";
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find("'" + bad + "'"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    }
}
