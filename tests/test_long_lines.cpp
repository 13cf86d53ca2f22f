// Lines of any length, in bounded memory, and answer files written on Windows ("\r\n").
//
// A console hands a long line over in pieces; whatever the pieces, and with "\r\n" for "\n",
// every session must read exactly as with whole lines. The sessions are the fuzz corpus, which
// visits every screen with good and bad input of every kind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/memory_console.h"
#include "signal/stem_plot.h"
#include "tests/pty_run.h"

namespace {

std::vector<std::string> corpus() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(NUMKIT_SOURCE_DIR "/fuzz/corpus"))
        files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<std::string> inputs;
    for (const auto& f : files) {
        std::ifstream in(f, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        inputs.push_back(s.str());
    }
    return inputs;
}

// A whole session at the fuzzer's memory budget; the transcript up to where it ends, or up to
// a bound on its output (a huge exponent shows products for a long time).
std::string session_in_pieces(const std::string& input, std::size_t piece) {
    MemoryConsole mc(input);
    mc.piece = piece;
    mc.max_output = std::size_t{1} << 21;
    Console* before = current_console();
    set_console(&mc);
    set_memory_budget(8 << 10);
    try {
        main_menu_session();
    } catch (const EndOfInput&) {
    } catch (const ConsoleLimitReached&) {
    }
    set_memory_budget(-1);
    set_console(before);
    return mc.output();
}

// Every "\n" not already after a '\r' as "\r\n".
std::string with_crlf(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) out.push_back('\r');
        out.push_back(s[i]);
    }
    return out;
}

}  // namespace

TEST(LongLines, EverySessionReadsTheSameInPiecesOfAnySizeAndWithCrlf) {
    std::vector<std::string> inputs = corpus();
    ASSERT_GT(inputs.size(), 100u);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        std::string whole = session_in_pieces(input, kLinePiece);
        for (std::size_t piece : {1, 7}) {
            ASSERT_EQ(session_in_pieces(input, piece), whole)
                << "corpus input " << i << " in pieces of " << piece;
        }
        ASSERT_EQ(session_in_pieces(with_crlf(input), kLinePiece), whole)
            << "corpus input " << i << " with CRLF";
        ASSERT_EQ(session_in_pieces(with_crlf(input), 2), whole)
            << "corpus input " << i << " with CRLF in pieces of 2";
    }
}

TEST(LongLines, CrlfAfterAPlotKeepsTheAnswersInStep) {
    // The plot's keys: "a" redraws, "0" closes; the '\r' of each line is no key of its own.
    int passes = 0;
    set_plot_watcher([](const double*, int) {});
    std::string out = run_with_input("a\r\n0\r\nY\r\n", [&] {
        double v[2] = {1, 2};
        show_stem_plot(v, 2);
        passes = read_key();
    });
    set_plot_watcher(nullptr);
    EXPECT_EQ(passes, 'Y');
}

TEST(LongLines, ANumberLongerThanAPieceIsReadWhole) {
    // 200000 digits: "%d" is out of range, "%lf" is the number itself; what follows the
    // number on its line stays pending.
    std::string digits(200000, '7');
    int n = 0;
    std::string out = run_with_input(digits + " 5\n6\n", [&] { n = read_int(); });
    EXPECT_EQ(out, kOutOfRange);
    EXPECT_EQ(n, 6);
    std::string small = "0." + std::string(150000, '0') + "25e150002 3\n";
    std::vector<double> v;
    run_with_input(small, [&] {
        v.push_back(read_double());
        v.push_back(read_double());
    });
    EXPECT_EQ(v, (std::vector<double>{25, 3}));
}

TEST(LongLines, ANumberBeyondTheBoundIsItsFirstMegabyte) {
    // The rest of its token is skipped; the next number on the line is read.
    std::string zeros = "1." + std::string(kMaxNumberText + 5000, '0') + "9e5";
    std::vector<double> v;
    run_with_input(zeros + " 4\n", [&] {
        v.push_back(read_double());
        v.push_back(read_double());
    });
    EXPECT_EQ(v, (std::vector<double>{1, 4}));
}

