// Allocation failure, injected: sessions that together visit every screen are run once to
// count the allocations they make, then again with the n-th one failing, for every n (or
// every stride-th: NUMKIT_ALLOC_STRIDE), each in a child process of its own and then all in
// this one. An allocation is any call of operator new, malloc, calloc or realloc, the C
// library's own included (a failing malloc returns null, operator new throws
// std::bad_alloc). Each run must end as a refusal, at the end of its input or the farewell,
// or, for an allocation outside any screen's computation, as numkit ends when memory is
// exhausted; never a crash or an abort (a signal), and the console is put back. Under the
// sanitizer build, a leak on any of these paths fails the run at exit.
//
// This program replaces operator new and delete and wraps malloc, calloc and realloc; only
// allocations on the thread that runs the session are counted (the kernels' workers
// allocate nothing of their own).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "console/console.h"
#include "linalg/kernel_threads.h"
#include "platform/cpu.h"
#include "platform/graphics.h"

// The allocator underneath: the sanitizer's under its builds (its free takes only what its
// malloc gave), the C library's otherwise.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" void* __interceptor_malloc(std::size_t);
extern "C" void* __interceptor_calloc(std::size_t, std::size_t);
extern "C" void* __interceptor_realloc(void*, std::size_t);
#define SYSTEM_ALLOC(name) __interceptor_##name
#else
extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
#define SYSTEM_ALLOC(name) __libc_##name
#endif
// ThreadSanitizer's runtime calls malloc while it starts, before it could count a function's
// entry: what malloc runs is left uninstrumented (only the session's thread counts anyway).
#if defined(__SANITIZE_THREAD__)
#define NOT_TRACED __attribute__((no_sanitize("thread")))
#else
#define NOT_TRACED
#endif

namespace {

// Static storage, made before anything runs: malloc reads it from the first call on.
thread_local bool counting = false;
long allocations = 0;
long fail_at = 0;  // 0: none fails
bool failed = false;

// Whether this allocation is the one that fails; it fails as malloc does, with ENOMEM.
NOT_TRACED bool fails_now() {
    if (!counting) return false;
    if (++allocations != fail_at) return false;
    failed = true;
    errno = ENOMEM;
    return true;
}

void* allocate(std::size_t n, std::size_t align) {
    if (n == 0) n = 1;
    void* p = nullptr;
    if (align <= alignof(std::max_align_t)) {
        p = std::malloc(n);
    } else if (!fails_now() && posix_memalign(&p, align, n) != 0) {
        p = nullptr;
    }
    if (!p) throw std::bad_alloc();
    return p;
}

}  // namespace

extern "C" NOT_TRACED void* malloc(std::size_t n) { return fails_now() ? nullptr : SYSTEM_ALLOC(malloc)(n); }
extern "C" NOT_TRACED void* calloc(std::size_t count, std::size_t n) {
    return fails_now() ? nullptr : SYSTEM_ALLOC(calloc)(count, n);
}
// realloc(p, 0) frees p: no allocation.
extern "C" NOT_TRACED void* realloc(void* p, std::size_t n) {
    return n != 0 && fails_now() ? nullptr : SYSTEM_ALLOC(realloc)(p, n);
}

