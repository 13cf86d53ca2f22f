// The real numkit binary where the system says no: memory limits (ulimit -v, a limit lowered
// while it runs), an output that cannot be written (a full disk, a closed descriptor), a
// reader that goes away. Each must end as the rules say: a refusal and the screen asks again,
// or "numkit: write error: ..." and status 1, never an abort.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/memory.h"
#include "tests/pty_run.h"

namespace {

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_all(int fd) {
    std::string s;
    char buf[65536];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) s.append(buf, static_cast<std::size_t>(n));
    return s;
}

std::string temp_file_with(const std::string& text) {
    char name[] = "/tmp/numkit-faults-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) return "";
    close(fd);
    return name;
}

// `sh -c script` with NUMKIT set to the binary, stdin from a file holding `input`, stdout
// and stderr each to a file unless the script redirects them.
Ran run_shell(const std::string& script, const std::string& input) {
    Ran r;
    std::string in = temp_file_with(input), out = temp_file_with(""), err = temp_file_with("");
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        setenv("NUMKIT", NUMKIT_BINARY, 1);
        int i = open(in.c_str(), O_RDONLY), o = open(out.c_str(), O_WRONLY),
            e = open(err.c_str(), O_WRONLY);
        dup2(i, 0);
        dup2(o, 1);
        dup2(e, 2);
        execl("/bin/sh", "sh", "-c", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
    while (waitpid(pid, &r.status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &r.status, 0);
            ADD_FAILURE() << "numkit did not end: " << script;
        }
        usleep(5000);
    }
    int o = open(out.c_str(), O_RDONLY), e = open(err.c_str(), O_RDONLY);
    r.out = read_all(o);
    r.err = read_all(e);
    close(o);
    close(e);
    for (const std::string& f : {in, out, err}) unlink(f.c_str());
    return r;
}

bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

// Determinant of order 2, item 9's pause, the farewell: output all along the session.
const char kSession[] = "1\n2\n1 2 3 4\n0\n9\n0\n";

}  // namespace

struct WriteErrorCase {
    const char* name;
    const char* script;
    const char* message;
};

