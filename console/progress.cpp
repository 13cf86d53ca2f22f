#include "console/progress.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

#include "console/console.h"

const char* const kCancelledLine = "已取消。\n";

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kShowAfter = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);
// A hold shorter than this (a pause or read that does not wait: a script) leaves the run of
// computing as it was.
constexpr auto kShortHold = std::chrono::milliseconds(100);
// The line comes back after a hold no sooner than this after it was last drawn.
constexpr auto kRedrawAfterHold = std::chrono::milliseconds(50);
constexpr long long kSecondInterruptNs = 1000000000LL;

// What the interrupt handler sees and changes: lock-free atomics only.
enum : int { kIdle, kComputing, kCancelled };
std::atomic<int> state{kIdle};
std::atomic<bool> cancel_allowed{false};
std::atomic<long long> last_taken_ns{0};  // when an interrupt last cancelled; 0: never
std::atomic<double> fraction{0.0};
// Time spent stopped (Ctrl-Z) since start, and when the stop began (0: not stopped).
std::atomic<long long> stopped_ns{0};
std::atomic<long long> stopped_at_ns{0};
// What is typed in a screen (typed_*): inside run_screen, a read waiting, a line taken in
// this pass, the edited line not empty, and an interrupt that abandoned them.
std::atomic<int> screens{0};
std::atomic<int> read_waiting{0};
std::atomic<int> line_taken{0};
std::atomic<int> line_editing{0};
std::atomic<int> input_cancelled{0};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
              std::atomic<long long>::is_always_lock_free);

// Known only to the thread that runs the computation (the screen's thread). Not thread_local:
// where thread-local storage is emulated (mingw), a thread's first touch of each takes memory
// and aborts when there is none.
int depth = 0;
bool held = false;
double base = 0.0;
double span = 1.0;
int cancel_countdown = 0;

void (*fail_ticker_start)() = nullptr;  // progress_fail_ticker_start

long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

// The clock of computing: the steady clock without the time spent stopped.
Clock::time_point run_clock() {
    return Clock::now() - std::chrono::nanoseconds(stopped_ns.load(std::memory_order_relaxed));
}

// A time of that clock on the steady clock, for waiting until it.
Clock::time_point steady_time(Clock::time_point run_time) {
    return run_time + std::chrono::nanoseconds(stopped_ns.load(std::memory_order_relaxed));
}

// Draws the status line from a thread of its own, so the time shown stays fresh however long
// one block takes. Its console calls (Console::status) are serialised with the screen's
// start, hold and end of the computation by one lock; the console keeps them apart from the
// screen's own output.
class Ticker {
public:
    void start(Console* console, const char* what) {
        {
            std::lock_guard<std::mutex> lock(m_);
            if (console && fail_ticker_start) std::exchange(fail_ticker_start, nullptr)();
            if (console && !thread_.joinable()) thread_ = std::thread([this] { run(); });
            console_ = console;
            what_ = what;
            held_ = false;
            shown_ = false;
            before_ = Clock::duration::zero();
            stretch_ = run_clock();
        }
        cv_.notify_one();
    }

    void stop() {
        {
            std::lock_guard<std::mutex> lock(m_);
            hide();
            console_ = nullptr;
        }
        cv_.notify_one();
    }

    void hold() {
        {
            std::lock_guard<std::mutex> lock(m_);
            // The console would draw it again under the prompt or the pause.
            hide();
            held_ = true;
            held_at_ = run_clock();
            last_run_ = held_at_ - stretch_;
            before_ += last_run_;
        }
        cv_.notify_one();
    }

    void resume() {
        {
            std::lock_guard<std::mutex> lock(m_);
            held_ = false;
            Clock::time_point now = run_clock();
            if (now - held_at_ < kShortHold) {
                before_ -= last_run_;
                stretch_ = now - last_run_;
            } else {
                stretch_ = now;
            }
        }
        cv_.notify_one();
    }

private:
    void hide() {
        if (shown_ && console_) console_->status({});
        shown_ = false;
    }

