// The real binary's kernels under limits only a separate process shows: the memory a session
// peaks at (its own rusage) beside the data it holds, and the threads the kernels start under a
// restricted affinity mask and for small products.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/pty_run.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("KernelMemory.*");
NUMKIT_ON_EVERY_CPU("KernelThreads.*");

namespace {

// A sanitizer's shadow memory (AddressSanitizer's, ThreadSanitizer's) counts in the peak.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// numkit with its standard input and output on pipes, optionally held to one CPU.
class Session {
public:
    explicit Session(int only_cpu = -1) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            if (only_cpu >= 0) {
                cpu_set_t set;
                CPU_ZERO(&set);
                CPU_SET(only_cpu, &set);
                if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(126);
            }
            child_environment();
            dup2(in[0], 0);
            dup2(out[1], 1);
            // A terminal on standard error would get the status line, and with it its thread.
            if (isatty(2)) dup2(open("/dev/null", O_WRONLY), 2);
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            char* argv[] = {const_cast<char*>(NUMKIT_BINARY), nullptr};
            execv(NUMKIT_BINARY, argv);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
        fcntl(in_, F_SETFL, O_NONBLOCK);
        signal(SIGPIPE, SIG_IGN);
    }
    ~Session() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0) close(in_);
        if (out_ >= 0) close(out_);
    }

    bool started() const { return pid_ > 0; }

    // Writes `input` while reading what numkit prints, until `marker` has been printed after
    // all of the input went in (or, with no marker, until the output ends).
    bool exchange(const std::string& input, const std::string& marker = "") {
        std::size_t sent = 0;
        const auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        tail_.clear();
        while (Clock::now() < deadline) {
            pollfd fds[2] = {{out_, POLLIN, 0}, {sent < input.size() ? in_ : -1, POLLOUT, 0}};
            if (poll(fds, 2, 100) < 0) continue;
            if (fds[1].revents & (POLLOUT | POLLERR)) {
                ssize_t n = write(in_, input.data() + sent, input.size() - sent);
                if (n > 0) sent += static_cast<std::size_t>(n);
                if (n < 0 && errno != EAGAIN) return false;
            }
            if (fds[0].revents & (POLLIN | POLLHUP)) {
                char buf[1 << 16];
                ssize_t n = read(out_, buf, sizeof buf);
                if (n == 0) return marker.empty();
                if (n > 0) {
                    tail_.append(buf, static_cast<std::size_t>(n));
                    if (sent == input.size() && !marker.empty() &&
                        tail_.find(marker) != std::string::npos)
                        return true;
                    // Only the end is kept: the marker may straddle two reads.
                    if (tail_.size() > 8192) tail_.erase(0, tail_.size() - 4096);
                }
            }
        }
        return false;
    }

    // Threads of the process now.
    int threads() const {
        std::string dir = "/proc/" + std::to_string(pid_) + "/task";
        int n = 0;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') ++n;
            closedir(d);
        }
        return n;
    }

    // Read calls the process has made so far (its /proc io count).
    long read_calls() const {
        std::string path = "/proc/" + std::to_string(pid_) + "/io";
        long n = -1;
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            char line[128];
            while (std::fgets(line, sizeof line, f))
                if (std::sscanf(line, "syscr: %ld", &n) == 1) break;
            std::fclose(f);
        }
        return n;
    }

    // Ends the input, reads the output to its end and returns the peak resident set in KiB.
    long finish(const std::string& rest) {
        exchange(rest);
        close(in_);
        in_ = -1;
        char buf[1 << 16];
        while (read(out_, buf, sizeof buf) > 0) {
        }
        rusage ru{};
        int status = 0;
        wait4(pid_, &status, 0, &ru);
        reaped_ = true;
        status_ = status;
        return ru.ru_maxrss;
    }
    int status() const { return status_; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string tail_;
};

std::string ones(long count) {
    std::string s;
    s.reserve(static_cast<std::size_t>(count) * 2);
    for (long i = 0; i < count; ++i) s += "1 ";
    s += "\n";
    return s;
}

int usable_cpus() {
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// What the power screen prints once every product is done.
constexpr char kFinal[] = "最终结果是：";

// Wide products and A^-1 B: the peak stays a small multiple of the data (about 48 MB here:
// B and the result, or B and [A | B]) where the packing once took 2 KB (product) or 512 B
// (A^-1 B) per column.
TEST(KernelMemory, WideProductsAndSolvesPeakNearTheirData) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer's own memory hides the kernels'";
    struct Case {
        const char* what;
        std::string input;
    } cases[] = {
        {"1 x 1 by 1 x 3,000,000", "7\n1\n1 1\n1 3000000\n2\n" + ones(3000000)},
        {"3 x 3 by 3 x 1,000,000",
         "7\n1\n3 3\n3 1000000\n1 2 3 4 5 6 7 8 9\n" + ones(3000000)},
        {"A^-1 B, 3 x 3 and 3 x 1,000,000",
         "7\n4\n3\n2 1 0 1 3 1 0 1 4\n1000000\n" + ones(3000000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Session s;
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.exchange(c.input + "0\n0\n"));
        long kib = s.finish("");
        EXPECT_TRUE(WIFEXITED(s.status()) && WEXITSTATUS(s.status()) == 0);
        EXPECT_LT(kib, 150 * 1024) << "peak " << kib / 1024 << " MiB";
    }
}

// Held to one CPU, the kernels start no threads of their own, even for work they would split.
TEST(KernelThreads, OneUsableCpuMeansOneThread) {
    // Order 400 to the power 3: two products of 64 million multiply-adds each.
    std::string input = "7\n2\n400\n" + ones(400 * 400) + "3\n";
    for (int cpu : {0, -1}) {
        SCOPED_TRACE(cpu == 0 ? "held to CPU 0" : "every CPU");
        if (cpu < 0 && usable_cpus() < 2) GTEST_SKIP() << "one CPU only";
        Session s(cpu);
        ASSERT_TRUE(s.started());
        ASSERT_TRUE(s.exchange(input, kFinal));
        if (cpu == 0) {
            EXPECT_EQ(s.threads(), 1);
        } else {
            EXPECT_GT(s.threads(), 1) << "the products were never split: the check sees nothing";
        }
        s.finish("0\n0\n");
    }
}

// A 2 x 2 matrix to the power 200,000: 199,999 products, each far too small to be worth a
// thread, so none is started, nor is the system asked for its CPUs each time (that took four
// reads of /sys per product).
TEST(KernelThreads, SmallProductsRunOnTheCallingThread) {
    Session s;
    ASSERT_TRUE(s.started());
    auto start = Clock::now();
    ASSERT_TRUE(s.exchange("7\n2\n2\n0.5 0.25\n0.25 0.5\n200000\n", kFinal));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(s.threads(), 1);
    const long reads = s.read_calls();
    if (reads >= 0) {
        EXPECT_LT(reads, 1000);
    }
    s.finish("0\n0\n");
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
