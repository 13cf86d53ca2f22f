// Long computations on the real binary: the status line on a terminal (and never in redirected
// output), and Ctrl-C, which cancels the computation of an interactive session and ends a
// scripted one.
#include <gtest/gtest.h>
#include <pty.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/pty_run.h"

namespace {

constexpr char kRootsStatus[] = "正在求方程的根…";
constexpr char kColours[] = "\x1b[0;97;45m";
constexpr char kReset[] = "\x1b[0m";

// A polynomial whose roots take a second or two: mostly complex pairs, found one factor at a
// time. Its coefficients as typed on one line.
std::string long_polynomial() {
    constexpr int kDegree = 1000;
    std::string line = std::to_string(kDegree) + "\n";
    unsigned long long x = 12345;
    for (int i = 0; i <= kDegree; ++i) {
        x = x * 6364136223846793005ULL + 1442695040888963407ULL;
        int milli = static_cast<int>((x >> 33) % 2001) - 1000;  // -1.000 ... 1.000
        char buf[16];
        std::snprintf(buf, sizeof buf, "%s%d.%03d ", milli < 0 ? "-" : "", std::abs(milli) / 1000,
                      std::abs(milli) % 1000);
        line += buf;
    }
    line.back() = '\n';
    return line;
}

// The text a terminal shows in the end, for what numkit writes: lines overwritten at "\r",
// cut at ESC[K, emptied by a clear, the cursor moved by ESC[A/B/C/D/G/H; other escape
// sequences draw nothing. A character beyond
// ASCII takes two cells, as the Chinese ones do. No wrapping: one output line is one line
// here.
constexpr char kSecondHalf[] = "\x01";  // the cell a wide character's right half takes

std::vector<std::string> screen_text(const std::string& out) {
    std::vector<std::vector<std::string>> lines(1);
    std::size_t row = 0, col = 0;
    for (std::size_t i = 0; i < out.size();) {
        unsigned char b = static_cast<unsigned char>(out[i]);
        if (b == 0x1b && i + 1 < out.size() && out[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < out.size() && !(out[j] >= 0x40 && out[j] <= 0x7e)) ++j;
            if (j >= out.size()) break;
            std::string params = out.substr(i + 2, j - i - 2);
            std::size_t count = params.empty() ? 1 : std::strtoul(params.c_str(), nullptr, 10);
            switch (out[j]) {
                case 'K': lines[row].resize(std::min(col, lines[row].size())); break;
                case 'J':
                    if (params == "2") {
                        lines.assign(1, {}), row = col = 0;
                    } else {  // from the cursor to the screen's end
                        lines[row].resize(std::min(col, lines[row].size()));
                        lines.resize(row + 1);
                    }
                    break;
                case 'H': row = col = 0; break;
                case 'A': row -= std::min(row, count); break;
                case 'B': row += count; break;
                case 'C': col += count; break;
                case 'D': col -= std::min(col, count); break;
                case 'G': col = count - 1; break;
            }
            if (lines.size() <= row) lines.resize(row + 1);
            i = j + 1;
            continue;
        }
        if (b == '\r') {
            col = 0;
            ++i;
            continue;
        }
        if (b == '\n') {
            if (++row == lines.size()) lines.emplace_back();
            col = 0;
            ++i;
            continue;
        }
        std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        std::size_t width = b < 0x80 ? 1 : 2;
        std::vector<std::string>& line = lines[row];
        if (line.size() < col + width) line.resize(col + width);
        line[col] = out.substr(i, len);
        if (width == 2) line[col + 1] = kSecondHalf;
        col += width;
        i += len;
    }
    std::vector<std::string> text;
    for (const auto& cells : lines) {
        std::string s;
        for (const auto& c : cells)
            if (c != kSecondHalf) s += c.empty() ? " " : c;
        text.push_back(s);
    }
    return text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

bool has(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// numkit with standard input from a file and standard output (and error) as given: a file,
// the slave side of a pseudo-terminal, or /dev/null.
struct Child {
    pid_t pid = -1;
    int status = -1;
};

std::string temp_file(const std::string& content) {
    char name[] = "/tmp/numkit-progress-XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0) return "";
    if (write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        close(fd);
        return "";
    }
    close(fd);
    return name;
}

Child start(const std::string& input_file, int out_fd, int err_fd) {
    Child c;
    c.pid = fork();
    if (c.pid == 0) {
        child_environment();
        int in = open(input_file.c_str(), O_RDONLY);
        dup2(in, 0);
        dup2(out_fd, 1);
        dup2(err_fd, 2);
        execl(NUMKIT_BINARY, NUMKIT_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    return c;
}

// Reads the master side until the child ends (or `until` appears, when given); the output.
std::string read_pty(int master, Child& c, const std::string& until = "") {
    std::string out;
    auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) == 1 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0) out.append(buf, static_cast<std::size_t>(n));
            if (!until.empty() && has(out, until)) return out;
            continue;
        }
        if (waitpid(c.pid, &c.status, WNOHANG) == c.pid) {
            c.pid = -1;
            return out;
        }
        if (Clock::now() > deadline) {
            ADD_FAILURE() << "numkit did not end";
            kill(c.pid, SIGKILL);
            waitpid(c.pid, &c.status, 0);
            c.pid = -1;
            return out;
        }
    }
}

std::string file_content(const std::string& name) {
    std::string s;
    FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) return s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    std::fclose(f);
    return s;
}

