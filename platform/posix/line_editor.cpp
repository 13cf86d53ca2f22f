#include "platform/posix/line_editor.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::size_t kHistoryLines = 1000;
constexpr std::size_t kHistoryLineBytes = 1 << 16;  // longer lines are not kept
constexpr std::size_t kLongestSequence = 32;         // an escape sequence longer than this is junk

struct Range {
    char32_t first, last;
};

// Combining marks and invisible format characters: no column of their own.
constexpr Range kZeroWidth[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},
    {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x20D0, 0x20FF},
    {0x302A, 0x302D},   {0x3099, 0x309A},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
    {0xFEFF, 0xFEFF},   {0xE0100, 0xE01EF},
};

// East Asian wide and fullwidth characters (CJK, kana, Hangul, fullwidth forms, emoji): two
// columns, as terminals draw them.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x3029},
    {0x302E, 0x303E},   {0x3041, 0x3098},   {0x309B, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4}, {0x17000, 0x18CFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A},
    {0x1F200, 0x1F251}, {0x1F300, 0x1F64F}, {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB},
    {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N>
bool in_table(const Range (&table)[N], char32_t c) {
    auto it = std::upper_bound(std::begin(table), std::end(table), c,
                               [](char32_t v, const Range& r) { return v < r.first; });
    return it != std::begin(table) && c <= std::prev(it)->last;
}

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

char32_t decode_utf8(const unsigned char* p, std::size_t len) {
    if (len == 2) return (char32_t{p[0] & 0x1Fu} << 6) | (p[1] & 0x3Fu);
    if (len == 3) return (char32_t{p[0] & 0x0Fu} << 12) | (char32_t{p[1] & 0x3Fu} << 6) | (p[2] & 0x3Fu);
    return (char32_t{p[0] & 0x07u} << 18) | (char32_t{p[1] & 0x3Fu} << 12) |
           (char32_t{p[2] & 0x3Fu} << 6) | (p[3] & 0x3Fu);
}

// Whether the character is drawn as it is: controls, C1 controls and stray bytes are drawn as
// '?', so nothing typed can move the cursor behind the editor's back.
bool drawable(TextCoding coding, const char* p, std::size_t len) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    if (len == 1) return u[0] >= 0x20 && u[0] < 0x7F;
    if (coding == TextCoding::utf8 && len == 2) return decode_utf8(u, 2) >= 0xA0;
    return true;
}

bool is_space_byte(char c) { return c == ' ' || c == '\t'; }

}  // namespace

int codepoint_columns(char32_t c) {
    if (c < 0x300) return 1;
    if (in_table(kZeroWidth, c)) return 0;
    if (in_table(kWide, c)) return 2;
    return 1;
}

std::size_t char_length(TextCoding coding, const char* p, std::size_t n) {
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    unsigned char b = u[0];
    if (b < 0x80) return 1;
    if (coding == TextCoding::gb) {
        if (b == 0x80 || b == 0xFF) return 1;
        if (n < 2) return 0;
        unsigned char c = u[1];
        if (c >= 0x40 && c <= 0xFE && c != 0x7F) return 2;
        if (c < 0x30 || c > 0x39) return 1;
        // GB18030's four-byte form: lead, digit, lead, digit.
        if (n < 3) return 0;
        if (u[2] < 0x81 || u[2] > 0xFE) return 1;
        if (n < 4) return 0;
        return u[3] >= 0x30 && u[3] <= 0x39 ? 4 : 1;
    }
    std::size_t len = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
    for (std::size_t i = 1; i < len; ++i) {
        if (i >= n) return 0;
        if (!continuation(u[i])) return 1;
    }
    return len;
}