    void run() {
        // This thread's exception state, made now: where it is made on the first throw
        // (mingw), memory that has run out then would abort.
        (void)std::uncaught_exceptions();
        std::unique_lock<std::mutex> lock(m_);
        for (;;) {
            if (!console_) {
                cv_.wait(lock);
                continue;
            }
            Clock::time_point now = run_clock();
            if (held_) {
                cv_.wait(lock);
                continue;
            }
            if (now - stretch_ < kShowAfter) {
                cv_.wait_until(lock, steady_time(stretch_ + kShowAfter));
                continue;
            }
            // Short holds (a script's pauses) wake this thread often; the line is not redrawn
            // much more often for that.
            const auto gap = shown_ ? kRedrawEvery : kRedrawAfterHold;
            if (now - drawn_ < gap) {
                cv_.wait_until(lock, steady_time(drawn_ + gap));
                continue;
            }
            double seconds = std::chrono::duration<double>(before_ + (now - stretch_)).count();
            double f = fraction.load(std::memory_order_relaxed);
            shown_ = true;
            drawn_ = now;
            try {
                console_->status(progress_text(what_, f, seconds));
            } catch (const std::bad_alloc&) {
                // No memory for the line this time: the next one is drawn in its turn.
            }
            cv_.wait_until(lock, steady_time(drawn_ + kRedrawEvery));
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::thread thread_;
    Console* console_ = nullptr;
    const char* what_ = "";
    bool held_ = false;
    bool shown_ = false;
    Clock::time_point stretch_{};  // start of the current run of computing
    Clock::time_point held_at_{};
    Clock::time_point drawn_{};
    Clock::duration last_run_{};   // the run a hold ended
    Clock::duration before_{};     // computing before the current run
};

// Made once and never destroyed: its thread may still run while the process ends.
Ticker& ticker() {
    static Ticker* t = new Ticker;
    return *t;
}

void append_duration(std::string& out, long long s) {
    if (s < 100) {
        out += std::to_string(s) + " 秒";
    } else {
        out += std::to_string(s / 60) + " 分 " + std::to_string(s % 60) + " 秒";
    }
}

}  // namespace

std::string progress_text(const char* what, double f, double seconds) {
    if (!(f >= 0)) f = 0;
    if (f > 1) f = 1;
    std::string text = what;
    text += ' ';
    text += std::to_string(static_cast<int>(f * 100));
    text += "%  已用 ";
    // The time taken to the nearest second; the time left rounded up, never "0 秒" while
    // work remains.
    append_duration(text, std::llround(std::max(seconds, 0.0)));
    if (f > 0 && f < 1 && seconds >= 1) {
        text += "，约剩 ";
        double left = std::min(std::ceil(seconds * (1 - f) / f), 1e9);
        append_duration(text, static_cast<long long>(left));
    }
    return text;
}

Progress::Progress(const char* what) {
    if (depth > 0) {
        ++depth;
        return;
    }
    fraction.store(0.0, std::memory_order_relaxed);
    // The ticker first: when its thread cannot be made (std::system_error, std::bad_alloc,
    // refused by run_within_memory), this computation has not begun and leaves nothing behind.
    Console* c = current_console();
    ticker().start(c && c->shows_status() ? c : nullptr, what);
    depth = 1;
    base = 0.0;
    span = 1.0;
    state.store(kComputing);
}

Progress::~Progress() {
    if (--depth > 0) return;
    state.store(kIdle);
    ticker().stop();
    held = false;
    cancel_countdown = 0;
}

ProgressStage::ProgressStage(double from, double to) : base_(base), span_(span) {
    base = base_ + span_ * from;
    span = span_ * (to - from);
    if (depth > 0) fraction.store(base, std::memory_order_relaxed);
}

ProgressStage::~ProgressStage() {
    base = base_;
    span = span_;
}

void progress_update(double done, double total) {
    if (depth == 0) return;
    if (cancel_countdown > 0 && --cancel_countdown == 0) progress_cancel();
    if (state.load(std::memory_order_relaxed) == kCancelled) throw Cancelled{};
    double f = total > 0 ? done / total : 0.0;
    f = std::clamp(f, 0.0, 1.0);
    fraction.store(base + span * f, std::memory_order_relaxed);
}

void progress_check() {
    if (depth > 0 && state.load(std::memory_order_relaxed) == kCancelled) throw Cancelled{};
}

bool progress_cancelled() { return state.load(std::memory_order_relaxed) == kCancelled; }

void progress_allow_cancel(bool allowed) { cancel_allowed.store(allowed); }

bool progress_take_interrupt() {
    if (!cancel_allowed.load()) return false;
    long long now = now_ns();
    long long last = last_taken_ns.load();
    if (last != 0 && now - last < kSecondInterruptNs) return false;
    int s = kComputing;
    if (!state.compare_exchange_strong(s, kCancelled)) {
        // No computation: what is typed at the waiting read, if there is any.
        if (s != kIdle || screens.load() == 0 || !read_waiting.load()) return false;
        if (!line_taken.load() && !line_editing.load()) return false;
        int c = 0;
        if (!input_cancelled.compare_exchange_strong(c, 1)) return false;
    }
    last_taken_ns.store(now);
    return true;
}

void typed_read_waiting(bool waiting) { read_waiting.store(waiting ? 1 : 0); }
void typed_line_taken() { line_taken.store(1); }
void typed_line_editing(bool not_empty) { line_editing.store(not_empty ? 1 : 0); }
void typed_screen_cleared() { line_taken.store(0); }

bool typed_cancel_pending() { return input_cancelled.load() != 0; }

bool typed_take_cancel() {
    if (!input_cancelled.exchange(0)) return false;
    line_editing.store(0);
    return true;
}

ProgressHold::ProgressHold() {
    if (depth == 0 || held) return;
    int s = kComputing;
    if (!state.compare_exchange_strong(s, kIdle) && s == kCancelled) throw Cancelled{};
    held = true;
    holding_ = true;
    ticker().hold();
}

ProgressHold::~ProgressHold() {
    if (!holding_) return;
    held = false;
    ticker().resume();
    state.store(kComputing);
}

void run_screen(void (*screen)()) {
    // An inner screen (a menu's item) starts with nothing typed; its menu's line was taken
    // before it, and is typed again when the menu is shown again.
    struct InScreen {
        InScreen() { screens.fetch_add(1); }
        ~InScreen() {
            screens.fetch_sub(1);
            line_taken.store(0);
        }
    } in_screen;
    for (;;) {
        line_taken.store(0);
        input_cancelled.store(0);
        try {
            screen();
            return;
        } catch (const Cancelled&) {
        }
        if (output_mid_line()) print_text("\n");
        print_text(kCancelledLine);
        wait_ms(1000);
    }
}

void progress_cancel() {
    int s = kComputing;
    state.compare_exchange_strong(s, kCancelled);
}

void progress_cancel_at_update(int n) { cancel_countdown = n > 0 ? n : 0; }

void progress_clock_stopped() {
    long long expected = 0;
    stopped_at_ns.compare_exchange_strong(expected, now_ns());
}

void progress_clock_resumed() {
    long long at = stopped_at_ns.exchange(0);
    if (at != 0) stopped_ns.fetch_add(now_ns() - at);
}

void progress_fail_ticker_start(void (*fail)()) { fail_ticker_start = fail; }