// PtyRun up to the roots screen, the long polynomial typed.
void type_long_polynomial(PtyRun& run) {
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("2\n");
    ASSERT_TRUE(run.expect("请输入方程的最高次数:"));
    std::string typed = long_polynomial();
    auto degree_end = typed.find('\n') + 1;
    run.type(typed.substr(0, degree_end));
    ASSERT_TRUE(run.expect("个方程的系数"));
    run.type(typed.substr(degree_end));
}

void expect_restored(PtyRun& run) {
    EXPECT_TRUE(same_mode(run.mode(), run.mode_before())) << "termios not restored";
    const std::string& out = run.output();
    auto set = out.rfind(kColours);
    auto reset = out.rfind(kReset);
    ASSERT_NE(reset, std::string::npos);
    EXPECT_GT(reset, set);
    EXPECT_EQ(out.find_first_not_of("\r\n", reset + std::strlen(kReset)), std::string::npos)
        << "output after the reset: " << out.substr(reset);
}

}  // namespace

TEST(ProgressLine, ALongRunShowsItThenTheResultWithoutATrace) {
    // What the screen prints, from a scripted run.
    std::string in = temp_file("2\n" + long_polynomial() + "\n0\n");
    std::string out_name = temp_file("");
    int out_fd = open(out_name.c_str(), O_WRONLY | O_TRUNC);
    int null_fd = open("/dev/null", O_WRONLY);
    Child scripted = start(in, out_fd, null_fd);
    waitpid(scripted.pid, &scripted.status, 0);
    close(out_fd);
    close(null_fd);
    std::string transcript = file_content(out_name);
    unlink(in.c_str());
    unlink(out_name.c_str());
    auto from = transcript.find("个方程的系数");
    auto to = transcript.find("\n\t\t        欢迎使用本程序", from);
    ASSERT_TRUE(from != std::string::npos && to != std::string::npos) << transcript;
    from += std::strlen("个方程的系数");
    const std::string roots = transcript.substr(from, to - from);
    ASSERT_GT(roots.size(), 1000u);

    PtyRun run;
    ASSERT_TRUE(run.started());
    type_long_polynomial(run);
    ASSERT_TRUE(run.expect(std::string(kRootsStatus) + " ")) << "no status line";
    ASSERT_TRUE(run.expect("%  已用 "));
    std::string last = roots.substr(0, roots.find_last_not_of('\n') + 1);
    last = last.substr(last.rfind('\n') + 1);
    ASSERT_TRUE(run.expect(last)) << "the roots did not end";
    while (run.read_some(300)) {
    }
    // The screen waits for Enter with the roots shown, and nothing of the status line.
    std::string shown = joined(screen_text(run.output()));
    EXPECT_FALSE(has(shown, kRootsStatus)) << shown;
    std::string expected = roots;
    if (expected.front() != '\n') expected.insert(0, "\n");  // after the echo of the typed line
    EXPECT_TRUE(has(shown, expected)) << "shown:\n" << shown << "\nexpected:\n" << expected;

    run.type("\n");
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("0\n");
    EXPECT_EQ(run.finish(), 0);
}

