// The Windows console's input: lines read cooked from the console as UTF-16, or the raw
// bytes of a redirected input in the ANSI code page's charset; both handed on as UTF-8.
#include <string>

#include "console/progress.h"
#include "platform/windows/console_state.h"

namespace windows_console {

bool input_ready() {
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

bool read_console_input(std::string& in, wchar_t& high_surrogate) {
    wchar_t buf[4096];
    std::size_t start = 0;
    if (high_surrogate) {
        buf[0] = high_surrogate;
        high_surrogate = 0;
        start = 1;
    }
    DWORD n = 0;
    for (;;) {
        LONG taken = console_events_taken;
        BOOL ok = ReadConsoleW(in_handle, buf + start, static_cast<DWORD>(4096 - start), &n, nullptr);
        if (ok && n > 0) break;
        // Nothing read: Ctrl-C or Ctrl-Break ended the read while its handler runs on
        // another thread. Give the handler time to end numkit (the status then says
        // so), to hand the key to a computation or to abandon what was typed, and read
        // again; else the console is gone.
        bool again = false;
        for (int i = 0; i < 50 && !again; ++i) {
            if (console_event_ends) Sleep(INFINITE);
            again = console_events_taken != taken;
            if (!again) Sleep(10);
        }
        // The key abandoned what was typed in the screen: the screen starts again.
        if (again && typed_take_cancel()) throw Cancelled{};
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
    if (buf[n - 1] >= 0xD800 && buf[n - 1] < 0xDC00) high_surrogate = buf[--n];
    append_narrow(in, buf, static_cast<int>(n), CP_UTF8);
    return true;
}

bool read_redirected_input(std::string& in, UINT cp) {
    std::string raw(1 << 16, '\0');
    DWORD n = 0;
    if (!ReadFile(in_handle, raw.data(), static_cast<DWORD>(raw.size()), &n, nullptr) || n == 0) {
        return false;
    }
    raw.resize(n);
    if (cp == CP_UTF8) {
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
        int wn = MultiByteToWideChar(cp, 0, raw.data(), static_cast<int>(raw.size()), nullptr, 0);
        std::wstring w(static_cast<std::size_t>(wn > 0 ? wn : 0), L'\0');
        if (wn > 0) MultiByteToWideChar(cp, 0, raw.data(), static_cast<int>(raw.size()), w.data(), wn);
        append_narrow(in, w.data(), static_cast<int>(w.size()), CP_UTF8);
        if (!rest.empty()) {
            // One more byte completes it; at the end of input it stands alone.
            char second = 0;
            DWORD m = 0;
            if (ReadFile(in_handle, &second, 1, &m, nullptr) && m == 1) rest.push_back(second);
            wchar_t wc[2];
            int k = MultiByteToWideChar(cp, 0, rest.data(), static_cast<int>(rest.size()), wc, 2);
            append_narrow(in, wc, k, CP_UTF8);
        }
    }
    return true;
}

}  // namespace windows_console