void* operator new(std::size_t n) { return allocate(n, 0); }
void* operator new[](std::size_t n) { return allocate(n, 0); }
void* operator new(std::size_t n, std::align_val_t a) {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t n, std::align_val_t a) {
    return allocate(n, static_cast<std::size_t>(a));
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    try {
        return allocate(n, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// A console that allocates nothing once made: its output goes into room reserved in advance
// (what does not fit is dropped), its lines into a buffer reserved as large as a piece.
class QuietConsole : public Console {
public:
    explicit QuietConsole(std::string input) : input_(std::move(input)) {
        output_.reserve(kRoom);
        line_reader(*this).reserve(kLinePiece + 1);
    }

    void write(std::string_view text) override { append(text); }
    void clear() override { append("<clear>"); }
    void pause() override { append("<pause>"); }
    void wait(int) override {}
    void start_colours() override {}
    bool read_line(std::string& out) override {
        if (at_ >= input_.size()) return false;
        std::size_t nl = input_.find('\n', at_);
        std::size_t end = nl == std::string::npos ? input_.size() : nl + 1;
        out.assign(input_, at_, end - at_);
        if (nl == std::string::npos) out.push_back('\n');
        at_ = end;
        return true;
    }

    const std::string& output() const { return output_; }

private:
    static constexpr std::size_t kRoom = std::size_t{1} << 20;
    void append(std::string_view text) {
        if (output_.size() + text.size() <= kRoom) output_.append(text);
    }

    std::string input_;
    std::size_t at_ = 0;
    std::string output_;
};

enum class End { input, farewell, exhausted };

struct Outcome {
    End end = End::input;
    std::string output;
};

// One session; the n-th allocation fails (0: none).
Outcome run_session(const std::string& input, long n) {
    Outcome o;
    QuietConsole qc(input);
    Console* before = current_console();
    set_console(&qc);
    allocations = 0;
    fail_at = n;
    failed = false;
    counting = true;
    try {
        main_menu_session();
        o.end = End::farewell;
    } catch (const EndOfInput&) {
        o.end = End::input;
    } catch (const std::bad_alloc&) {
        // What numkit_main does: the terminal put back, "memory exhausted", status 1.
        o.end = End::exhausted;
    }
    counting = false;
    set_console(before);
    o.output = qc.output();
    return o;
}

struct Session {
    const char* name;
    std::string input;
    int threads = 1;  // the kernels' threads, in the child processes only
};

// A product large enough for two threads: the kernels start their worker on the way.
std::string product_on_two_threads() {
    std::string in = "7\n1\n128 128\n128 128\n";
    for (int i = 0; i < 2 * 128 * 128; ++i) in += i % 7 == 0 ? "1\n" : "2 ";
    return in + "0\n0\n";
}

std::vector<Session> sessions() {
    return {
        {"Determinant", "1\n3\n2 0 1 1 3 2 1 1 1\n1\n-2\n0\n0\n"},
        {"PolynomialRoots", "2\n3\n1 -6 11 -6\n\n2\n4\n1 0 0 0 1\n\n0\n"},
        {"LinearSystem", "3\n2\n2 1 1 3\n3 5\n0\n0\n"},
        {"FixedItems", "4\n9\nx\n0\n"},
        {"Hurwitz", "5\n3\n1 2 3 4\n2\n-1 2 3\n1 2 3\n0\n0\n"},
        {"Statistics", "6\n1\n3\n1 2 3\n2 4.5 6\n6\n0\n0\n"},
        {"MatrixProduct", "7\n1\n2 3\n3 2\n1 2 3 4 5 6\n1 2 3 4 5 6\n0\n0\n"},
        {"MatrixPower", "7\n2\n2\n1 1 0 1\n3\n2\n2\n1 2 3 4\n0\n0\n0\n"},
        {"Inverse", "7\n3\n2\n4 7 2 6\n4\n2\n1 2 3 4\n2\n1 0 0 1\n0\n0\n"},
        {"FullConvolution", "8\n1\n3\n1 2 3\n2\n1 1\n4\na\n0\nY\n5\n0\nn\n0\n0\n"},
        {"SegmentedConvolution",
         "8\n2\nY\n8\n2\n1 1\n0\n0\n0\n0\n0\n0\n2\nn\n5\n1 2 3 4 5\n2\n2\n1 -1\n0\n0\n0\n0\n0\n0\n"},
        {"RefusalsAndBadInput",
         "1\n100000\n0\n3\n-1\nx\n100000\n0\n6\n1\n99999999\n2\n1 y 2\n3\n4 5\n"
         "7\n1\n1 2\n3 1\n1 2\n2 1\n5 6\n7 8\n0\n0\n"},
        {"ProductOnTwoThreads", product_on_two_threads(), 2},
    };
}

long stride() {
    const char* s = std::getenv("NUMKIT_ALLOC_STRIDE");
    long v = s ? std::atol(s) : 1;
    return v > 0 ? v : 1;
}

// The refusals a transcript holds.
long refusals_in(const std::string& out) {
    long count = 0;
    for (const std::string& text : {std::string(kTooLarge), std::string("亲，阶数太大，内存放不下！")})
        for (std::size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1))
            ++count;
    return count;
}

// A run in a child process of its own, where nothing has been made yet (what numkit's first
// session meets): how it ended, as the child saw it. The child exits through exit(), so the
// sanitizer build checks it for leaks, which fail it with a status of its own.
struct Fresh {
    int status = -1;
    long allocations = 0;
    long refusals = 0;
    bool failed = false;
    bool console_back = false;
    End end = End::input;
};

Fresh run_fresh(const Session& s, long n) {
    Fresh f;
    int fds[2];
    if (pipe(fds) != 0) return f;
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        set_kernel_threads(s.threads);
        Outcome o = run_session(s.input, n);
        Fresh r;
        r.allocations = allocations;
        r.refusals = refusals_in(o.output);
        r.failed = failed;
        r.console_back = current_console() == nullptr;
        r.end = o.end;
        bool sent = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        std::exit(sent ? 0 : 3);
    }
    close(fds[1]);
    Fresh got;
    bool read_all = read(fds[0], &got, sizeof got) == static_cast<ssize_t>(sizeof got);
    close(fds[0]);
    waitpid(pid, &f.status, 0);
    if (read_all) {
        int status = f.status;
        f = got;
        f.status = status;
    }
    return f;
}

class AllocationFailure : public ::testing::TestWithParam<Session> {
protected:
    static void SetUpTestSuite() {
        set_graphics_backend(GraphicsBackend::headless);
        set_memory_budget(1 << 20);
        set_kernel_threads(1);
        cpu_info();  // as numkit reads it, before any session
    }
    static void TearDownTestSuite() {
        set_memory_budget(-1);
        set_kernel_threads(0);
    }
};

}  // namespace

