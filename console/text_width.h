// How wide text is on a terminal or a console: the one rule every place that lays text out
// uses (the line editor, the status line, the columns the prompt takes). Pure code: bytes in,
// columns out.
//
// Text is in the terminal's own charset: UTF-8, or a GB charset (GB18030, GBK, GB2312), where
// a Chinese character is two or four bytes and always two columns.
#pragma once

#include <cstddef>
#include <string_view>

enum class TextCoding { utf8, gb };

// Bytes of the character that starts at p (n > 0 bytes available): 1 for a stray byte, 0 when
// the character is cut short by the end of what has arrived so far.
std::size_t char_length(TextCoding coding, const char* p, std::size_t n);
// Columns the terminal gives the character of len bytes at p (0 for a combining mark, 2 for a
// wide one; a control or stray byte, which is shown as '?', 1).
int char_columns(TextCoding coding, const char* p, std::size_t len);
// Columns of a code point, as terminals count them.
int codepoint_columns(char32_t c);
// Whether the character of len bytes at p is drawn as it is: controls, C1 controls and stray
// bytes are not (they are shown as '?', so nothing typed can move the cursor).
bool char_drawable(TextCoding coding, const char* p, std::size_t len);

// The longest start of UTF-8 text that takes fewer than `columns` columns, whole characters
// only, so that a line of it never fills the row and wraps (a character beyond ASCII counted
// as two columns at least).
std::string_view fit_columns(std::string_view utf8, int columns);
