// Long computations: how far they are, and their cancellation by an interrupt (Ctrl-C).
//
// A screen puts a Progress around a computation. While it lives, the kernels say between
// their blocks how far they are (progress_update), and once the computation has run for half
// a second a ticker thread shows a status line on the console a few times a second
// (Console::status): what is computed, the share done, the time taken and the time left.
// The share comes from the kernels' work, never from the clock.
//
// Reads and pauses inside a computation hold it (ProgressHold, taken by the console
// primitives): its clock stops, the status line goes away, and an interrupt there is an
// interrupt at a prompt.
//
// In an interactive session an interrupt while a computation runs is taken as its
// cancellation: the signal handler only changes a flag, the worker threads skip the parts of
// the block not yet begun, and on the screen's thread the block's end (run_parts), the next
// progress_update, read or pause throws Cancelled. That unwinds, every buffer freed by its
// destructor, to run_screen, which says so and starts the screen again at its first prompt.
#pragma once

#include <string>

// Thrown on the screen's thread when the running computation was cancelled.
struct Cancelled {};

// A computation, shown as `what` (e.g. "正在计算行列式…"). Made and ended on the screen's
// thread; an inner Progress (a kernel that shows its own inside a screen's) adds nothing,
// the outer one's text stays. Its end takes the status line away, before the result is
// printed.
class Progress {
public:
    explicit Progress(const char* what);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
};

// While it lives, progress_update's 0 ... total fills the share [from, to] of the enclosing
// range (the whole computation, or an enclosing stage): one of several kernels in a row.
class ProgressStage {
public:
    ProgressStage(double from, double to);
    ~ProgressStage();
    ProgressStage(const ProgressStage&) = delete;
    ProgressStage& operator=(const ProgressStage&) = delete;

private:
    double base_;
    double span_;
};

// Between blocks, on the screen's thread: `done` of `total` units of the kernel's work are
// finished. Cheap (an atomic store). Throws Cancelled when the computation was cancelled.
// Outside any Progress it does nothing.
void progress_update(double done, double total);

// Throws Cancelled when the running computation was cancelled: for long loops inside one that
// are no kernel's (printing a large result). Outside any Progress it does nothing.
void progress_check();

// Whether the running computation was cancelled: the worker threads' part loops look here
// and skip their remaining parts. Any thread; one atomic load.
bool progress_cancelled();

// Whether an interrupt may cancel a computation: only in an interactive session (standard
// input and output terminals); a script cannot get back in step. Set once at start.
void progress_allow_cancel(bool allowed);

// Called from the system's interrupt handler (a signal handler on Linux, the console's
// control handler on Windows): touches only lock-free atomics. True when the interrupt was
// taken as the cancellation of the computation that is running, or of what is typed in a
// screen (below); false when it should end numkit as before: nothing to cancel (a pause, the
// main menu, a screen's prompt with nothing typed since it was shown), the session is
// scripted, a cancellation is still on its way, or it comes within a second of the last one.
bool progress_take_interrupt();

// What is typed in a screen, for the interrupt handler: an interrupt while a read waits
// abandons the screen's input when, since the screen began or last cleared the console, a
// line was taken, or the line being typed is not empty. The read then throws Cancelled and
// run_screen starts the screen again.
//
// The line reader says when it waits for a line and when it took one; the terminal's line
// editor whether its line is empty (atomic stores, any thread).
void typed_read_waiting(bool waiting);
void typed_line_taken();
void typed_line_editing(bool not_empty);
// The console was cleared: a new pass of the screen, nothing typed in it yet.
void typed_screen_cleared();
// On the reading thread, where the read waits: true once, when an interrupt abandoned what
// was typed; the read then puts the cursor on a fresh line and throws Cancelled.
bool typed_take_cancel();
// Whether an interrupt has abandoned what was typed and the read has not yet seen it (any
// thread; one atomic load): a console whose read the interrupt does not end wakes it.
bool typed_cancel_pending();

// The console primitives that wait for the person or the input (reads, pauses) hold the
// running computation while they do; a cancellation already asked for is thrown first.
class ProgressHold {
public:
    ProgressHold();
    ~ProgressHold();
    ProgressHold(const ProgressHold&) = delete;
    ProgressHold& operator=(const ProgressHold&) = delete;

private:
    bool holding_ = false;
};

// The text shown for a computation: what, how far, the time taken and the time left, e.g.
// "正在计算行列式… 37%  已用 12 秒，约剩 20 秒". The time left is shown once there is something
// to go on.
std::string progress_text(const char* what, double fraction, double seconds);

// Runs a screen (a menu item's procedure). When a computation in it is cancelled, prints
// "已取消。", waits a moment for it to be read and starts the screen again from its first
// prompt.
void run_screen(void (*screen)());
extern const char* const kCancelledLine;

// Cancels the running computation as an accepted interrupt does (any thread); without one
// it does nothing. For tests, and for systems whose interrupt arrives in other ways.
void progress_cancel();

// For tests: the n-th progress_update from now (1: the next) finds the computation
// cancelled, as if the interrupt had come just before it. 0 turns it off.
void progress_cancel_at_update(int n);

// From the system's stop and continue handlers (Ctrl-Z, then `fg`): the time numkit spends
// stopped is no time computing, and the status line does not count it. Lock-free atomics only.
void progress_clock_stopped();
void progress_clock_resumed();

// For tests: the next computation that shows its status finds the thread that draws it
// impossible to start, as when the system has none to give: starting it calls fail, which
// throws (std::system_error, std::bad_alloc). Null turns it off.
void progress_fail_ticker_start(void (*fail)());