namespace {

// numkit with its input from `feed` (run in a child writing to a pipe) and its output to
// /dev/null; the wait status and the peak resident size in KiB.
struct Fed {
    int status = -1;
    long peak_kib = 0;
};

template <class Feed>
Fed run_fed(Feed feed, int stop_after_seconds = 0) {
    Fed r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    pid_t writer = fork();
    if (writer == 0) {
        close(fds[0]);
        signal(SIGPIPE, SIG_DFL);
        feed(fds[1]);
        _exit(0);
    }
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        dup2(fds[0], 0);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        close(fds[0]);
        close(fds[1]);
        execl(NUMKIT_BINARY, NUMKIT_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    close(fds[1]);
    auto deadline = Clock::now() + std::chrono::seconds(stop_after_seconds ? stop_after_seconds
                                                                           : kGuardSeconds);
    rusage ru{};
    for (;;) {
        pid_t done = wait4(pid, &r.status, WNOHANG, &ru);
        if (done == pid) break;
        if (Clock::now() > deadline) {
            if (!stop_after_seconds) ADD_FAILURE() << "numkit did not end";
            kill(pid, SIGKILL);
            wait4(pid, &r.status, 0, &ru);
            break;
        }
        usleep(10000);
    }
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    r.peak_kib = ru.ru_maxrss;
    return r;
}

void write_all(int fd, const std::string& s) {
    const char* p = s.data();
    std::size_t n = s.size();
    while (n) {
        ssize_t w = write(fd, p, n);
        if (w <= 0) return;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

// Peak resident size numkit may reach on a session of small sizes, far below what holding a
// long line would take (the sanitizer build adds its own shadow memory).
constexpr long kSmallPeakKib = 120 * 1024;
// ThreadSanitizer's shadow of the memory a session touches: twice over, and its own tables.
#if defined(__SANITIZE_THREAD__)
constexpr long kDataShadow = 3;
#else
constexpr long kDataShadow = 1;
#endif

}  // namespace

TEST(LongLines, AThreeHundredMegabyteLineIsReadInBoundedMemory) {
    // At the main menu: a key no item has, its line (300 MB without a line end in sight)
    // dropped as it streams past, then 0 ends numkit with the farewell.
    Fed r = run_fed([](int fd) {
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 300; ++i) write_all(fd, block);
        write_all(fd, "\n0\n");
    });
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
    EXPECT_LT(r.peak_kib, kSmallPeakKib);

    // Long lines of numbers: 2,000,000 points for the least-squares line, X and Y each typed
    // on a line of 4 MB, take no more than their two columns (32 MB).
    Fed numbers = run_fed([](int fd) {
        std::string column;
        for (int i = 0; i < 2000000; ++i) column += "1 ";
        write_all(fd, "6\n1\n2000000\n" + column + "\n" + column + "\n0\n");
    });
    EXPECT_TRUE(WIFEXITED(numbers.status) && WEXITSTATUS(numbers.status) == 0)
        << numbers.status;
    EXPECT_LT(numbers.peak_kib, kSmallPeakKib + kDataShadow * 2 * 2000000 * 8 / 1024);
}

TEST(LongLines, EndlessInputWithoutLineEndsStaysInBoundedMemory) {
    // numkit < /dev/zero: one endless line of NULs, dropped as it comes; numkit reads on
    // until it is stopped.
    Fed r = run_fed(
        [](int fd) {
            int zero = open("/dev/zero", O_RDONLY);
            std::string block(1 << 16, '\0');
            for (;;) {
                if (read(zero, block.data(), block.size()) <= 0) return;
                write_all(fd, block);
            }
        },
        3);
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGKILL) << r.status;
    EXPECT_LT(r.peak_kib, kSmallPeakKib);
}
