// The Windows console, or the redirected streams of a script.
//
// Each standard handle is a console or not by GetConsoleMode (the C runtime's _isatty calls
// NUL a console). At a console, text goes out as UTF-16 through WriteConsoleW and comes in
// through ReadConsoleW in the console's cooked mode, so its own line editing and history
// serve every prompt; the C runtime's stdio never touches the console. Redirected, the bytes
// are raw (text mode would stop at 0x1A): GBK when the ANSI code page is 936, UTF-8 otherwise,
// lines written with "\r\n" and "\r\n" read as "\n" like any line end.
#include "platform/terminal.h"

#include <windows.h>
#include <conio.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <string>

#include "console/progress.h"
#include "console/raw_lines.h"
#include "console/text_width.h"
#include "platform/charset.h"

namespace {

constexpr const char kPauseText[] = "请按任意键继续. . .";
constexpr WORD kColours = 0x5F;  // bright white on purple, as "color 5F"
constexpr DWORD kCtrlCExit = 0xC000013A;  // the status Ctrl-C ends a console program with

// State the console control handler needs: plain values, set before it is installed.
HANDLE in_handle = INVALID_HANDLE_VALUE;
HANDLE out_handle = INVALID_HANDLE_VALUE;
bool in_console = false;
bool out_console = false;
WORD original_attributes = 0x07;
bool have_original_attributes = false;
volatile LONG colours_set = 0;
volatile LONG at_line_start = 1;
volatile LONG output_failed = 0;
// Set by the control handler: 1 once it lets an event end numkit, counting up each time a
// computation takes Ctrl-C instead.
volatile LONG console_event_ends = 0;
volatile LONG console_events_taken = 0;
LineSource current_line_source = nullptr;

bool interactive() { return in_console && out_console; }

std::wstring widen(std::string_view text) {
    std::wstring wide;
    if (text.empty()) return wide;
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return wide;
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

void append_narrow(std::string& out, const wchar_t* w, int n, UINT cp) {
    if (n <= 0) return;
    int len = WideCharToMultiByte(cp, 0, w, n, nullptr, 0, nullptr, nullptr);
    if (len <= 0) return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(len));
    WideCharToMultiByte(cp, 0, w, n, out.data() + at, len, nullptr, nullptr);
}

void console_write(const wchar_t* w, std::size_t n) {
    while (n > 0) {
        DWORD chunk = n > 8192 ? 8192 : static_cast<DWORD>(n);
        // A surrogate pair stays in one call.
        if (chunk < n && w[chunk - 1] >= 0xD800 && w[chunk - 1] < 0xDC00) --chunk;
        DWORD done = 0;
        if (!WriteConsoleW(out_handle, w, chunk, &done, nullptr) || done == 0) return;
        w += done;
        n -= done;
    }
}

void say_write_error(DWORD error);

// Raw bytes to the redirected output. False, with nothing more written, once it failed.
bool file_write(const char* p, std::size_t n) {
    while (n > 0 && !output_failed) {
        DWORD chunk = n > (1u << 20) ? (1u << 20) : static_cast<DWORD>(n);
        DWORD done = 0;
        if (!WriteFile(out_handle, p, chunk, &done, nullptr)) {
            output_failed = 1;
            say_write_error(GetLastError());
            return false;
        }
        p += done;
        n -= done;
    }
    return !output_failed;
}

void say_write_error(DWORD error) {
    // A reader that went away ends numkit quietly, as a closed pipe does elsewhere.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return;
    std::string message = "numkit: write error: ";
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    if (n > 0 && text) {
        while (n > 0 && (text[n - 1] == L'\n' || text[n - 1] == L'\r' || text[n - 1] == L' ')) --n;
        append_narrow(message, text, static_cast<int>(n), GetACP() == 936 ? 936 : CP_UTF8);
        LocalFree(text);
    } else {
        message += "error " + std::to_string(error);
    }
    message += "\r\n";
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode, done;
    if (GetConsoleMode(err, &mode)) {
        std::wstring w = widen(message);
        WriteConsoleW(err, w.data(), static_cast<DWORD>(w.size()), &done, nullptr);
    } else {
        WriteFile(err, message.data(), static_cast<DWORD>(message.size()), &done, nullptr);
    }
}

// What every exit leaves behind: the original colours for later text and the cursor on a
// fresh line. Called from the control handler's thread too, so it takes no lock.
void restore_console_raw() {
    if (!out_console) return;
    if (colours_set && have_original_attributes) SetConsoleTextAttribute(out_handle, original_attributes);
    colours_set = 0;
    if (!at_line_start) console_write(L"\n", 1);
    at_line_start = 1;
}

BOOL WINAPI on_console_event(DWORD event) {
    // Ctrl-C first belongs to a computation that can be cancelled.
    if (event == CTRL_C_EVENT && progress_take_interrupt()) {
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

class WindowsConsole : public SystemConsole, private RawLines::Reads {
public:
    WindowsConsole();
    ~WindowsConsole() override;

    void write(std::string_view text) override;
    void clear() override;
    void pause() override;
    void wait(int ms) override;
    void start_colours() override;
    bool read_line(std::string& line) override;
    void status(std::string_view text) override;
    bool shows_status() const override { return interactive(); }
    void flush() override;
    void restore() override;

private:
    // RawLines::Reads: the console's or the redirected input's reads, and the line source.
    bool read_more(std::string& in) override;
    bool wait_for_input(int ms) override;
    bool line_source_set() override;
    bool line_from_source(std::string& typed) override;
    bool input_ready();
    void fail_output();
    void erase_status();
    void draw_status();

    std::string out_;
    RawLines raw_;  // the input as read, cut into lines
    wchar_t high_surrogate_ = 0;
    UINT redirected_cp_ = CP_UTF8;
    // The status line is drawn from the progress ticker's thread: it and the output proper
    // take turns with the console.
    std::recursive_mutex out_mutex_;
    std::string status_text_;  // the status line wanted, UTF-8; empty: none
    // Where the status line stands (row, column, cells), when one is shown.
    bool status_shown_ = false;
    COORD status_at_{};
    DWORD status_cells_ = 0;
};

WindowsConsole::WindowsConsole() {
    in_handle = GetStdHandle(STD_INPUT_HANDLE);
    out_handle = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    in_console = in_handle && in_handle != INVALID_HANDLE_VALUE && GetConsoleMode(in_handle, &mode);
    out_console = out_handle && out_handle != INVALID_HANDLE_VALUE && GetConsoleMode(out_handle, &mode);
    if (out_console) {
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (GetConsoleScreenBufferInfo(out_handle, &info)) {
            original_attributes = info.wAttributes;
            have_original_attributes = true;
        }
    }
    redirected_cp_ = GetACP() == 936 ? 936 : CP_UTF8;
}

WindowsConsole::~WindowsConsole() { restore(); }

void WindowsConsole::fail_output() {
    restore_console_raw();
    ExitProcess(1);
}

void WindowsConsole::write(std::string_view text) {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    out_.append(text);
    if (out_.size() >= 1 << 16) flush();
}

void WindowsConsole::flush() {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    if (out_.empty()) return;
    at_line_start = out_.back() == '\n';
    if (out_console) {
        // The status line goes before the output and comes back under it: erased later, its
        // cells would blank what was printed over them.
        const bool status_shown = status_shown_;
        erase_status();
        std::wstring w = widen(out_);
        console_write(w.data(), w.size());
        if (status_shown) draw_status();
    } else if (!output_failed) {
        // Line ends as Windows programs write them, in the ANSI code page's charset.
        std::string bytes;
        bytes.reserve(out_.size() + out_.size() / 16);
        if (redirected_cp_ == CP_UTF8) {
            for (char c : out_) {
                if (c == '\n') bytes.push_back('\r');
                bytes.push_back(c);
            }
        } else {
            std::wstring w = widen(out_);
            std::string narrow;
            append_narrow(narrow, w.data(), static_cast<int>(w.size()), redirected_cp_);
            for (char c : narrow) {
                if (c == '\n') bytes.push_back('\r');
                bytes.push_back(c);
            }
        }
        out_.clear();
        if (!file_write(bytes.data(), bytes.size())) fail_output();
        return;
    }
    out_.clear();
}

void WindowsConsole::clear() {
    std::lock_guard<std::recursive_mutex> lock(out_mutex_);
    flush();
    if (!interactive()) return;
    status_shown_ = false;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_handle, &info)) return;
    // The whole buffer, as "cls" clears it, in the attributes of the text to come.
    DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    COORD home{0, 0};
    DWORD done;
    FillConsoleOutputCharacterW(out_handle, L' ', cells, home, &done);
    FillConsoleOutputAttribute(out_handle, info.wAttributes, cells, home, &done);
    SetConsoleCursorPosition(out_handle, home);
    at_line_start = 1;
}

void WindowsConsole::start_colours() {
    flush();
    if (!out_console) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    // NO_COLOR (set and not empty) asks for no colours.
    const char* no_colour = std::getenv("NO_COLOR");
    if (no_colour && *no_colour) {
        clear();
        return;
    }
    if (GetConsoleScreenBufferInfo(out_handle, &info)) {
        DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
        DWORD done;
        FillConsoleOutputAttribute(out_handle, kColours, cells, COORD{0, 0}, &done);
    }
    SetConsoleTextAttribute(out_handle, kColours);
    colours_set = 1;
    clear();
}

void WindowsConsole::wait(int ms) {
    flush();
    if (interactive() && ms > 0) Sleep(static_cast<DWORD>(ms));
}

void WindowsConsole::pause() {
    write(kPauseText);
    if (!in_console) {
        write("\n");
        flush();
        return;
    }
    flush();
    // One key, as "pause" takes it: no echo, no Enter. An arrow or function key comes as
    // two codes, the first 0 or 0xE0.
    int key = _getch();
    if (key == 0 || key == 0xE0) _getch();
    if (key == 3) {
        // _getch takes Ctrl-C as a key; it still ends numkit, as at any other point.
        if (!on_console_event(CTRL_C_EVENT)) {
            flush();
            ExitProcess(kCtrlCExit);
        }
    }
    write("\n");
    flush();
}

void WindowsConsole::status(std::string_view text) {
    if (!interactive()) return;
    // A line is not worth waiting for while the screen's own output is being written;
    // taking it away is.
    std::unique_lock<std::recursive_mutex> lock(out_mutex_, std::defer_lock);
    if (text.empty())
        lock.lock();
    else if (!lock.try_lock())
        return;
    status_text_.assign(text);
    flush();
    erase_status();
    draw_status();
}

void WindowsConsole::erase_status() {
    if (!status_shown_) return;
    DWORD done;
    FillConsoleOutputCharacterW(out_handle, L' ', status_cells_, status_at_, &done);
    status_shown_ = false;
}

// Shown after the cursor without moving it, so the output proper goes on where it was; never
// past the visible window's right edge.
void WindowsConsole::draw_status() {
    if (status_text_.empty()) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_handle, &info)) return;
    int right = std::min<int>(info.srWindow.Right + 1, info.dwSize.X);
    int room = right - info.dwCursorPosition.X;
    if (room < 2) return;
    std::string_view shown = fit_columns(status_text_, room);
    std::wstring w = widen(shown);
    // The cells it may take, a character beyond ASCII counted as two, as fit_columns counts.
    DWORD cells = 0;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t len = std::max<std::size_t>(char_length(TextCoding::utf8, shown.data() + i, shown.size() - i), 1);
        cells += len > 1 ? 2 : 1;
        i += len;
    }
    status_at_ = info.dwCursorPosition;
    status_cells_ = cells;
    status_shown_ = true;
    DWORD done;
    WriteConsoleOutputCharacterW(out_handle, w.data(), static_cast<DWORD>(w.size()), status_at_, &done);
}