TEST(CtrlC, CancelsTheComputationAndTheSessionGoesOn) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    type_long_polynomial(run);
    ASSERT_TRUE(run.expect(kRootsStatus));
    auto typed = Clock::now();
    run.type("\x03");
    ASSERT_TRUE(run.expect("已取消。\r\n")) << run.output().substr(run.output().size() - 500);
    double latency = std::chrono::duration<double>(Clock::now() - typed).count();
    RecordProperty("cancel_seconds", std::to_string(latency));
    // The screen's own first prompt, and then a correct result.
    ASSERT_TRUE(run.expect("请输入方程的最高次数:"));
    run.type("3\n1 -6 11 -6\n");
    ASSERT_TRUE(run.expect("实数解是:1.0000"));
    ASSERT_TRUE(run.expect("X1=2.0000  X2=3.0000"));
    run.type("\n");
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("0\n");
    ASSERT_TRUE(run.expect("亲!再见了"));
    EXPECT_EQ(run.finish(), 0);
    expect_restored(run);
}

TEST(CtrlC, ASecondOneAtOnceEndsNumkitWithTheTerminalRestored) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    type_long_polynomial(run);
    ASSERT_TRUE(run.expect(kRootsStatus));
    // Typed together, the two would reach numkit as one signal.
    run.type("\x03");
    for (auto until = Clock::now() + std::chrono::milliseconds(150); Clock::now() < until;)
        run.read_some(20);
    run.type("\x03");
    int status = run.finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    expect_restored(run);
    EXPECT_FALSE(has(joined(screen_text(run.output())), kRootsStatus)) << "status line left";
}

// A script cannot get back in step after a cancelled computation: Ctrl-C ends it, even while
// the status line shows on the terminal it writes to.
TEST(CtrlC, EndsAScriptedRun) {
    std::string in = temp_file("2\n" + long_polynomial() + "\n0\n");
    int master = -1, slave = -1;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    Child c = start(in, slave, slave);
    close(slave);
    std::string out = read_pty(master, c, kRootsStatus);
    ASSERT_TRUE(has(out, kRootsStatus)) << out;
    kill(c.pid, SIGINT);
    out += read_pty(master, c);
    close(master);
    unlink(in.c_str());
    EXPECT_TRUE(WIFSIGNALED(c.status) && WTERMSIG(c.status) == SIGINT) << c.status;
    EXPECT_FALSE(has(joined(screen_text(out)), kRootsStatus)) << "status line left";
}

namespace {

// Columns a terminal gives the text (a character beyond ASCII taking two).
int columns(const std::string& text) {
    int n = 0;
    for (unsigned char b : text) {
        if (b < 0x80)
            ++n;
        else if (b >= 0xC0)
            n += 2;
    }
    return n;
}

}  // namespace

// With standard output redirected the status line goes to standard error when that is a
// terminal, and the output is the same bytes as without one. The line never wraps, however
// narrow the terminal.
TEST(ProgressLine, NeverEntersRedirectedOutput) {
    std::string in = temp_file("2\n" + long_polynomial() + "\n0\n");
    std::string with_name = temp_file(""), without_name = temp_file("");

    int master = -1, slave = -1;
    winsize narrow{};
    narrow.ws_row = 24;
    narrow.ws_col = 30;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &narrow), 0);
    int out_fd = open(with_name.c_str(), O_WRONLY | O_TRUNC);
    Child with = start(in, out_fd, slave);
    close(out_fd);
    close(slave);
    std::string err = read_pty(master, with);
    close(master);

    out_fd = open(without_name.c_str(), O_WRONLY | O_TRUNC);
    int null_fd = open("/dev/null", O_WRONLY);
    Child without = start(in, out_fd, null_fd);
    waitpid(without.pid, &without.status, 0);
    close(out_fd);
    close(null_fd);

    EXPECT_EQ(with.status, 0);
    EXPECT_EQ(without.status, 0);
    std::string a = file_content(with_name), b = file_content(without_name);
    EXPECT_GT(a.size(), 1000u);
    EXPECT_TRUE(a == b) << "the output differs with a terminal on standard error";
    EXPECT_FALSE(has(a, kRootsStatus));
    EXPECT_TRUE(has(err, kRootsStatus)) << "no status line on standard error";
    EXPECT_EQ(err.substr(err.size() - 4), "\r\x1b[J") << "the status line was not erased";
    std::size_t lines = 0;
    for (std::size_t end = err.find("\x1b[K"); end != std::string::npos;
         end = err.find("\x1b[K", end + 1)) {
        std::size_t at = err.rfind('\r', end);
        ASSERT_NE(at, std::string::npos);
        std::string line = err.substr(at + 1, end - at - 1);
        EXPECT_LT(columns(line), 30) << line;
        lines += !line.empty();
    }
    EXPECT_GT(lines, 0u);
    unlink(in.c_str());
    unlink(with_name.c_str());
    unlink(without_name.c_str());
}
