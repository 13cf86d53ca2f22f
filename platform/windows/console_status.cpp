#include "platform/windows/console_status.h"

#include <algorithm>
#include <string>

#include "console/text_width.h"
#include "platform/windows/console_state.h"

using namespace windows_console;

void ConsoleStatus::erase() {
    if (!shown_) return;
    DWORD done;
    FillConsoleOutputCharacterW(out_handle, L' ', cells_, at_, &done);
    shown_ = false;
}

// Shown after the cursor without moving it, so the output proper goes on where it was; never
// past the visible window's right edge.
void ConsoleStatus::draw(std::string_view text) {
    if (text.empty()) return;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out_handle, &info)) return;
    int right = std::min<int>(info.srWindow.Right + 1, info.dwSize.X);
    int room = right - info.dwCursorPosition.X;
    if (room < 2) return;
    std::string_view shown = fit_columns(text, room);
    std::wstring w = widen(shown);
    // The cells it may take, a character beyond ASCII counted as two, as fit_columns counts.
    DWORD cells = 0;
    for (std::size_t i = 0; i < shown.size();) {
        std::size_t len = std::max<std::size_t>(char_length(TextCoding::utf8, shown.data() + i, shown.size() - i), 1);
        cells += len > 1 ? 2 : 1;
        i += len;
    }
    at_ = info.dwCursorPosition;
    cells_ = cells;
    shown_ = true;
    DWORD done;
    WriteConsoleOutputCharacterW(out_handle, w.data(), static_cast<DWORD>(w.size()), at_, &done);
}
