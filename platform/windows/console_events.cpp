// The ways a Windows console program ends besides returning: the console's control events
// (Ctrl-C, Ctrl-Break, the window closed), a crash, an abort, an exception nothing caught.
// Each puts the console's colours back first.
#include <csignal>
#include <cstdlib>
#include <exception>

#include "console/progress.h"
#include "platform/windows/console_state.h"

namespace windows_console {

BOOL WINAPI on_console_event(DWORD event) {
    // Ctrl-C first belongs to a computation that can be cancelled.
    if (event == CTRL_C_EVENT && progress_take_interrupt()) {
        // What was typed is abandoned: where the console's read goes on after the key (wine
        // does), an Enter ends it, and the read drops the line. Put in before the key is
        // counted as taken, so a read the key did end finds it there to drop.
        if (typed_cancel_pending() && in_console) {
            INPUT_RECORD enter[2] = {};
            for (int i = 0; i < 2; ++i) {
                enter[i].EventType = KEY_EVENT;
                enter[i].Event.KeyEvent.bKeyDown = i == 0;
                enter[i].Event.KeyEvent.wRepeatCount = 1;
                enter[i].Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
                enter[i].Event.KeyEvent.uChar.UnicodeChar = L'\r';
            }
            DWORD written = 0;
            WriteConsoleInputW(in_handle, enter, 2, &written);
        }
        InterlockedIncrement(&console_events_taken);
        return TRUE;
    }
    console_event_ends = 1;
    restore_console_raw();
    // Ctrl-C and Ctrl-Break end numkit with STATUS_CONTROL_C_EXIT, as the system's own
    // handler does on Windows (wine's would say 0). Closing the window, logging off and
    // shutting down: the system ends the process once the handlers ran.
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(kCtrlCExit);
    return FALSE;
}

}  // namespace windows_console

using namespace windows_console;

namespace {

// A crash or an abort: the colours back before the process ends. The handler is reset, so the
// fault that recurs (or abort going on) ends numkit with the status it would have had.
void on_fatal_signal(int sig) {
    restore_console_raw();
    std::signal(sig, SIG_DFL);
}

std::terminate_handler previous_terminate = nullptr;

void on_terminate() {
    restore_console_raw();
    if (previous_terminate) previous_terminate();
    std::abort();
}

}  // namespace

void install_terminal_signal_handlers() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    // A crash, an abort or an exception nothing caught puts the colours back too.
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, on_fatal_signal);
    if (!previous_terminate) previous_terminate = std::set_terminate(on_terminate);
}