bool WindowsConsole::input_ready() {
    if (in_console) {
        // A key pressed in the console: the line it starts (or recalls, with an arrow key) is
        // read, cooked, from here. What comes before it and is no key press (releases, focus,
        // the mouse) the cooked read would skip anyway: it is dropped, so it cannot pile up.
        INPUT_RECORD records[64];
        DWORD n = 0;
        if (!PeekConsoleInputW(in_handle, records, 64, &n)) return true;
        DWORD skip = 0;
        while (skip < n && !(records[skip].EventType == KEY_EVENT && records[skip].Event.KeyEvent.bKeyDown))
            ++skip;
        DWORD dropped = 0;
        if (skip > 0) ReadConsoleInputW(in_handle, records, skip, &dropped);
        return skip < n;
    }
    // A pipe says how much it holds; a file always has its next bytes (or its end) at hand.
    DWORD avail = 0;
    if (GetFileType(in_handle) == FILE_TYPE_PIPE)
        return !PeekNamedPipe(in_handle, nullptr, 0, nullptr, &avail, nullptr) || avail > 0;
    return true;
}

bool WindowsConsole::read_more(std::string& in) {
    if (in_console) {
        wchar_t buf[4096];
        std::size_t start = 0;
        if (high_surrogate_) {
            buf[0] = high_surrogate_;
            high_surrogate_ = 0;
            start = 1;
        }
        DWORD n = 0;
        for (;;) {
            LONG taken = console_events_taken;
            BOOL ok = ReadConsoleW(in_handle, buf + start, static_cast<DWORD>(4096 - start), &n, nullptr);
            if (ok && n > 0) break;
            // Nothing read: Ctrl-C or Ctrl-Break ended the read while its handler runs on
            // another thread. Give the handler time to end numkit (the status then says
            // so) or to hand the key to a computation, and read again; else the console
            // is gone.
            bool again = false;
            for (int i = 0; i < 50 && !again; ++i) {
                if (console_event_ends) Sleep(INFINITE);
                again = console_events_taken != taken;
                if (!again) Sleep(10);
            }
            if (again) continue;
                        return false;
        }
        n += static_cast<DWORD>(start);
        if (n == 0) {
                        return false;
        }
        // Ctrl-Z at the start of a line ends the input, as for every console program.
        if (buf[0] == 0x1A && start == 0) {
                        return false;
        }
        if (buf[n - 1] >= 0xD800 && buf[n - 1] < 0xDC00) high_surrogate_ = buf[--n];
        append_narrow(in, buf, static_cast<int>(n), CP_UTF8);
    } else {
        std::string raw(1 << 16, '\0');
        DWORD n = 0;
        if (!ReadFile(in_handle, raw.data(), static_cast<DWORD>(raw.size()), &n, nullptr) || n == 0) {
                        return false;
        }
        raw.resize(n);
        if (redirected_cp_ == CP_UTF8) {
            in = std::move(raw);
        } else {
            // GBK text: a character split by the read waits for its second byte.
            std::size_t whole = raw.size();
            std::size_t i = 0;
            while (i < raw.size()) {
                if (static_cast<unsigned char>(raw[i]) >= 0x81 && static_cast<unsigned char>(raw[i]) != 0xFF) {
                    if (i + 1 >= raw.size()) {
                        whole = i;
                        break;
                    }
                    i += 2;
                } else {
                    ++i;
                }
            }
            std::string rest = raw.substr(whole);
            raw.resize(whole);
            int wn = MultiByteToWideChar(redirected_cp_, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
            std::wstring w(static_cast<std::size_t>(wn > 0 ? wn : 0), L'\0');
            if (wn > 0) MultiByteToWideChar(redirected_cp_, 0, raw.data(), static_cast<int>(raw.size()), w.data(), wn);
            append_narrow(in, w.data(), static_cast<int>(w.size()), CP_UTF8);
            if (!rest.empty()) {
                // One more byte completes it; at the end of input it stands alone.
                char second = 0;
                DWORD m = 0;
                if (ReadFile(in_handle, &second, 1, &m, nullptr) && m == 1) rest.push_back(second);
                wchar_t wc[2];
                int k = MultiByteToWideChar(redirected_cp_, 0, rest.data(), static_cast<int>(rest.size()), wc, 2);
                append_narrow(in, wc, k, CP_UTF8);
            }
        }
    }
    return true;
}

bool WindowsConsole::read_line(std::string& line) {
    flush();
    line.clear();
    return raw_.read_line(*this, line);
}

bool WindowsConsole::wait_for_input(int ms) {
    if (input_ready()) return true;
    Sleep(static_cast<DWORD>(ms));
    return false;
}

bool WindowsConsole::line_source_set() { return current_line_source != nullptr; }

bool WindowsConsole::line_from_source(std::string& typed) {
    LineSource source = current_line_source;
    if (!source || !source(typed)) return false;
    if (out_console) write(typed);  // the console shows it as if typed there
    flush();
    return true;
}

void WindowsConsole::restore() {
    if (!output_failed) flush();
    out_.clear();
    restore_console_raw();
}

}  // namespace

bool stream_is_terminal(int fd) { return fd == 0 ? in_console : out_console; }

void set_line_source(LineSource source) { current_line_source = source; }
LineSource line_source() { return current_line_source; }

std::unique_ptr<SystemConsole> open_system_console() { return std::make_unique<WindowsConsole>(); }

void terminal_size(int& cols, int& rows) {
    cols = 80;
    rows = 24;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (out_console && GetConsoleScreenBufferInfo(out_handle, &info)) {
        int c = info.srWindow.Right - info.srWindow.Left + 1;
        int r = info.srWindow.Bottom - info.srWindow.Top + 1;
        if (c > 0 && r > 1) {
            cols = c;
            rows = r;
        }
    }
}

// The console's fonts (the Chinese ones included) have no braille block; a redirected output
// in UTF-8 gets it, as on Linux, a GBK one does not.
bool terminal_has_braille() { return !out_console && GetACP() != 936; }

void install_terminal_signal_handlers() {
    SetConsoleCtrlHandler(on_console_event, TRUE);
    // A crash, an abort or an exception nothing caught puts the colours back too.
    for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGILL}) std::signal(sig, on_fatal_signal);
    if (!previous_terminate) previous_terminate = std::set_terminate(on_terminate);
}
