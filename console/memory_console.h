// A console held in memory: the input is a string typed in advance, the output a transcript in
// which clears, pauses, waits and the start-up colours appear as markers. Tests, the fuzzer
// and anything that drives numkit in-process use it.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"

// Thrown when a run exceeds the limits set on a MemoryConsole: the sign of a hang or of
// output growing without bound.
struct ConsoleLimitReached {};

class MemoryConsole : public Console {
public:
    explicit MemoryConsole(std::string input) : input_(std::move(input)) {}

    void write(std::string_view text) override;
    void clear() override { append("<clear>"); }
    void pause() override { append("<pause>"); }
    void wait(int ms) override { append("<wait " + std::to_string(ms) + ">"); }
    void start_colours() override { append("<colour>"); }
    bool read_line(std::string& line) override;
    TextCoding input_coding() const override { return coding; }

    const std::string& output() const { return output_; }
    std::size_t lines_read() const { return lines_read_; }

    // Zero means no limit.
    std::size_t max_output = 0;
    // The longest piece a line is handed over in (tests make it small).
    std::size_t piece = kLinePiece;
    // The charset the input is typed in.
    TextCoding coding = TextCoding::utf8;

private:
    void append(std::string_view text);

    std::string input_;
    std::size_t in_pos_ = 0;
    std::string output_;
    std::size_t lines_read_ = 0;
};

// Runs fn on a MemoryConsole fed with input until it returns or the input ends; returns the
// transcript. The previous console is put back afterwards.
template <class Fn>
std::string run_with_input(std::string input, Fn fn) {
    MemoryConsole mc(std::move(input));
    Console* before = current_console();
    set_console(&mc);
    try {
        fn();
    } catch (const EndOfInput&) {
    } catch (...) {
        set_console(before);
        throw;
    }
    set_console(before);
    return mc.output();
}
