#include "platform/posix/line_editor.h"

#include <algorithm>

namespace {

constexpr std::size_t kHistoryLines = 1000;
constexpr std::size_t kHistoryLineBytes = 1 << 16;  // longer lines are not kept
constexpr std::size_t kLongestPrompt = 4096;         // a prompt is drawn again up to this long

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool is_space_byte(char c) { return c == ' ' || c == '\t'; }

}  // namespace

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

std::size_t LineEditor::first_on_row(int row, int& pos) const {
    pos = prompt_;
    std::size_t i = 0;
    while (i < buf_.size()) {
        std::size_t len = next_char(i) - i;
        int w = char_columns(coding_, buf_.data() + i, len);
        int at = pos;
        if (w > 0 && at % cols_ + w > cols_ && at % cols_ != 0) at += cols_ - at % cols_;
        if (at / cols_ >= row) {
            pos = at;
            return i;
        }
        pos = at + w;
        i += len;
    }
    return i;
}

std::size_t LineEditor::end_of_row(int row) const {
    int pos;
    return first_on_row(row + 1, pos);
}

std::size_t LineEditor::next_char(std::size_t at) const {
    return at + std::max<std::size_t>(char_length(coding_, buf_.data() + at, buf_.size() - at), 1);
}

std::size_t LineEditor::prev_char(std::size_t at) const {
    if (at == 0) return 0;
    if (coding_ == TextCoding::utf8) {
        // A character is its lead byte and the continuation bytes after it: a few steps back.
        std::size_t lead = at - 1;
        for (int k = 0; k < 3 && lead > 0 && continuation(static_cast<unsigned char>(buf_[lead])); ++k)
            --lead;
        if (!continuation(static_cast<unsigned char>(buf_[lead])) && next_char(lead) == at) return lead;
        return at - 1;
    }
    // GB charsets cannot be read backwards (a byte after a lead byte may look like a lead
    // byte too): forwards from the last byte that is no part of a longer character.
    std::size_t from = at;
    while (from > 0 && static_cast<unsigned char>(buf_[from - 1]) >= 0x30) --from;
    std::size_t i = from, prev = from;
    while (i < at) {
        prev = i;
        i = next_char(i);
    }
    return prev;
}

// The start of the word before `at` (spaces before `at` skipped), in one pass from the start.
std::size_t LineEditor::word_start(std::size_t at) const {
    std::size_t start = 0;
    bool in_word = false;
    for (std::size_t i = 0; i < at;) {
        if (is_space_byte(buf_[i])) {
            in_word = false;
            ++i;
            continue;
        }
        if (!in_word) start = i;
        in_word = true;
        i = next_char(i);
    }
    return start;
}

void LineEditor::append_shown(std::string& out, std::size_t from, std::size_t to) const {
    while (from < to) {
        std::size_t next = next_char(from);
        std::size_t len = next - from;
        if (char_drawable(coding_, buf_.data() + from, len))
            out.append(buf_, from, len);
        else
            out.push_back(buf_[from] == '\t' ? ' ' : '?');
        from = next;
    }
}

// The cursor came to row r by writing: below the screen's last row the screen scrolled.
void LineEditor::cursor_at_row(int r) {
    row_ = r;
    if (rows_ <= 0) return;
    if (top_ >= 0) {
        if (r > top_ + rows_ - 1) top_ = r - (rows_ - 1);
        return;
    }
    bottom_ = std::max(bottom_, r);
    // A line that reached a screenful below its first row has its last row at the bottom.
    if (bottom_ >= rows_ - 1) top_ = bottom_ - (rows_ - 1);
}

int LineEditor::visible_top() const { return top_ >= 0 ? top_ : 0; }
int LineEditor::visible_bottom() const { return top_ >= 0 ? top_ + rows_ - 1 : bottom_; }

void LineEditor::move_on_screen(int row, int col, std::string& out) {
    if (row == row_ && col == col_) return;
    out += '\r';
    if (row < row_) out += "\x1b[" + std::to_string(row_ - row) + "A";
    if (row > row_) out += "\x1b[" + std::to_string(row - row_) + "B";
    if (col > 0) out += "\x1b[" + std::to_string(col) + "C";
    row_ = row;
    col_ = col;
}

void LineEditor::move_to(int row, int col, std::string& out) {
    if (rows_ > 0) {
        if (row < visible_top())
            show_from_row(row, out);
        else if (row > visible_bottom())
            show_down_to_row(row, out);
    }
    move_on_screen(row, col, out);
}

void LineEditor::draw(std::size_t from, std::size_t to, int pos, std::string& out) {
    if (from >= to) return;
    append_shown(out, from, to);
    int end = advance(pos, from, to);
    col_ = -1;
    // A row filled to its last cell keeps the cursor there until the next character.
    cursor_at_row(end % cols_ == 0 && end > pos ? end / cols_ - 1 : end / cols_);
}

// The screen's top row can be reached, the rows above it cannot: the screenful from `top` is
// drawn again from the screen's top.
void LineEditor::show_from_row(int top, std::string& out) {
    move_on_screen(visible_top(), 0, out);
    out += "\x1b[J";
    top_ = top;
    row_ = top;
    if (top == 0 && !prompt_text_.empty()) {
        out += prompt_text_;
        col_ = -1;
    }
    int pos;
    std::size_t from = first_on_row(top, pos);
    std::size_t to = end_of_row(top + rows_ - 1);
    if (from < to) {
        move_on_screen(pos / cols_, pos % cols_, out);
        draw(from, to, pos, out);
    }
}

