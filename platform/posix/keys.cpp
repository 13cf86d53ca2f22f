/*
 * Decodes one key per call from the front of the terminal's bytes. The first byte picks the path:
 * escape sequences, a return, other control bytes, then characters measured by char_length. The
 * result is the number of bytes to skip before the next call. No state is kept between calls, so
 * after a 0 the unfinished key must be passed again from its first byte, with more behind it or
 * with complete set.
 */
#include "platform/posix/keys.h"

#include <string_view>

namespace {

constexpr std::size_t kLongestSequence = 32;  // an escape sequence longer than this is junk

// The final letter that ends both ESC [ and ESC O forms of the arrows, Home and End.
Key::Kind by_final_letter(unsigned char c) {
    switch (c) {
        case 'A': return Key::up;
        case 'B': return Key::down;
        case 'C': return Key::right;
        case 'D': return Key::left;
        case 'H': return Key::home;
        case 'F': return Key::end;
        default: return Key::none;
    }
}

}  // namespace

std::size_t decode_key(TextCoding coding, const char* p, std::size_t n, bool complete, Key& key) {
    key.kind = Key::none;
    key.bytes.clear();
    if (n == 0) return 0;
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (u[0] == 0x1b) {
        if (n < 2) return complete ? 1 : 0;
        if (u[1] == '[') {
            // CSI: parameters and intermediates (0x20-0x3F), then one final byte.
            std::size_t i = 2;
            while (i < n && i < kLongestSequence && u[i] >= 0x20 && u[i] <= 0x3F) ++i;
            if (i == n && !complete && i < kLongestSequence) return 0;
            // A byte that cannot end the sequence is left for the next call: ESC [ 3 and then a
            // return gives 3, and the return still counts as Enter.
            if (i == n || i >= kLongestSequence || u[i] < 0x40 || u[i] > 0x7E) return i;
            int number = 0;
            // Stops at the first byte that is no digit, so modifiers are ignored: ESC [ 3 ; 5 ~
            // gives 3, still Delete.
            for (std::size_t k = 2; k < i && u[k] >= '0' && u[k] <= '9'; ++k)
                number = number * 10 + (u[k] - '0');
            if (u[i] == '~') {
                if (number == 1 || number == 7) key.kind = Key::home;
                if (number == 4 || number == 8) key.kind = Key::end;
                if (number == 3) key.kind = Key::del;
            } else {
                key.kind = by_final_letter(u[i]);
            }
            return i + 1;
        }
        if (u[1] == 'O') {
            if (n < 3) return complete ? 2 : 0;
            // The third byte is taken even when its letter is unknown, so it is not typed as text.
            key.kind = by_final_letter(u[2]);
            return 3;
        }
        return 1;  // a lone Escape (or Alt with a key): the key after it counts by itself
    }
    if (u[0] == '\r') {
        // Enter; a pasted "\r\n" is one line end.
        if (n < 2 && !complete) return 0;
        key.kind = Key::enter;
        return n >= 2 && u[1] == '\n' ? 2 : 1;
    }
    if (u[0] < 0x20 || u[0] == 0x7F) {
        switch (u[0]) {
            case '\n': key.kind = Key::enter; break;
            case 0x01: key.kind = Key::home; break;
            case 0x02: key.kind = Key::left; break;
            case 0x04: key.kind = Key::ctrl_d; break;
            case 0x05: key.kind = Key::end; break;
            case 0x06: key.kind = Key::right; break;
            case 0x08:
            case 0x7F: key.kind = Key::backspace; break;
            case 0x0B: key.kind = Key::kill_to_end; break;
            case 0x0C: key.kind = Key::redraw; break;
            case 0x0E: key.kind = Key::down; break;
            case 0x10: key.kind = Key::up; break;
            case 0x15: key.kind = Key::kill_to_start; break;
            case 0x17: key.kind = Key::kill_word; break;
            case '\t':
                key.kind = Key::text;
                key.bytes.push_back('\t');
                break;
            default: break;
        }
        return 1;
    }
    std::size_t len = char_length(coding, p, n);
    // Without a whole character the call waits; once complete is set, one byte goes out as text,
    // so decoding still moves forward.
    if (len == 0) {
        if (!complete) return 0;
        len = 1;
    }
    key.kind = Key::text;
    key.bytes = std::string_view(p, len);
    return len;
}
