// Long computations in-process: the status text, the interrupt's rules, and cancellation,
// which stops a kernel (its threads included), frees what it made and brings the screen back
// to its first prompt, after which the screen computes as if nothing had happened.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <complex>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "console/progress.h"
#include "linalg/determinant.h"
#include "linalg/elimination.h"
#include "linalg/kernel_threads.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_io.h"
#include "linalg/matrix_menu.h"
#include "linalg/product.h"
#include "poly/hurwitz.h"
#include "poly/integer_power.h"
#include "poly/polynomial.h"
#include "poly/polynomial_roots.h"
#include "poly/root_polish.h"
#include "signal/convolution.h"
#include "tests/dialogue.h"
#include "tests/cpu_profiles.h"

// Run again as if on each processor profile (make test's CpuProfile.*).
NUMKIT_ON_EVERY_CPU("CancelledKernel.*");
NUMKIT_ON_EVERY_CPU("*CancelScreen*");
NUMKIT_ON_EVERY_CPU("Interrupt.*");
NUMKIT_ON_EVERY_CPU("ProgressText.*");

namespace {

const std::string kCancelMark = std::string(kCancelledLine) + "<wait 1000>";

// A matrix with entries that keep every pivot non-zero.
Matrix test_matrix(int rows, int cols) {
    Matrix m(rows, cols);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) m[i][j] = ((i * 7 + j * 13) % 17) - 8 + (i == j ? 40 : 0);
    return m;
}

}  // namespace

