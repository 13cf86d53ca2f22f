// The status line of a long computation in the Windows console: written beside the cursor
// without moving it, and blanked again before the output proper goes on.
#pragma once

#include <windows.h>

#include <string_view>

class ConsoleStatus {
public:
    bool shown() const { return shown_; }
    // The line to be drawn again is gone (a clear took it).
    void forget() { shown_ = false; }
    void erase();
    // text: UTF-8; nothing when empty.
    void draw(std::string_view text);

private:
    // Where the status line stands (row, column, cells), when one is shown.
    bool shown_ = false;
    COORD at_{};
    DWORD cells_ = 0;
};