// Rows below the screen's last come up from under it, a newline each; far below, the
// screenful that ends there is drawn instead.
void LineEditor::show_down_to_row(int row, std::string& out) {
    if (top_ >= 0 && row - visible_bottom() >= rows_) {
        show_from_row(row - (rows_ - 1), out);
        return;
    }
    int last = visible_bottom();
    int pos;
    std::size_t from = first_on_row(last + 1, pos);
    std::size_t to = end_of_row(row);
    move_on_screen(last, 0, out);
    out += "\r\n";
    col_ = 0;
    cursor_at_row(last + 1);
    draw(from, to, pos, out);
    while (row_ < row) {
        out += "\r\n";
        col_ = 0;
        cursor_at_row(row_ + 1);
    }
}

// Draws the line again from byte `from` on (the layout before it is unchanged), as far down as
// the screen shows; the cursor is then where cur_ says.
void LineEditor::refresh_from(std::size_t from, std::string& out) {
    int pos = advance(prompt_, 0, from);
    move_to(pos / cols_, pos % cols_, out);
    out += "\x1b[J";
    col_ = -1;
    std::size_t to = buf_.size();
    if (rows_ > 0 && top_ >= 0) to = std::max(from, end_of_row(visible_bottom()));
    draw(from, to, pos, out);
    int end = end_position();
    // A line that fills its last row exactly leaves the terminal waiting to wrap: take the
    // cursor to the next row, where the layout has it.
    if (to == buf_.size() && to > from && end % cols_ == 0) {
        out += "\r\n";
        col_ = 0;
        cursor_at_row(end / cols_);
    }
    place_cursor(out);
}

void LineEditor::place_cursor(std::string& out) {
    int at = advance(prompt_, 0, cur_);
    move_to(at / cols_, at % cols_, out);
}

void LineEditor::begin(int prompt_columns, int cols, std::string& out, int rows,
                       std::string_view prompt) {
    buf_.clear();
    end_ = -1;
    cur_ = 0;
    draft_.clear();
    history_at_ = history_.size();
    cols_ = std::max(cols, 1);
    rows_ = std::max(rows, 0);
    prompt_ = std::max(prompt_columns, 0);
    prompt_text_.clear();
    if (prompt_ < cols_ && prompt.size() <= kLongestPrompt) prompt_text_ = prompt;
    top_ = -1;
    bottom_ = 0;
    col_ = -1;
    cursor_at_row(prompt_ / cols_);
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
            col_ = -1;
            if (w > 0 && (pos + w) % cols_ == 0) {
                out += "\r\n";
                col_ = 0;
                cursor_at_row((pos + w) / cols_);
            }
            return;
        }
    }
    std::size_t at = cur_;
    buf_.insert(cur_, bytes);
    end_ = -1;
    cur_ += bytes.size();
    refresh_from(at, out);
}

void LineEditor::erase(std::size_t from, std::size_t to, std::string& out) {
    if (from >= to) return;
    buf_.erase(from, to - from);
    end_ = -1;
    cur_ = from;
    refresh_from(from, out);
}

void LineEditor::recall(std::size_t index, std::string& out) {
    history_at_ = index;
    buf_ = index < history_.size() ? history_[index] : draft_;
    end_ = -1;
    cur_ = buf_.size();
    refresh_from(0, out);
}

void LineEditor::leave(std::string& out) {
    int end = end_position();
    move_to(end / cols_, 0, out);
    // At the start of an empty row already when the line (or prompt) filled the one before.
    if (!(end > 0 && end % cols_ == 0)) out += "\r\n";
    row_ = 0;
    col_ = -1;
}

LineEditor::Result LineEditor::feed(const Key& key, std::string& out) {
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
                place_cursor(out);
            }
            break;
        case Key::right:
            if (cur_ < buf_.size()) {
                cur_ = next_char(cur_);
                place_cursor(out);
            }
            break;
        case Key::home:
            cur_ = 0;
            place_cursor(out);
            break;
        case Key::end:
            cur_ = buf_.size();
            place_cursor(out);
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
        case Key::kill_word: erase(word_start(cur_), cur_, out); break;
        case Key::redraw: refresh_from(0, out); break;
    }
    return Result::editing;
}

void LineEditor::resize(int cols, std::string& out, int rows) {
    cols_ = std::max(cols, 1);
    rows_ = std::max(rows, 0);
    end_ = -1;
    if (prompt_ >= cols_) prompt_text_.clear();
    // Terminals that rewrap their lines keep the cursor with its character; what they did
    // with the rows above it is not known.
    int at = advance(prompt_, 0, cur_);
    top_ = -1;
    bottom_ = 0;
    col_ = -1;
    cursor_at_row(at / cols_);
    refresh_from(0, out);
}

int LineEditor::rows_below_cursor() const {
    int end = end_position();
    int last = end > prompt_ ? (end - 1) / cols_ : row_;
    if (rows_ > 0) last = std::min(last, visible_bottom());
    return std::max(last - row_, 0);
}

void LineEditor::redraw_on_fresh_line(std::string& out) {
    prompt_ = 0;
    prompt_text_.clear();
    end_ = -1;
    top_ = -1;
    bottom_ = 0;
    col_ = -1;
    cursor_at_row(0);
    refresh_from(0, out);
}
