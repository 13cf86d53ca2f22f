// What people type for numbers, read as numkit reads them: the full-width forms a Chinese input
// method gives (digits, signs, point, letters, the comma, U+FF01 ... U+FF5E) and the
// ideographic full stop read as their ASCII forms, the full-width space as a space, and a comma
// of either width as white space, so "1,2,3", "１，２" and "1　2" are three or two numbers.
//
// Input arrives in the terminal's charset: UTF-8, or a GB charset (GBK, GB18030) on a terminal
// that uses one. Numbers are ASCII in both, so only these forms change; every other character
// stays as it was typed.
#pragma once

#include <cstddef>
#include <string>

#include "console/text_width.h"

// Rewrites text in place. A character cut short at its end (the rest of it still to come) is
// left unchanged; the result is the length of the text before it, which the caller holds back
// to read with the next piece.
std::size_t read_as_ascii(std::string& text, TextCoding coding);
