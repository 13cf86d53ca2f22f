// Where the cursor stands on its line, followed through what numkit writes to the terminal:
// the line editor starts after the prompt's cells, and the status line comes back beside it.
#pragma once

#include <cstddef>
#include <string>

#include "console/text_width.h"

class CursorLine {
public:
    // Follows n bytes at p as a terminal cols wide lays them out.
    void follow(TextCoding coding, int cols, const char* p, std::size_t n);
    // The cursor at the start of an empty line (a return from a stop puts it there).
    void new_line();

    // Cells from the line's start: a row the terminal filled counts whole, a wide character
    // it moved to the next row leaves its cell.
    int columns() const { return columns_; }
    // The line's text while it is plain text of a modest length; empty otherwise.
    const std::string& text() const { return text_; }

private:
    int columns_ = 0;
    bool full_ = false;  // the last row filled to its last cell, not yet wrapped
    std::string text_;
    bool text_known_ = true;
};
