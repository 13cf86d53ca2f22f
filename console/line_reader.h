// The input a console's reads share: one buffer holding the current line, or the part of a
// long one being read, and where the reads are in it.
//
// Lines come from the console (Console::read_line) a line or a piece of a long one at a
// time. "\r\n" reads as "\n" whatever the console delivers (a '\r' that ends a piece waits for
// the next to show which it is), and a last line cut off by the end of input reads as if
// Enter had been pressed. A number is held whole when a piece ends inside it, up to
// kMaxNumberText bytes; the rest of a longer one is skipped. At end of input a read throws
// EndOfInput.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class Console;

constexpr std::size_t kLinePiece = std::size_t{1} << 16;
constexpr std::size_t kMaxNumberText = std::size_t{1} << 20;

// White space as the number reads skip it.
inline bool is_input_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

class LineReader {
public:
    explicit LineReader(Console& source) : source_(source) {}
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next character, the line end included.
    int next_char();
    // White space skipped, the text from the next token to the end of the buffer, the token
    // held whole (or its first kMaxNumberText bytes) so a number is never cut where a piece
    // ends.
    std::string_view token_text() {
        // The common case, a token on a line held whole, found here at once.
        if (!line_open_) {
            std::size_t p = pos_;
            while (p < line_.size() && is_input_space(line_[p])) ++p;
            if (p < line_.size()) {
                pos_ = p;
                return std::string_view(line_).substr(p);
            }
        }
        return find_token();
    }
    // A number read from token_text() ends at next (a pointer into that text); when its text
    // filled all that is held, the rest of its token is skipped.
    void take_to(const char* next) {
        pos_ = static_cast<std::size_t>(next - line_.data());
        if (pos_ == line_.size() && line_open_ && pos_ >= kMaxNumberText) skip_rest_of_token();
    }
    // The rest of the current line is not wanted: what the buffer holds of it at once, what
    // is still to come as it comes.
    void drop_rest_of_line();
    // How often a read found the buffer used up and took the next line (or piece): typed
    // input, whose Enter ends the output's line.
    std::uint64_t refills() const { return refills_; }
    // How many lines have been begun: the same while reads take from one line, whatever the
    // pieces it comes in.
    std::uint64_t lines() const { return lines_; }
    // Room for a line of `bytes` made in advance, for a console that allocates nothing once
    // reading has begun.
    void reserve(std::size_t bytes) { line_.reserve(bytes); }

private:
    bool next_piece(std::string& piece);
    // An interrupt abandoned the line being read (and its end already shown).
    void abandon_line();
    void need_input();
    void skip_space();
    void hold_token();
    std::string_view find_token();
    void skip_rest_of_token();

    Console& source_;
    std::string line_;
    std::size_t pos_ = 0;
    bool line_open_ = false;  // line_ does not yet hold its line's end
    bool dropping_ = false;   // the rest of the line is discarded as it comes
    bool held_cr_ = false;    // a '\r' that ended a piece: "\r\n" or a character
    std::string held_char_;   // the start of a character cut where a piece ended
    std::uint64_t refills_ = 0;
    std::uint64_t lines_ = 0;
};

// The reader of c's input.
LineReader& line_reader(Console& c);