class WriteError : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(WriteError, IsReportedOnceWithStatusOne) {
    const WriteErrorCase& c = GetParam();
    Ran r = run_shell(c.script, kSession);
    EXPECT_TRUE(exited_with(r.status, 1)) << r.status;
    EXPECT_EQ(r.err, std::string("numkit: write error: ") + c.message + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, WriteError,
    ::testing::Values(
        WriteErrorCase{"FullDisk", "exec \"$NUMKIT\" > /dev/full", std::strerror(ENOSPC)},
        WriteErrorCase{"ClosedOutput", "exec \"$NUMKIT\" >&-", std::strerror(EBADF)},
        WriteErrorCase{"HelpOnFullDisk", "exec \"$NUMKIT\" --help > /dev/full",
                       std::strerror(ENOSPC)},
        WriteErrorCase{"VersionToClosedOutput", "exec \"$NUMKIT\" --version >&-",
                       std::strerror(EBADF)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WriteError, AllWrittenIsStatusZeroAndNoMessage) {
    Ran r = run_shell("exec \"$NUMKIT\"", kSession);
    EXPECT_TRUE(exited_with(r.status, 0)) << r.status;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("亲!再见了"), std::string::npos);
}

TEST(WriteError, AReaderClosingThePipeEndsNumkitBySigpipe) {
    // The test reads the first bytes and closes the pipe; the next write meets no reader. The
    // session's output (an order-200 matrix echoed) is far more than a pipe holds, so numkit
    // is still writing when the reader goes.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::string session = "1\n200\n";
    for (int i = 0; i < 200 * 200; ++i) session += i % 200 == i / 200 ? "2.5 " : "0.5 ";
    std::string in = temp_file_with(session + "\n0\n9\n0\n");
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        int i = open(in.c_str(), O_RDONLY);
        dup2(i, 0);
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        signal(SIGPIPE, SIG_DFL);
        execl(NUMKIT_BINARY, NUMKIT_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    char buf[100];
    ASSERT_GT(read(fds[0], buf, sizeof buf), 0);
    close(fds[0]);  // the reader goes
    int status = 0;
    waitpid(pid, &status, 0);
    unlink(in.c_str());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
}

TEST(Crlf, AnAnswerFileWrittenOnWindowsReadsAsItsLines) {
    // Through a plot (drawn in the transcript, no display here) and its question: each '\r'
    // taken as a key would put the answers out of step.
    const std::string lf = "8\n1\n3\n1 2 3\n2\n1 1\n4\na\n0\nY\n5\n0\nn\n0\n9\n0\n";
    std::string crlf;
    for (char ch : lf) {
        if (ch == '\n') crlf += '\r';
        crlf += ch;
    }
    Ran unix_lines = run_shell("exec \"$NUMKIT\"", lf);
    Ran windows_lines = run_shell("exec \"$NUMKIT\"", crlf);
    EXPECT_TRUE(exited_with(windows_lines.status, 0));
    EXPECT_NE(unix_lines.out.find("亲!再见了"), std::string::npos);
    EXPECT_EQ(windows_lines.out, unix_lines.out);
}

namespace {

void put(const std::string& path, const std::string& text) {
    std::string dir = path.substr(0, path.rfind('/'));
    std::string cmd = "mkdir -p '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_TRUE(f);
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

}  // namespace

// A cgroup tree of its own: the tightest limit on the way up, less what cannot be reclaimed.
TEST(MemoryLimit, CgroupLimitsOnTheWayUp) {
    char made[] = "/tmp/numkit-cgroup-XXXXXX";
    ASSERT_TRUE(mkdtemp(made));
    const std::string root = made;
    // v2: the service's own cgroup has no limit, the slice above it 1 GB, with 300 MB in use
    // of which 100 MB inactive file cache.
    put(root + "/self-v2", "0::/user.slice/app.service\n");
    put(root + "/v2/user.slice/app.service/memory.max", "max\n");
    put(root + "/v2/user.slice/app.service/memory.current", "5000000\n");
    put(root + "/v2/user.slice/memory.max", "1000000000\n");
    put(root + "/v2/user.slice/memory.current", "300000000\n");
    put(root + "/v2/user.slice/memory.stat", "anon 200000000\ninactive_file 100000000\n");
    EXPECT_DOUBLE_EQ(cgroup_memory_headroom(root + "/self-v2", root + "/v2"), 800e6);
    // v1 beside a v2 line that names nothing: "no limit" is a page-rounded 2^63.
    put(root + "/self-v1", "4:memory:/job\n0::/\n");
    put(root + "/v1/memory/job/memory.limit_in_bytes", "500000000\n");
    put(root + "/v1/memory/job/memory.usage_in_bytes", "100000000\n");
    put(root + "/v1/memory/job/memory.stat", "cache 0\ntotal_inactive_file 20000000\n");
    put(root + "/v1/memory/memory.limit_in_bytes", "9223372036854771712\n");
    EXPECT_DOUBLE_EQ(cgroup_memory_headroom(root + "/self-v1", root + "/v1"), 420e6);
    // Nothing limited, or no cgroup file at all.
    put(root + "/self-none", "0::/\n");
    put(root + "/none/memory.max", "max\n");
    EXPECT_EQ(cgroup_memory_headroom(root + "/self-none", root + "/none"), -1);
    EXPECT_EQ(cgroup_memory_headroom(root + "/missing", root + "/none"), -1);
    std::string cmd = "rm -rf '" + root + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

// The sanitizer build reserves terabytes of address space at start: no address space limit
// can apply to it.
#if defined(__SANITIZE_ADDRESS__)
#define NUMKIT_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUMKIT_ASAN 1
#endif
#endif

#ifndef NUMKIT_ASAN

namespace {

const char kOrderTooLarge[] = "亲，阶数太大，内存放不下！ ";

}  // namespace

TEST(MemoryLimit, UlimitVIsPartOfTheBudget) {
    // Order 20000 (3.2 GB) in 2 GB of address space: refused before anything is made, and
    // the screens go on; a 200 x 200 product then runs on every thread.
    std::string row;
    for (int i = 0; i < 200 * 200; ++i) row += "1 ";
    Ran r = run_shell("ulimit -v 2000000 && exec \"$NUMKIT\"",
                      "1\n20000\n3\n1 0 0 0 1 0 0 0 1\n0\n\n3\n20000\n0\n\n"
                      "7\n1\n200 200\n200 200\n" + row + "\n" + row + "\n0\n0\n");
    EXPECT_TRUE(exited_with(r.status, 0)) << r.status << "\n" << r.err;
    EXPECT_NE(r.out.find(std::string(kOrderTooLarge)), std::string::npos);
    EXPECT_NE(r.out.find(kTooLarge), std::string::npos);
    EXPECT_NE(r.out.find("该行列式的值是1.000000"), std::string::npos);
    EXPECT_NE(r.out.find("200.000000  200.000000"), std::string::npos) << "no product";
    EXPECT_NE(r.out.find("亲!再见了"), std::string::npos);
}

// The budget itself, in a child whose limit is set a known amount above what it maps.
TEST(MemoryLimit, BudgetIsHalfOfWhatTheLimitsLeave) {
    double phys = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    EXPECT_LE(system_memory_budget(), phys / 4);
    for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            long pages[6] = {};
            FILE* f = std::fopen("/proc/self/statm", "r");
            if (!f || std::fscanf(f, "%ld %ld %ld %ld %ld %ld", &pages[0], &pages[1], &pages[2],
                                  &pages[3], &pages[4], &pages[5]) != 6)
                _exit(2);
            std::fclose(f);
            double used = static_cast<double>(resource == RLIMIT_AS ? pages[0] : pages[5]) *
                          sysconf(_SC_PAGESIZE);
            rlim_t cap = static_cast<rlim_t>(used + 400e6);
            rlimit r{cap, cap};
            if (setrlimit(resource, &r) != 0) _exit(3);
            double budget = system_memory_budget();
            if (write(fds[1], &budget, sizeof budget) != sizeof budget) _exit(4);
            _exit(0);
        }
        close(fds[1]);
        double budget = -1;
        ASSERT_EQ(read(fds[0], &budget, sizeof budget), static_cast<ssize_t>(sizeof budget));
        close(fds[0]);
        waitpid(pid, nullptr, 0);
        // Half of the 400 MB left, less what the budget's own reading of the files mapped.
        EXPECT_GT(budget, 180e6) << resource;
        EXPECT_LE(budget, 200e6) << resource;
    }
}

struct LoweredCase {
    const char* name;
    const char* keys;        // from the menu to the size
    std::string after;       // after the size: the next answers, to the farewell
    const char* refusal;     // what the failed allocation is reported as
};

class MemoryLimitLowered : public ::testing::TestWithParam<LoweredCase> {};

// numkit starts with the budget of the whole machine; the address space is then cut to 1 GB
// from outside, so a size within the budget finds no memory when it is made: the same
// refusal, and the screen asks again.
TEST_P(MemoryLimitLowered, AnAllocationThatFailsIsRefusedAndAskedAgain) {
    const LoweredCase& c = GetParam();
    // Sizes of more than 1 GB at once, within a quarter of this machine's memory where it has
    // 24 GB.
    double phys = static_cast<double>(sysconf(_SC_PHYS_PAGES)) * sysconf(_SC_PAGESIZE);
    if (phys / 4 < 5e9) GTEST_SKIP() << "the budget of this machine refuses the size itself";
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        child_environment();
        dup2(in[0], 0);
        dup2(out[1], 1);
        close(in[1]);
        close(out[0]);
        execl(NUMKIT_BINARY, NUMKIT_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    std::string got;
    auto read_until = [&](const std::string& text) {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        while (got.find(text) == std::string::npos && Clock::now() < deadline) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) != 1) continue;
            char buf[4096];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0) break;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got.find(text) != std::string::npos;
    };
    ASSERT_TRUE(read_until(kMenuPrompt));
    rlimit limit{std::size_t{1} << 30, std::size_t{1} << 30};
    ASSERT_EQ(prlimit(pid, RLIMIT_AS, &limit, nullptr), 0);
    std::string keys = c.keys + c.after;
    ASSERT_EQ(write(in[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    close(in[1]);
    read_until("\x01");  // to the end
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(exited_with(status, 0)) << status << "\n" << got.substr(got.size() > 800 ? got.size() - 800 : 0);
    EXPECT_NE(got.find(c.refusal), std::string::npos) << got.substr(got.size() > 800 ? got.size() - 800 : 0);
    EXPECT_NE(got.find("亲!再见了"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, MemoryLimitLowered,
    ::testing::Values(
        LoweredCase{"Determinant", "1\n14000\n", "0\n\n0\n", kOrderTooLarge},
        LoweredCase{"LinearSystem", "3\n12000\n", "0\n\n0\n", kTooLarge},
        LoweredCase{"Product", "7\n1\n1 1\n1 200000000\n", "1 1\n1 1\n2\n3\n0\n0\n", kTooLarge},
        LoweredCase{"Inverse", "7\n3\n12000\n", "1\n2\n0\n0\n", kTooLarge},
        // The Hurwitz matrix is made once the 12001 coefficients are in.
        LoweredCase{"Hurwitz", "5\n12000\n", [] {
                        std::string ones;
                        for (int i = 0; i <= 12000; ++i) ones += "1 ";
                        return ones + "\n0\n0\n";
                    }(), kTooLarge},
        LoweredCase{"Statistics", "6\n1\n100000000\n", "1\n1\n2\n0\n", kTooLarge},
        LoweredCase{"Convolution", "8\n1\n200000000\n", "1\n1\n1\n1\n1\n0\nn\n0\n0\n",
                    kTooLarge}),
    [](const auto& info) { return std::string(info.param.name); });

#endif
