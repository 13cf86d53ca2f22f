#include "console/line_reader.h"

#include "console/console.h"
#include "console/input_forms.h"
#include "console/progress.h"

LineReader& line_reader(Console& c) { return c.reader_; }

// The next piece of input in `piece`, "\r\n" folded, the full-width forms and commas read as
// numkit reads them (console/input_forms.h) and a last line without its Enter ended; false at
// end of input.
bool LineReader::next_piece(std::string& piece) {
    for (;;) {
        if (!source_.read_line(piece)) {
            piece.swap(held_char_);
            held_char_.clear();
            if (!line_open_ && !held_cr_ && piece.empty()) return false;
            held_cr_ = false;
            line_open_ = false;
            piece.push_back('\n');
            return true;
        }
        if (!held_char_.empty()) {
            piece.insert(0, held_char_);
            held_char_.clear();
        }
        std::size_t whole = read_as_ascii(piece, source_.input_coding());
        if (whole < piece.size()) {
            // A character cut where the piece ends waits for the rest of it.
            held_char_.assign(piece, whole);
            piece.resize(whole);
        }
        if (held_cr_) {
            held_cr_ = false;
            if (piece.empty() || piece[0] != '\n') piece.insert(piece.begin(), '\r');
        }
        std::size_t n = piece.size();
        if (n >= 2 && piece[n - 1] == '\n' && piece[n - 2] == '\r') {
            piece.erase(n - 2, 1);
        } else if (n >= 1 && piece[n - 1] == '\r') {
            piece.pop_back();
            held_cr_ = true;
        }
        line_open_ = piece.empty() || piece.back() != '\n';
        if (!piece.empty()) return true;
    }
}

// Makes sure the buffer holds an unread character, refilling it from the next line (or the
// next piece of a long one).
void LineReader::need_input() {
    while (pos_ >= line_.size()) {
        ProgressHold hold;  // may throw Cancelled: the line stays as read
        pos_ = 0;
        const bool new_line = !line_open_;
        struct Waiting {
            Waiting() { typed_read_waiting(true); }
            ~Waiting() { typed_read_waiting(false); }
        };
        bool got;
        try {
            Waiting waiting;
            got = next_piece(line_);
        } catch (const Cancelled&) {
            // An interrupt abandoned what was typed: the line given up, the next read starts
            // one afresh. The console's cursor stands on a fresh line, as after an Enter.
            abandon_line();
            throw;
        }
        if (typed_take_cancel()) {
            // The interrupt came as the line was handed over: it is abandoned all the same.
            abandon_line();
            throw Cancelled{};
        }
        if (!got) {
            line_.clear();
            throw EndOfInput{};
        }
        ++refills_;
        if (new_line) ++lines_;
        // A line with something on it is typed in the screen; Enter alone is not.
        for (char c : line_) {
            if (!is_input_space(c)) {
                typed_line_taken();
                break;
            }
        }
        // What is left of a dropped line goes as it comes.
        if (dropping_) {
            if (!line_open_) dropping_ = false;
            line_.clear();
        }
    }
}

void LineReader::abandon_line() {
    line_.clear();
    pos_ = 0;
    line_open_ = false;
    dropping_ = false;
    held_cr_ = false;
    held_char_.clear();
    ++refills_;
}

void LineReader::drop_rest_of_line() {
    pos_ = line_.size();
    if (line_open_) dropping_ = true;
}

int LineReader::next_char() {
    need_input();
    return static_cast<unsigned char>(line_[pos_++]);
}

void LineReader::skip_space() {
    for (;;) {
        need_input();
        const char* p = line_.data() + pos_;
        const char* end = line_.data() + line_.size();
        while (p < end && is_input_space(*p)) ++p;
        pos_ = p - line_.data();
        if (p < end) return;
    }
}

// After skip_space: makes the buffer hold the whole token at pos_ (up to the next white
// space), or its first kMaxNumberText bytes.
void LineReader::hold_token() {
    auto token_ends = [this] {
        for (std::size_t i = pos_; i < line_.size(); ++i)
            if (is_input_space(line_[i])) return true;
        return false;
    };
    if (!line_open_ || token_ends()) return;
    line_.erase(0, pos_);
    pos_ = 0;
    std::string piece;
    while (line_open_ && line_.size() < kMaxNumberText) {
        if (!next_piece(piece)) break;
        std::size_t from = line_.size();
        line_.append(piece);
        bool ends = false;
        for (std::size_t i = from; i < line_.size() && !ends; ++i) ends = is_input_space(line_[i]);
        if (ends) return;
    }
}

std::string_view LineReader::find_token() {
    skip_space();
    hold_token();
    return std::string_view(line_).substr(pos_);
}

// A number was read to the end of what hold_token held: the rest of its token is skipped.
void LineReader::skip_rest_of_token() {
    for (;;) {
        while (pos_ < line_.size() && !is_input_space(line_[pos_])) ++pos_;
        if (pos_ < line_.size() || !line_open_) return;
        pos_ = 0;
        if (!next_piece(line_)) {
            line_.clear();
            return;
        }
    }
}