int char_columns(TextCoding coding, const char* p, std::size_t len) {
    if (len == 1 || !drawable(coding, p, len)) return 1;
    if (coding == TextCoding::gb) return 2;
    return codepoint_columns(decode_utf8(reinterpret_cast<const unsigned char*>(p), len));
}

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
            if (i == n || i >= kLongestSequence || u[i] < 0x40 || u[i] > 0x7E) return i;
            int number = 0;
            for (std::size_t k = 2; k < i && u[k] >= '0' && u[k] <= '9'; ++k)
                number = number * 10 + (u[k] - '0');
            switch (u[i]) {
                case 'A': key.kind = Key::up; break;
                case 'B': key.kind = Key::down; break;
                case 'C': key.kind = Key::right; break;
                case 'D': key.kind = Key::left; break;
                case 'H': key.kind = Key::home; break;
                case 'F': key.kind = Key::end; break;
                case '~':
                    if (number == 1 || number == 7) key.kind = Key::home;
                    if (number == 4 || number == 8) key.kind = Key::end;
                    if (number == 3) key.kind = Key::del;
                    break;
                default: break;
            }
            return i + 1;
        }
        if (u[1] == 'O') {
            if (n < 3) return complete ? 2 : 0;
            switch (u[2]) {
                case 'A': key.kind = Key::up; break;
                case 'B': key.kind = Key::down; break;
                case 'C': key.kind = Key::right; break;
                case 'D': key.kind = Key::left; break;
                case 'H': key.kind = Key::home; break;
                case 'F': key.kind = Key::end; break;
                default: break;
            }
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
    if (len == 0) {
        if (!complete) return 0;
        len = 1;
    }
    key.kind = Key::text;
    key.bytes = std::string_view(p, len);
    return len;
}

// Layout: the line's cells are numbered on from the prompt's, cols_ to a row; a character
// that would cross the right edge starts the next row, as the terminal wraps it.
int LineEditor::advance(int pos, std::size_t from, std::size_t to) const {
    while (from < to) {
        std::size_t len = std::max<std::size_t>(char_length(coding_, buf_.data() + from, to - from), 1);
        int w = char_columns(coding_, buf_.data() + from, len);
        if (w > 0 && pos % cols_ + w > cols_ && pos % cols_ != 0) pos += cols_ - pos % cols_;
        pos += w;
        from += len;
    }
    return pos;
}

int LineEditor::end_position() const {
    if (end_ < 0) end_ = advance(prompt_, 0, buf_.size());
    return end_;
}

std::size_t LineEditor::next_char(std::size_t at) const {
    return at + std::max<std::size_t>(char_length(coding_, buf_.data() + at, buf_.size() - at), 1);
}

// From the start: in GB charsets a byte after a lead byte may look like a lead byte too.
std::size_t LineEditor::prev_char(std::size_t at) const {
    std::size_t i = 0, prev = 0;
    while (i < at) {
        prev = i;
        i = next_char(i);
    }
    return prev;
}

void LineEditor::append_shown(std::string& out, std::size_t from, std::size_t to) const {
    while (from < to) {
        std::size_t next = next_char(from);
        std::size_t len = next - from;
        if (drawable(coding_, buf_.data() + from, len))
            out.append(buf_, from, len);
        else
            out.push_back(buf_[from] == '\t' ? ' ' : '?');
        from = next;
    }
}

void LineEditor::move_to(int row, int col, std::string& out) {
    out += '\r';
    if (row < row_) out += "\x1b[" + std::to_string(row_ - row) + "A";
    if (row > row_) out += "\x1b[" + std::to_string(row - row_) + "B";
    if (col > 0) out += "\x1b[" + std::to_string(col) + "C";
    row_ = row;
}

// Draws the line again from the prompt's end; the cursor is then where cur_ says.
void LineEditor::refresh(std::string& out) {
    move_to(prompt_ / cols_, prompt_ % cols_, out);
    out += "\x1b[J";
    append_shown(out, 0, buf_.size());
    int end = end_position();
    row_ = end / cols_;
    // A line that fills its last row exactly leaves the terminal waiting to wrap: take the
    // cursor to the next row, where the layout has it.
    if (end % cols_ == 0 && !buf_.empty()) out += "\r\n";
    int at = advance(prompt_, 0, cur_);
    move_to(at / cols_, at % cols_, out);
}

void LineEditor::begin(int prompt_columns, int cols, std::string& out) {
    buf_.clear();
    end_ = -1;
    cur_ = 0;
    draft_.clear();
    history_at_ = history_.size();
    cols_ = std::max(cols, 1);
    prompt_ = std::max(prompt_columns, 0);
    row_ = prompt_ / cols_;
    if (prompt_ > 0 && prompt_ % cols_ == 0) out += "\r\n";  // the prompt filled its row
}

