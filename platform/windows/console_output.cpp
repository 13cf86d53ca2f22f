// The Windows console's state and its writes: UTF-16 to the console, raw bytes to a
// redirected output, the write error said on standard error.
#include "platform/windows/console_state.h"

namespace windows_console {

HANDLE in_handle = INVALID_HANDLE_VALUE;
HANDLE out_handle = INVALID_HANDLE_VALUE;
bool in_console = false;
bool out_console = false;
WORD original_attributes = 0x07;
bool have_original_attributes = false;
// Volatile because the control handler's thread reads and changes these flags while the main
// thread may be writing or waiting in a read.
volatile LONG colours_set = 0;
// Starts at 1, so an exit before any output adds no empty line.
volatile LONG at_line_start = 1;
volatile LONG output_failed = 0;
volatile LONG console_event_ends = 0;
// Only a change matters: read_console_input notes the count before a read and compares it
// afterwards.
volatile LONG console_events_taken = 0;

namespace {

void say_write_error(DWORD error) {
    // A reader that went away ends numkit quietly, as a closed pipe does elsewhere.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) return;
    std::string message = "numkit: write error: ";
    wchar_t* text = nullptr;
    // With ALLOCATE_BUFFER the system stores its own buffer's address in text, hence the cast and
    // the LocalFree below. IGNORE_INSERTS leaves placeholders such as %1 alone, since no arguments
    // are passed.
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
    // GetConsoleMode succeeds only on a console handle, which tells a console from a redirected
    // standard error.
    if (GetConsoleMode(err, &mode)) {
        std::wstring w = widen(message);
        WriteConsoleW(err, w.data(), static_cast<DWORD>(w.size()), &done, nullptr);
    } else {
        WriteFile(err, message.data(), static_cast<DWORD>(message.size()), &done, nullptr);
    }
}

}  // namespace

std::wstring widen(std::string_view text) {
    std::wstring wide;
    if (text.empty()) return wide;
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (n <= 0) return wide;
    wide.resize(static_cast<std::size_t>(n));
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// The first conversion measures, the second writes behind what out already holds: 5 bytes in out
// and a 2-byte result resize it to 7 and write from offset 5. The last two arguments stay null
// because CP_UTF8 accepts nothing else there.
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
        // With 10000 units left and a high surrogate at index 8191, this call takes 8191 and the
        // next starts with the whole pair.
        DWORD chunk = n > 8192 ? 8192 : static_cast<DWORD>(n);
        // A surrogate pair stays in one call.
        if (chunk < n && w[chunk - 1] >= 0xD800 && w[chunk - 1] < 0xDC00) --chunk;
        DWORD done = 0;
        if (!WriteConsoleW(out_handle, w, chunk, &done, nullptr) || done == 0) return;
        w += done;
        n -= done;
    }
}

bool file_write(const char* p, std::size_t n) {
    while (n > 0 && !output_failed) {
        DWORD chunk = n > (1u << 20) ? (1u << 20) : static_cast<DWORD>(n);
        DWORD done = 0;
        if (!WriteFile(out_handle, p, chunk, &done, nullptr)) {
            // The flag stops later calls before they write, so the error is reported once.
            output_failed = 1;
            say_write_error(GetLastError());
            return false;
        }
        p += done;
        n -= done;
    }
    return !output_failed;
}

// Clearing colours_set and setting at_line_start makes a repeated call write nothing more.
void restore_console_raw() {
    if (!out_console) return;
    if (colours_set && have_original_attributes) SetConsoleTextAttribute(out_handle, original_attributes);
    colours_set = 0;
    if (!at_line_start) console_write(L"\n", 1);
    at_line_start = 1;
}

}  // namespace windows_console
