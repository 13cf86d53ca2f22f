// The keys a terminal sends, as the line editor and a pause take them: one character, or the
// escape sequence or control byte of an editing key.
#pragma once

#include <cstddef>
#include <string>

#include "console/text_width.h"

struct Key {
    enum Kind {
        none,  // nothing this editor acts on (a stray control, an unknown sequence)
        text,  // one character, in `bytes`
        enter,
        left,
        right,
        home,
        end,
        up,
        down,
        backspace,
        del,
        ctrl_d,
        kill_to_end,    // Ctrl-K
        kill_to_start,  // Ctrl-U
        kill_word,      // Ctrl-W
        redraw,         // Ctrl-L
    };
    Kind kind = none;
    std::string bytes;
};

// Decodes the next key from n bytes at p: the bytes it takes, or 0 when they are the start of
// a longer key that has not fully arrived (complete = false). With complete = true whatever
// is there is taken (a lone Escape is then a key of its own, of kind none).
std::size_t decode_key(TextCoding coding, const char* p, std::size_t n, bool complete, Key& key);