TEST_P(AllocationFailure, EveryFailureEndsAsARefusalOrACleanEnd) {
    const Session& s = GetParam();
    // In child processes forked before any session ran, each failing one allocation of its
    // first session, as numkit's one session meets them.
    Fresh first = run_fresh(s, 0);
    ASSERT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.status;
    ASSERT_EQ(first.end, End::farewell) << "the session itself does not reach the farewell";
    long exhausted = 0, refusals = 0;
    for (long n = 1; n <= first.allocations; n += stride()) {
        Fresh f = run_fresh(s, n);
        ASSERT_FALSE(WIFSIGNALED(f.status))
            << "allocation " << n << ": killed by signal " << WTERMSIG(f.status);
        ASSERT_TRUE(WIFEXITED(f.status) && WEXITSTATUS(f.status) == 0)
            << "allocation " << n << ": status " << f.status;
        ASSERT_TRUE(f.failed) << "allocation " << n << " never came";
        ASSERT_TRUE(f.console_back) << "the console was not put back";
        if (f.end == End::exhausted)
            ++exhausted;
        else if (f.refusals > first.refusals)
            ++refusals;
        else  // nothing may swallow a failed allocation
            ADD_FAILURE() << "allocation " << n << " failed without a refusal";
    }
    std::printf("%s: %ld allocations, %ld refused, %ld ended as memory exhausted\n", s.name,
                first.allocations, refusals, exhausted);

    // Again in this process, run after run: what earlier runs left behind (a capacity kept)
    // spares later ones some allocations, and a few never come. Only on one thread: a child
    // forked after this process had started the kernels' workers would wait for them.
    if (s.threads > 1) return;
    Outcome clean = run_session(s.input, 0);
    const long total = allocations;
    const long refused_anyway = refusals_in(clean.output);
    for (long n = 1; n <= total; n += stride()) {
        Outcome o = run_session(s.input, n);
        ASSERT_EQ(current_console(), nullptr) << "the console was not put back";
        if (!failed)
            EXPECT_EQ(o.output, clean.output) << "allocation " << n;
        else if (o.end != End::exhausted && refusals_in(o.output) <= refused_anyway)
            ADD_FAILURE() << "allocation " << n << " of " << total << " failed without a refusal";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, AllocationFailure, ::testing::ValuesIn(sessions()),
                         [](const auto& info) { return std::string(info.param.name); });

// What the user sees: the refusal where the size was typed, and the size asked again.
TEST(AllocationFailure, IsRefusedWhereTheSizeWasTyped) {
    set_graphics_backend(GraphicsBackend::headless);
    set_kernel_threads(1);
    // What is made once per process (the kernels' sizes, read from the system) is made first.
    run_session("1\n2\n1 2 3 4\n0\n0\n", 0);
    // The determinant's matrix: its own refusal, then the order again; 2 then gives a value.
    Outcome det = run_session("1\n3\n2\n1 2 3 4\n0\n0\n", 1);
    EXPECT_NE(det.output.find("输入0退出，请输入行列式的阶数: <clear>亲，阶数太大，内存放不下！ "
                              "亲，您输入无效了无效的数！ 输入0退出，请重新输入行列式的阶数: "
                              "请输入行列式：\n"),
              std::string::npos)
        << det.output;
    EXPECT_NE(det.output.find("该行列式的值是-2.000000\n"), std::string::npos);
    // The linear system's first matrix: the common refusal, then the order again.
    Outcome sys = run_session("3\n3\n1\n2\n4\n0\n0\n", 1);
    EXPECT_NE(sys.output.find(std::string("本程序可以计算出 解: ") + kTooLarge + "请输入系数矩阵：\n"),
              std::string::npos)
        << sys.output;
    set_kernel_threads(0);
}