TEST(ProgressText, ShareTimeTakenAndTimeLeft) {
    struct Case {
        double fraction, seconds;
        const char* text;
    };
    const Case cases[] = {
        {0.375, 12.4, "正在计算行列式… 37%  已用 12 秒，约剩 21 秒"},
        {0.0, 3.0, "正在计算行列式… 0%  已用 3 秒"},         // nothing to go on yet
        {0.5, 0.6, "正在计算行列式… 50%  已用 1 秒"},          // too early to tell
        {0.999, 5.0, "正在计算行列式… 99%  已用 5 秒，约剩 1 秒"},  // never "0 秒" left
        {1.0, 7.0, "正在计算行列式… 100%  已用 7 秒"},
        {0.25, 150.0, "正在计算行列式… 25%  已用 2 分 30 秒，约剩 7 分 30 秒"},
        {1e-300, 2.0, "正在计算行列式… 0%  已用 2 秒，约剩 16666666 分 40 秒"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(progress_text("正在计算行列式…", c.fraction, c.seconds), c.text)
            << c.fraction << " " << c.seconds;
}

TEST(Interrupt, CancelsOnlyARunningComputationOfAnInteractiveSession) {
    progress_allow_cancel(false);
    {
        Progress p("…");
        EXPECT_FALSE(progress_take_interrupt()) << "a scripted session ends on an interrupt";
    }
    progress_allow_cancel(true);
    EXPECT_FALSE(progress_take_interrupt()) << "no computation runs";
    {
        Progress p("…");
        EXPECT_TRUE(progress_take_interrupt());
        EXPECT_TRUE(progress_cancelled());
        EXPECT_FALSE(progress_take_interrupt()) << "the second interrupt must end numkit";
        EXPECT_THROW(progress_update(1, 2), Cancelled);
    }
    EXPECT_FALSE(progress_cancelled());
    {
        Progress p("…");
        EXPECT_FALSE(progress_take_interrupt()) << "within a second of the last cancellation";
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        EXPECT_TRUE(progress_take_interrupt());
        EXPECT_THROW(progress_update(1, 2), Cancelled);
    }
    progress_allow_cancel(false);
}

// While a read or a pause inside the computation waits, an interrupt is one at a prompt.
TEST(Interrupt, AReadOrPauseInsideAComputationIsAPrompt) {
    progress_allow_cancel(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // clear of any earlier one
    Progress p("…");
    {
        ProgressHold hold;
        EXPECT_FALSE(progress_take_interrupt());
    }
    EXPECT_FALSE(progress_cancelled());
    progress_update(1, 2);  // runs on
    EXPECT_TRUE(progress_take_interrupt()) << "and once the computation goes on, it cancels";
    EXPECT_THROW(progress_update(1, 2), Cancelled);
    progress_allow_cancel(false);
}

// What is typed in a screen, abandoned by an interrupt at a waiting read: a half-typed line
// or a line taken since the screen was shown (or last cleared), never nothing.
void typed_rules_screen() {
    typed_read_waiting(true);
    EXPECT_FALSE(progress_take_interrupt()) << "nothing typed since the screen was shown";
    typed_line_editing(true);
    EXPECT_TRUE(progress_take_interrupt()) << "a half-typed line";
    EXPECT_FALSE(progress_take_interrupt()) << "the second interrupt must end numkit";
    EXPECT_TRUE(typed_take_cancel());
    EXPECT_FALSE(typed_take_cancel()) << "taken once";
    typed_read_waiting(false);
    EXPECT_EQ(read_int(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_FALSE(progress_take_interrupt()) << "no read waits (a pause)";
    typed_read_waiting(true);
    EXPECT_TRUE(progress_take_interrupt()) << "a line taken in this screen";
    EXPECT_TRUE(typed_take_cancel());
    clear_screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_FALSE(progress_take_interrupt()) << "a clear begins the screen's next pass";
    typed_read_waiting(false);
}

TEST(Interrupt, AbandonsWhatIsTypedInAScreenOnly) {
    progress_allow_cancel(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // clear of any earlier one
    typed_read_waiting(true);
    typed_line_editing(true);
    EXPECT_FALSE(progress_take_interrupt()) << "outside a screen: the main menu";
    typed_line_editing(false);
    typed_read_waiting(false);
    std::string out = run_with_input("2\n", [] { run_screen(typed_rules_screen); });
    EXPECT_EQ(out, "<clear>");
    progress_allow_cancel(false);
}

// A cancellation asked for while a read or a pause is on its way is honoured there, and the
// input stays where it was.
TEST(Interrupt, ACancellationPendingAtAReadIsThrownThere) {
    std::string out = run_with_input("1\n2\n", [] {
        EXPECT_EQ(read_int(), 1);
        {
            Progress p("…");
            progress_cancel();
            EXPECT_THROW(read_int(), Cancelled);
            EXPECT_THROW(pause_screen(), Cancelled);
        }
        EXPECT_EQ(read_int(), 2);
    });
    EXPECT_EQ(out, "");
}

// A large result printed inside a computation stops with it, a piece at a time.
TEST(Interrupt, PrintingALargeResultStopsAtTheNextPiece) {
    MemoryConsole mc("");
    Console* before = current_console();
    set_console(&mc);
    {
        Progress p("…");
        Matrix m(2000, 100);
        progress_cancel();
        EXPECT_THROW(print_matrix(m, 2000, 100, 2, "  "), Cancelled);
    }
    set_console(before);
    EXPECT_GT(mc.output().size(), 0u);
    EXPECT_LT(mc.output().size(), 100000u) << "the whole result was printed";
}

// The worker threads skip the parts not yet begun, and the caller never takes the rest for a
// result; the threads serve the next computation as before.
TEST(CancelledKernel, PartsNotYetBegunAreSkipped) {
    for (int threads : {1, 4}) {
        set_kernel_threads(threads);
        std::atomic<int> ran{0};
        {
            Progress p("…");
            EXPECT_THROW(run_parts(64,
                                   [&](int part) {
                                       ran.fetch_add(1);
                                       if (part == 3) progress_cancel();
                                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                   }),
                         Cancelled);
        }
        EXPECT_LT(ran.load(), 64) << threads << " threads";
        ran = 0;
        run_parts(64, [&](int) { ran.fetch_add(1); });
        EXPECT_EQ(ran.load(), 64);
    }
    set_kernel_threads(0);
}

// Every kernel stops at the block where the cancellation finds it; under the sanitizers this
// also shows that nothing it made is left behind. The next run gives the same bits as one that
// was never interrupted.
TEST(CancelledKernel, EveryKernelStopsAndTheNextRunIsUnchanged) {
    constexpr int n = 300;
    struct Kernel {
        const char* name;
        double (*run)();
    };
    const Kernel kernels[] = {
        {"determinant",
         [] {
             Matrix a = test_matrix(n, n);
             return determinant_by_elimination(a, n);
         }},
        {"pivoted elimination",
         [] {
             Matrix a = test_matrix(n, n);
             std::vector<int> swaps(n);
             return eliminate_forward_pivoting(a, n, swaps.data()) ? a[n - 1][n - 1] : -1.0;
         }},
        {"Gauss-Jordan",
         [] {
             Matrix c = test_matrix(n, n + 7);
             return gauss_jordan(c, n, n + 7, nullptr) ? c[n - 1][n + 3] : -1.0;
         }},
        {"product",
         [] {
             // Terms in runs of at most 512: at least four updates whatever the sizes.
             constexpr int depth = 4 * 512;
             Matrix a = test_matrix(n, depth), b = test_matrix(depth, n), r(n, n);
             multiply_into(a, n, depth, b, n, r);
             return r[n - 1][n - 2];
         }},
    };
    for (int threads : {1, 4}) {
        set_kernel_threads(threads);
        for (const Kernel& k : kernels) {
            const double whole = k.run();
            for (int at : {1, 2, 3}) {
                Progress p("…");
                progress_cancel_at_update(at);
                EXPECT_THROW(k.run(), Cancelled) << k.name << " at update " << at;
            }
            Progress p("…");
            EXPECT_EQ(k.run(), whole) << k.name;
        }
    }
    set_kernel_threads(0);
}

namespace {

struct CancelCase {
    const char* name;
    void (*screen)();
    std::string pass;   // what the screen reads up to the computation
    std::string rest;   // and after it, to its exit
    int cancel_at;      // the progress_update that finds the computation cancelled
    const char* next;   // what the uncancelled run prints where the cancelled one stopped
    bool line_open = false;  // the screen had left a line unfinished there
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class CancelScreen : public ::testing::TestWithParam<CancelCase> {};

// An order-80 determinant whose first pivot is 1e-14: its check runs the pivoted elimination
// after the elimination's own blocks (two of 64 pivots here, so the third update is the
// check's).
std::string small_first_pivot_order_80() {
    std::string s = "80\n";
    for (int i = 0; i < 80; ++i)
        for (int k = 0; k < 80; ++k)
            s += i + k == 0 ? "1e-14 " : std::to_string((i * 7 + k * 3) % 19 - 9 + (i == k) * 40) + " ";
    return s + "\n";
}

}  // namespace

// The screen, cancelled at the given block, prints what it would have up to there, the
// cancel line, and starts again from its first prompt; run again on the same input it gives
// exactly the uncancelled dialogue.
TEST_P(CancelScreen, StopsSaysSoAndStartsAgainAtItsFirstPrompt) {
    const CancelCase& c = GetParam();
    const std::string whole = dialogue(c.pass + c.rest, c.screen);
    std::string cancelled = run_with_input(c.pass + c.pass + c.rest, [&] {
        progress_cancel_at_update(c.cancel_at);
        run_screen(c.screen);
    });
    const std::string after = kCancelMark + whole;
    ASSERT_GE(cancelled.size(), after.size()) << cancelled;
    ASSERT_EQ(cancelled.substr(cancelled.size() - after.size()), after) << cancelled;
    std::string before = cancelled.substr(0, cancelled.size() - after.size());
    // A line the screen left open is ended before the cancel line.
    if (c.line_open) {
        ASSERT_FALSE(before.empty());
        ASSERT_EQ(before.back(), '\n');
        before.pop_back();
    }
    ASSERT_EQ(whole.compare(0, before.size(), before), 0) << "printed before it stopped:\n"
                                                          << before;
    EXPECT_EQ(whole.compare(before.size(), std::string(c.next).size(), c.next), 0)
        << "stopped before: " << whole.substr(before.size(), 80);
}

INSTANTIATE_TEST_SUITE_P(
    EveryLongScreen, CancelScreen,
    ::testing::Values(
        CancelCase{"Determinant", determinant_screen, "3\n2 0 1 1 3 2 1 1 1\n", "0\n", 1,
                   "该行列式的值是"},
        CancelCase{"DeterminantInItsCheck", determinant_screen, small_first_pivot_order_80(),
                   "0\n", 3, "该行列式的值是"},
        // After the pause between forward and backward elimination.
        CancelCase{"LinearSystem", linear_system_screen, "2\n2 1 1 1\n3 2\n", "0\n", 2,
                   "结果增广矩阵是"},
        CancelCase{"Inverse", inverse_screen, "2\n2 1 1 1\n", "", 1, "<pause>"},
        CancelCase{"Multiply", multiply_screen, "2 2\n2 2\n1 2 3 4\n5 6 7 8\n", "", 1,
                   "AxB矩阵结果是"},
        CancelCase{"PowerAtTheSecondProduct", power_screen, "2\n1 1 1 0\n4\n", "", 2,
                   "AxB矩阵结果是"},
        // The roots are printed once all are found.
        CancelCase{"RootsAfterTwoRoots", polynomial_roots_screen, "5\n1 -15 85 -225 274 -120\n",
                   "\n", 3, "实数解是:1.0000"},
        CancelCase{"RootsOfAComplexPair", polynomial_roots_screen, "4\n1 0 0 0 1\n", "\n", 2,
                   "\n X1="},
        CancelCase{"Hurwitz", hurwitz_screen, "3\n1 6 11 6\n", "0\n", 1, "D1="},
        // The column of h leaves its line open after a tab.
        CancelCase{"FullConvolution", full_convolution_screen, "2\n1 2\n2\n1 1\n3\n", "0\nN\n",
                   1, "AxB矩阵结果是", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Inside a sub-menu, a cancelled screen starts again itself: the sub-menu is not drawn.
TEST(CancelScreen, InASubMenuTheScreenStartsAgainNotTheMenu) {
    const std::string power = "2\n1 1 1 0\n3\n";
    std::string out = run_with_input("2\n" + power + power + "0\n", [] {
        progress_cancel_at_update(1);
        matrix_menu();
    });
    auto at = out.find(kCancelMark);
    ASSERT_NE(at, std::string::npos) << out;
    const std::string start = "<clear>\t请输入 A方阵的阶数：";
    EXPECT_EQ(out.compare(at + kCancelMark.size(), start.size(), start), 0)
        << out.substr(at);
    EXPECT_NE(out.find("最终结果是：\n3.000  2.000  \n2.000  1.000  \n", at), std::string::npos)
        << out.substr(at);
}

// A root search of a high degree is long even alone: Newton's iteration (here on x^4 + 1,
// which has no real root) stops within a few steps of a cancellation, not after its bound.
TEST(CancelledKernel, NewtonsIterationStopsBetweenItsSteps) {
    poly_degree = 4;
    poly_coeffs = {1, 0, 0, 0, 1};
    Progress p("…");
    progress_cancel();
    EXPECT_THROW(newton_root(0.5), Cancelled);
}

// One sweep of the simultaneous iteration costs O(n^2), one division by x - r O(n^2) too:
// both say how far they are within it (once per approximation, once per quotient term), so
// a cancellation stops them there, and the next run gives the same bits.
TEST(CancelledKernel, RootSearchesStopWithinOneSweep) {
    constexpr int n = 64;
    std::vector<double> a(n + 1, 0.0);
    for (int k = 0; k <= n; ++k) a[k] = (k * 7) % 11 - 5 + (k == 0 ? 10 : 0);
    struct Kernel {
        const char* name;
        std::vector<std::complex<double>> (*run)(const std::vector<double>&);
    };
    const Kernel kernels[] = {
        {"simultaneous",
         [](const std::vector<double>& c) { return simultaneous_roots(c.data(), n); }},
        {"deflation",
         [](const std::vector<double>& c) {
             std::vector<double> p = c, d(n + 1, 0.0);
             d[0] = 1;
             d[1] = -0.5;
             std::vector<double> q = deflate_linear(p.data(), d.data(), n);
             return std::vector<std::complex<double>>(q.begin(), q.end());
         }},
    };
    for (const Kernel& k : kernels) {
        const std::vector<std::complex<double>> whole = k.run(a);
        for (int at : {1, 2, n / 2}) {  // all within the first sweep, or the one division
            Progress p("…");
            progress_cancel_at_update(at);
            EXPECT_THROW(k.run(a), Cancelled) << k.name << " at update " << at;
        }
        Progress p("…");
        EXPECT_EQ(k.run(a), whole) << k.name;
    }
}

namespace {

// A console with a status line: the lines the ticker drew, in order ("" takes it away).
class StatusConsole : public MemoryConsole {
public:
    using MemoryConsole::MemoryConsole;
    void status(std::string_view text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!text.empty() && refuse_lines > 0) {
            --refuse_lines;
            throw std::bad_alloc();
        }
        lines_.emplace_back(text);
    }
    bool shows_status() const override { return true; }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

    // Lines from now whose drawing finds no memory.
    int refuse_lines = 0;

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Waits for the ticker to draw a line (it does after half a second).
bool status_drawn(StatusConsole& sc) {
    for (int i = 0; i < 400 && sc.lines().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return !sc.lines().empty();
}

}  // namespace

// A computation whose status line cannot be started (no thread to be had, or no memory for
// it) is refused like a size too large, and leaves nothing behind: the screen asks again and
// computes, an interrupt at the prompts after it is one at a prompt, and the next
// computation shows its status line and takes it away.
TEST(ProgressStart, ATickerThatCannotStartLeavesNothingBehind) {
    struct Case {
        const char* name;
        void (*fail)();
    };
    const Case cases[] = {
        {"no thread",
         [] { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
        {"no memory", [] { throw std::bad_alloc(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress_allow_cancel(true);
        StatusConsole sc("2\n1 2 3 4\n2\n1 2 3 4\n0\n");
        Console* before = current_console();
        set_console(&sc);
        progress_fail_ticker_start(c.fail);
        try {
            determinant_screen();
        } catch (...) {
            set_console(before);
            progress_allow_cancel(false);
            FAIL() << "the failed start escaped the screen";
        }
        const std::string refused = "请输入行列式：\n你刚输入的行列式是：\n1.00  2.00  \n3.00  4.00  \n"
                                    "<clear>亲，阶数太大，内存放不下！ 亲，您输入无效了无效的数！ "
                                    "输入0退出，请重新输入行列式的阶数: 请输入行列式：\n";
        EXPECT_NE(sc.output().find(refused), std::string::npos) << sc.output();
        EXPECT_NE(sc.output().find("该行列式的值是-2.000000\n<pause>"), std::string::npos)
            << sc.output();
        EXPECT_FALSE(progress_take_interrupt()) << "at a prompt an interrupt ends numkit";
        EXPECT_FALSE(progress_cancelled());

        {
            Progress p("正在计算…");
            progress_update(1, 4);
            ASSERT_TRUE(status_drawn(sc)) << "no status line";
            EXPECT_EQ(sc.lines().front().rfind("正在计算… 25%  已用 ", 0), 0u) << sc.lines().front();
            progress_cancel();
            EXPECT_THROW(progress_update(2, 4), Cancelled);
        }
        EXPECT_EQ(sc.lines().back(), "") << "the status line stayed";
        EXPECT_FALSE(progress_take_interrupt());
        set_console(before);
        progress_allow_cancel(false);
    }
}

// A status line the ticker has no memory for is left out; the computation and the lines after
// it go on.
TEST(ProgressStart, AStatusLineWithoutMemoryIsLeftOut) {
    StatusConsole sc("");
    sc.refuse_lines = 1;
    Console* before = current_console();
    set_console(&sc);
    {
        Progress p("正在计算…");
        progress_update(1, 2);
        EXPECT_TRUE(status_drawn(sc)) << "no line after the one left out";
        progress_update(2, 2);
    }
    set_console(before);
    ASSERT_GE(sc.lines().size(), 2u);
    EXPECT_EQ(sc.lines()[0].rfind("正在计算… 50%  已用 ", 0), 0u) << sc.lines()[0];
    EXPECT_EQ(sc.lines()[1], "");
}

// Powers of a high degree are long too: a run of many powers looks at Ctrl-C between its
// blocks, and the exact power (1.5^34 lies on a rounding boundary) within its products.
TEST(CancelledKernel, PowersStopWithinTheirWork) {
    std::vector<double> powers;
    const double exact = integer_power(1.5, 34);
    {
        Progress p("…");
        progress_cancel();
        EXPECT_THROW(integer_power(1.5, 34), Cancelled);
        EXPECT_THROW(integer_powers(-3.0, 1 << 18, powers), Cancelled);
    }
    Progress p("…");
    EXPECT_EQ(integer_power(1.5, 34), exact);
}
