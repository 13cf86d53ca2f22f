// The Windows console, or the redirected streams of a script.
//
// Each standard handle is a console or not by GetConsoleMode (the C runtime's _isatty calls
// NUL a console). At a console, text goes out as UTF-16 through WriteConsoleW and comes in
// through ReadConsoleW in the console's cooked mode, so its own line editing and history
// serve every prompt; the C runtime's stdio never touches the console. Redirected, the bytes
// are raw (text mode would stop at 0x1A): GBK when the ANSI code page is 936, UTF-8 otherwise,
// lines written with "\r\n" and "\r\n" read as "\n" like any line end.
//
// Here: the console and its output; its input is console_input.cpp's, its status line
// console_status.cpp's, the handlers of its ends console_events.cpp's.
#include "platform/terminal.h"

#include <windows.h>
#include <conio.h>

#include <cstdlib>
#include <mutex>
#include <string>

#include "console/progress.h"
#include "console/raw_lines.h"
#include "platform/windows/console_state.h"
#include "platform/windows/console_status.h"

using namespace windows_console;

namespace {

constexpr const char kPauseText[] = "请按任意键继续. . .";
constexpr WORD kColours = 0x5F;  // bright white on purple, as "color 5F"

class WindowsConsole : public SystemConsole, private RawLines::Reads {
public:
    WindowsConsole();
    ~WindowsConsole() override;

    void write(std::string_view text) override;
    void clear() override;
    void pause() override;
    void wait(int ms) override;
    bool wait_unless_key(int ms) override;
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
    void fail_output();

    std::string out_;
    RawLines raw_;  // the input as read, cut into lines
    wchar_t high_surrogate_ = 0;
    UINT redirected_cp_ = CP_UTF8;
    // The status line is drawn from the progress ticker's thread: it and the output proper
    // take turns with the console.
    std::recursive_mutex out_mutex_;
    std::string status_text_;  // the status line wanted, UTF-8; empty: none
    ConsoleStatus status_line_;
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
        const bool status_shown = status_line_.shown();
        status_line_.erase();
        std::wstring w = widen(out_);
        console_write(w.data(), w.size());
        if (status_shown) status_line_.draw(status_text_);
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
    status_line_.forget();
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

bool WindowsConsole::wait_unless_key(int ms) {
    flush();
    if (!interactive() || !in_console || ms <= 0) {
        wait(ms);
        return false;
    }
    // Until a key goes down in the console (input_ready drops the other events) or the time
    // is up; the key and whatever else was typed are taken.
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(ms);
    for (;;) {
        ULONGLONG now = GetTickCount64();
        if (now >= end) return false;
        if (WaitForSingleObject(in_handle, static_cast<DWORD>(end - now)) != WAIT_OBJECT_0) return false;
        if (windows_console::input_ready()) {
            // The key is taken where the menu would refuse it: no digit and at most one Enter
            // among the keys pressed; anything else is typed ahead and stays.
            INPUT_RECORD records[64];
            DWORD n = 0;
            bool take = PeekConsoleInputW(in_handle, records, 64, &n) != 0;
            int enters = 0;
            for (DWORD i = 0; take && i < n; ++i) {
                if (records[i].EventType != KEY_EVENT || !records[i].Event.KeyEvent.bKeyDown) continue;
                wchar_t c = records[i].Event.KeyEvent.uChar.UnicodeChar;
                if ((c >= L'0' && c <= L'9') || (c == L'\r' && ++enters > 1)) take = false;
            }
            if (take) FlushConsoleInputBuffer(in_handle);
            return true;
        }
    }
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
    status_line_.erase();
    status_line_.draw(status_text_);
}

bool WindowsConsole::read_more(std::string& in) {
    if (!in_console) return read_redirected_input(in, redirected_cp_);
    try {
        return read_console_input(in, high_surrogate_);
    } catch (const Cancelled&) {
        // Ctrl-C abandoned the screen's input: the console dropped the line it was editing,
        // and what is held of a longer one goes too; the cursor goes to a fresh line.
        raw_.bytes().clear();
        raw_.taken() = 0;
        FlushConsoleInputBuffer(in_handle);  // the Enter put in to end a read that went on
        high_surrogate_ = 0;
        write("\n");
        flush();
        throw;
    }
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

bool WindowsConsole::line_source_set() { return line_source() != nullptr; }

bool WindowsConsole::line_from_source(std::string& typed) {
    LineSource source = line_source();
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