void LineEditor::insert(const std::string& bytes, std::string& out) {
    if (cur_ == buf_.size()) {
        // Typing at the end: the character alone, unless it must wrap.
        int pos = end_position();
        int w = char_columns(coding_, bytes.data(), bytes.size());
        if (pos % cols_ + w <= cols_) {
            buf_ += bytes;
            end_ = pos + w;
            cur_ = buf_.size();
            append_shown(out, cur_ - bytes.size(), cur_);
            if (w > 0 && (pos + w) % cols_ == 0) {
                out += "\r\n";
                row_ = (pos + w) / cols_;
            }
            return;
        }
    }
    buf_.insert(cur_, bytes);
    end_ = -1;
    cur_ += bytes.size();
    refresh(out);
}

void LineEditor::erase(std::size_t from, std::size_t to, std::string& out) {
    if (from >= to) return;
    buf_.erase(from, to - from);
    end_ = -1;
    cur_ = from;
    refresh(out);
}

void LineEditor::recall(std::size_t index, std::string& out) {
    history_at_ = index;
    buf_ = index < history_.size() ? history_[index] : draft_;
    end_ = -1;
    cur_ = buf_.size();
    refresh(out);
}

void LineEditor::leave(std::string& out) {
    int end = end_position();
    move_to(end / cols_, 0, out);
    // At the start of an empty row already when the line (or prompt) filled the one before.
    if (!(end > 0 && end % cols_ == 0)) out += "\r\n";
    row_ = 0;
}

LineEditor::Result LineEditor::feed(const Key& key, std::string& out) {
    auto place_cursor = [&] {
        int at = advance(prompt_, 0, cur_);
        move_to(at / cols_, at % cols_, out);
    };
    switch (key.kind) {
        case Key::none: break;
        case Key::text: insert(key.bytes, out); break;
        case Key::enter:
            leave(out);
            if (!buf_.empty() && buf_.size() <= kHistoryLineBytes &&
                (history_.empty() || history_.back() != buf_)) {
                if (history_.size() == kHistoryLines) history_.erase(history_.begin());
                history_.push_back(buf_);
            }
            return Result::done;
        case Key::left:
            if (cur_ > 0) {
                cur_ = prev_char(cur_);
                place_cursor();
            }
            break;
        case Key::right:
            if (cur_ < buf_.size()) {
                cur_ = next_char(cur_);
                place_cursor();
            }
            break;
        case Key::home:
            cur_ = 0;
            place_cursor();
            break;
        case Key::end:
            cur_ = buf_.size();
            place_cursor();
            break;
        case Key::up:
            if (history_at_ > 0) {
                if (history_at_ == history_.size()) draft_ = buf_;
                recall(history_at_ - 1, out);
            }
            break;
        case Key::down:
            if (history_at_ < history_.size()) recall(history_at_ + 1, out);
            break;
        case Key::backspace:
            if (cur_ > 0) erase(prev_char(cur_), cur_, out);
            break;
        case Key::ctrl_d:
            if (buf_.empty()) return Result::end_of_input;
            [[fallthrough]];
        case Key::del:
            if (cur_ < buf_.size()) erase(cur_, next_char(cur_), out);
            break;
        case Key::kill_to_end: erase(cur_, buf_.size(), out); break;
        case Key::kill_to_start: erase(0, cur_, out); break;
        case Key::kill_word: {
            std::size_t from = cur_;
            while (from > 0 && is_space_byte(buf_[from - 1])) --from;
            while (from > 0 && !is_space_byte(buf_[prev_char(from)])) from = prev_char(from);
            erase(from, cur_, out);
            break;
        }
        case Key::redraw: refresh(out); break;
    }
    return Result::editing;
}

void LineEditor::resize(int cols, std::string& out) {
    cols_ = std::max(cols, 1);
    end_ = -1;
    // Terminals that rewrap their lines keep the cursor with its character.
    int at = advance(prompt_, 0, cur_);
    row_ = at / cols_;
    refresh(out);
}

int LineEditor::rows_below_cursor() const {
    int end = end_position();
    int last = end > prompt_ ? (end - 1) / cols_ : row_;
    return std::max(last - row_, 0);
}

void LineEditor::redraw_on_fresh_line(std::string& out) {
    prompt_ = 0;
    end_ = -1;
    row_ = 0;
    refresh(out);
}
