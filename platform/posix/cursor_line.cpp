#include "platform/posix/cursor_line.h"

#include <algorithm>
#include <cstring>

void CursorLine::new_line() {
    columns_ = 0;
    full_ = false;
    text_.clear();
    text_known_ = true;
}

void CursorLine::follow(TextCoding coding, int cols, const char* p, std::size_t n) {
    constexpr std::size_t kLongestLineText = 4096;
    const void* last_nl = memrchr(p, '\n', n);
    std::size_t i = 0;
    if (last_nl) {
        i = static_cast<const char*>(last_nl) - p + 1;
        new_line();
    }
    std::size_t text_from = i;  // where this piece's part of the line's text starts
    while (i < n) {
        unsigned char b = static_cast<unsigned char>(p[i]);
        if (b == 0x1b && i + 1 < n && p[i + 1] == '[') {
            std::size_t k = i + 2;
            while (k < n && static_cast<unsigned char>(p[k]) < 0x40) ++k;
            const char final = k < n ? p[k] : 0;
            if (final == 'H') {
                new_line();
                text_from = k + 1;
            } else if ((final == 'J' || final == 'K') && i == text_from) {
                text_from = k + 1;  // an erase after the text (the clear after a home): none of it
            } else if (final != 'm') {  // colours drawn again with the text do no harm
                text_known_ = false;
            }
            i = k + 1;
            continue;
        }
        const int col = columns_ % cols;
        if (b == '\r') {
            new_line();
            text_from = i + 1;
        } else if (b == '\t') {
            // To the next stop, never past the last column; a full row's cursor stays put.
            if (!full_) columns_ += std::min((col / 8 + 1) * 8, cols - 1) - col;
        } else if (b == '\b') {
            text_known_ = false;
            if (full_) {
                full_ = false;
                columns_ -= 2;
            } else if (col > 0) {
                --columns_;
            }
        } else if (b >= 0x20) {
            std::size_t len = char_length(coding, p + i, n - i);
            if (len == 0) len = 1;
            int w = char_columns(coding, p + i, len);
            // A wide character that does not fit at the row's end goes to the next row whole.
            if (w > 0 && !full_ && col + w > cols && col > 0) columns_ += cols - col;
            if (w > 0) {
                columns_ += w;
                full_ = columns_ % cols == 0;
            }
            i += len;
            continue;
        }
        ++i;
    }
    if (text_known_ && text_from < n) text_.append(p + text_from, std::min(n - text_from, kLongestLineText + 1));
    if (text_.size() > kLongestLineText) text_known_ = false;
    if (!text_known_) text_.clear();
}
