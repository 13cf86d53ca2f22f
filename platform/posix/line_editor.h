// numkit's own line editor for a terminal: the line typed after a prompt the screen already
// shows, edited in place (arrows, Home/End, Backspace, Delete, the usual Ctrl keys) with the
// session's earlier lines on Up/Down.
//
// This is the core only: keys in (keys.h decodes them from the terminal's bytes), and for
// each key the terminal bytes that show the result. It makes no system call; the terminal
// (terminal_input.cpp) reads, writes and owns the raw mode. The text is kept in the
// terminal's own charset (UTF-8, or a GB charset where a Chinese character is two or four
// bytes), so a character is never split and columns are counted as the terminal counts them
// (console/text_width.h).
//
// Only what changed is drawn again: an edit redraws from where it starts. A line taller than
// the screen is shown a screenful at a time: the rows that scrolled off the top cannot be
// reached by moving the cursor, so going back to them draws them again from the screen's top.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_width.h"
#include "platform/posix/keys.h"

class LineEditor {
public:
    enum class Result { editing, done, end_of_input };

    explicit LineEditor(TextCoding coding) : coding_(coding) {}

    // Starts a line. prompt_columns: columns the text already on the cursor's line takes
    // (the prompt, counted from the line's start, its wrapping included); cols and rows: the
    // terminal's size (rows 0: unknown, the screen taken as tall as any line); prompt: that
    // text as it was written, to draw it again when the line comes back from above the screen
    // (empty: not known, left blank).
    void begin(int prompt_columns, int cols, std::string& out, int rows = 0,
               std::string_view prompt = {});
    // Applies one key, appending what the terminal must be sent to out. At done, line()
    // holds the line (without a line end) and the cursor stands at the start of a new line.
    Result feed(const Key& key, std::string& out);
    // The terminal's size changed: lay the line out again and redraw it.
    void resize(int cols, std::string& out, int rows = 0);
    // The screen lost what was shown (the shell ran in between): the cursor is at the start
    // of a fresh line; show the line being typed there.
    void redraw_on_fresh_line(std::string& out);
    // Moves the cursor past the end of the line, so what follows starts after it.
    void leave(std::string& out);
    // Whether the terminal's cursor stands at the start of a line.
    bool at_line_start() const;

    // Rows of the line below the cursor's (a line wider than the terminal, the cursor back in it).
    int rows_below_cursor() const;

    const std::string& line() const { return buf_; }
    std::size_t cursor() const { return cur_; }
    const std::vector<std::string>& history() const { return history_; }

private:
    // Where the character layout puts things: linear cell positions, row = pos / cols_.
    int advance(int pos, std::size_t from, std::size_t to) const;
    int end_position() const;
    // The first character drawn on row `row` or below: its byte and position.
    std::size_t first_on_row(int row, int& pos) const;
    // The bytes of the characters drawn on rows up to `row`.
    std::size_t end_of_row(int row) const;
    // Draws the line again from byte `from` (the layout before it is unchanged), as far as the
    // screen shows it; the cursor is then where cur_ says.
    void refresh_from(std::size_t from, std::string& out);
    // Draws bytes [from, to), the terminal's cursor at pos, where the one before `from` ended.
    void draw(std::size_t from, std::size_t to, int pos, std::string& out);
    // The cursor came to row r by writing (a newline, text that wrapped).
    void cursor_at_row(int r);
    int visible_top() const;
    int visible_bottom() const;
    // Moves the cursor to a cell of the layout, bringing its row onto the screen first.
    void move_to(int row, int col, std::string& out);
    void move_on_screen(int row, int col, std::string& out);
    // Draws the screenful whose top row is `top` (above the one the screen shows now).
    void show_from_row(int top, std::string& out);
    // Scrolls the screen until row `row` (below the one it shows last) is on it.
    void show_down_to_row(int row, std::string& out);
    void place_cursor(std::string& out);
    void insert(const std::string& bytes, std::string& out);
    void erase(std::size_t from, std::size_t to, std::string& out);
    std::size_t prev_char(std::size_t at) const;
    std::size_t next_char(std::size_t at) const;
    std::size_t word_start(std::size_t at) const;
    void recall(std::size_t index, std::string& out);
    void append_shown(std::string& out, std::size_t from, std::size_t to) const;

    TextCoding coding_;
    std::string buf_;
    std::size_t cur_ = 0;
    int prompt_ = 0;    // cells before the line, from its row's start
    std::string prompt_text_;  // what stands in them, when known and on one row
    int cols_ = 80;
    int rows_ = 0;      // the screen's height; 0: unknown
    int row_ = 0;       // the terminal cursor's row, counted from the prompt's first row
    int col_ = -1;      // its column, when known after a move (-1: not known)
    // The layout row at the screen's top, once known (-1: the line has not filled a screen,
    // rows 0 to bottom_ are all on it).
    int top_ = -1;
    int bottom_ = 0;    // the lowest row written to while top_ is not known
    mutable int end_ = -1;  // where the line ends, once worked out (-1: not yet)
    std::vector<std::string> history_;
    std::size_t history_at_ = 0;  // history_.size(): the line being typed
    std::string draft_;           // the line being typed while an earlier one is shown
};
