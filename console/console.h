// The console every screen talks through.
//
// Screens never touch stdin, stdout or the terminal: they call the primitives below, which go
// to the current Console. The terminal (platform/terminal.h) and the in-memory console of the
// tests (console/memory_console.h) are the two implementations, so a screen runs the same against
// a person, a script or a test.
//
// Input is taken a line at a time into one buffer (console/line_reader.h), as a console
// delivers it after Enter. Reads take from the buffer and refill it with the next whole line;
// flush_input drops the rest of the buffered line. At end of input every read throws
// EndOfInput, which unwinds to main.
//
// A line of any length is read in bounded memory: a console hands a long line over in pieces,
// and only the number being read is held whole (up to kMaxNumberText bytes; characters of a
// longer one are skipped to its end, as no number needs them: a double is settled by its first
// 800 or so significant digits, an int by its first 11). What a flush drops streams past.
// "\r\n" reads as "\n", whatever the console.
#pragma once

#include <cstdint>

#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "console/line_reader.h"
#include "console/text_width.h"

// Thrown by any read when standard input is exhausted; main catches it and ends cleanly.
struct EndOfInput {};

class Console {
public:
    virtual ~Console() = default;

    // Output, UTF-8. Implementations may buffer, but must deliver everything before they
    // clear, pause, wait or read.
    virtual void write(std::string_view text) = 0;
    virtual void clear() = 0;
    virtual void pause() = 0;
    virtual void wait(int ms) = 0;
    // A wait that a key pressed meanwhile ends early: true then. The key is taken, so it
    // reaches no prompt, where the menu would refuse it (no digit, at most one Enter at its
    // end); anything else is input typed ahead and stays. Consoles without a person at a
    // keyboard wait as wait() does.
    virtual bool wait_unless_key(int ms) {
        wait(ms);
        return false;
    }
    virtual void start_colours() = 0;
    // The next line of input, its '\n' included; of a line longer than kLinePiece bytes,
    // the next piece of at most that many (only the last piece of a line ends with '\n').
    // False at end of input.
    virtual bool read_line(std::string& line) = 0;
    // A line of status for the person at the terminal (the progress of a long computation),
    // shown in place of the previous one; empty text takes it away. Never part of the
    // output proper: consoles without a terminal to show it on ignore it. Called from the
    // progress ticker's thread (console/progress.h), so implementations keep it apart from
    // their own output.
    virtual void status(std::string_view text) { (void)text; }
    // Whether status() shows anything here; without it no thread is started to draw it.
    virtual bool shows_status() const { return false; }
    // The charset input arrives in: UTF-8, or a GB charset on a terminal that uses one.
    virtual TextCoding input_coding() const { return TextCoding::utf8; }

private:
    // The input every read of this console shares (console/line_reader.h).
    friend LineReader& line_reader(Console& c);
    LineReader reader_{*this};
};

// The console the primitives use; tests swap in their own.
void set_console(Console* c);
Console& console();
Console* current_console();

// Console primitives.
void clear_screen();
void pause_screen();
void flush_input();
int read_key();  // next character, the line end included
void wait_ms(int ms);
bool wait_ms_unless_key(int ms);
void set_console_colours();

// Number reads ("%d", "%d%d", "%lf"): white space first, then the number, which must fill its
// token: an int is a whole number ("2.5", "3abc" are refused), a double a finite one ("1/3",
// "2x", inf, nan and numbers beyond the range of doubles are refused). A refused number drops the rest of its
// line, prints a short message (with a hint where a likely cause is known: kHintWhole,
// kHintFraction, kHintWide, in brackets after it) and the same value is read again. Commas and
// the full-width forms read as console/input_forms.h says. Many numbers typed as one entry
// are read with console/number_entry.h.
int read_int();
void read_int_pair(int& a, int& b);
double read_double();
// How many numbers read_double has returned that are not exactly the text typed (0.1 has no
// double): a check of a result for the numbers as typed counts their conversion error.
std::uint64_t inexact_numbers_read();

// Sizes: a count read with read_int that must be >= 0; a negative one is refused with a short
// message and read again.
int read_size();

// Memory: whether `doubles` values of 8 bytes fit in the budget (the system's, which main sets
// at start; 1e9 bytes until then or after a negative one; tests and the fuzzer set their
// own). say_too_large prints the refusal.
bool fits_in_memory(double doubles);
void set_memory_budget(double bytes);
void say_too_large();

// Runs body, the part of a screen that makes and uses what the sizes just typed call for;
// false when an allocation in it failed all the same (std::bad_alloc, or no thread to be had
// for the kernels). The caller then refuses the size as one too large and reads it again.
template <class Body>
bool run_within_memory(Body&& body) {
    try {
        body();
        return true;
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error& e) {
        if (e.code() != std::errc::resource_unavailable_try_again) throw;
    }
    return false;
}

// Output.
void print(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void print_text(std::string_view text);
// Whether the output so far ends inside a line (a read, with its Enter, or a pause ends it).
bool output_mid_line();
// Exactly printf("%.<decimals>f") of value, then suffix.
void print_fixed(double value, int decimals, std::string_view suffix);
// Appends the printf("%.<decimals>f") text of value to out.
void append_fixed(std::string& out, double value, int decimals);
// The same written at p, for decimals 0 ... kFixedMaxDecimals, with kFixedRoom bytes free
// there (bytes after the text may be overwritten too); returns the end of the text.
constexpr int kFixedMaxDecimals = 20;
constexpr int kFixedRoom = 340;
char* put_fixed(char* p, double value, int decimals);

// Texts of the number reads, shared with the tests.
extern const char* const kNotANumber;
extern const char* const kOutOfRange;
extern const char* const kNotFinite;
extern const char* const kHintWhole;
extern const char* const kHintFraction;
extern const char* const kHintWide;
extern const char* const kNegativeSize;
extern const char* const kTooLarge;
