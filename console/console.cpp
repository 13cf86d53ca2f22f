// The primitives on the current console: its screen operations and output, and the reads
// that take no number (those are in console/number_read.cpp).
#include "console/console.h"

#include <cstdarg>
#include <cstdint>
#include <string>

#include "console/format.h"
#include "console/line_reader.h"
#include "console/progress.h"

namespace {

Console* current = nullptr;
// Whether the output so far ends inside a line; a read (its Enter) or a pause ends the line:
// input taken after the output (the reader's refills moved on from output_refills) counts
// as the Enter that ended it.
bool mid_line = false;
std::uint64_t output_refills = 0;

void note_output(std::string_view text) {
    if (text.empty()) return;
    mid_line = text.back() != '\n';
    output_refills = line_reader(*current).refills();
}

void write_out(std::string_view text) {
    current->write(text);
    note_output(text);
}

}  // namespace

void set_console(Console* c) {
    current = c;
    mid_line = false;
}
Console& console() { return *current; }
Console* current_console() { return current; }

void clear_screen() {
    current->clear();
    typed_screen_cleared();
}
void pause_screen() {
    ProgressHold hold;
    current->pause();
    mid_line = false;
}
void flush_input() { line_reader(*current).drop_rest_of_line(); }
void wait_ms(int ms) { current->wait(ms); }
bool wait_ms_unless_key(int ms) { return current->wait_unless_key(ms); }
void set_console_colours() { current->start_colours(); }

int read_key() { return line_reader(*current).next_char(); }

void print(const char* fmt, ...) {
    std::string out;
    va_list ap;
    va_start(ap, fmt);
    append_vformat(out, fmt, ap);
    va_end(ap);
    write_out(out);
}

void print_text(std::string_view text) { write_out(text); }

bool output_mid_line() {
    return mid_line && line_reader(*current).refills() == output_refills;
}

void print_fixed(double value, int decimals, std::string_view suffix) {
    std::string s;
    append_fixed(s, value, decimals);
    s.append(suffix);
    write_out(s);
}
