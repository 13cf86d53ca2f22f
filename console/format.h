// The console floor's text formatting, behind print and the fixed-point primitives.
#pragma once

#include <cstdarg>
#include <string>

// Appends the text printf would make of fmt and ap, but for the spellings below: "%.Nf"
// (without flags or width) in exact digits, infinities and NaNs as append_non_finite spells
// them.
void append_vformat(std::string& out, const char* fmt, va_list ap);

// The text of an infinity or NaN as glibc's printf spells it, on every system; sign_flag is
// '+', ' ' or 0, and the text is padded to width (on the right when left).
void append_non_finite(std::string& out, double value, bool upper, char sign_flag, int width,
                       bool left);
