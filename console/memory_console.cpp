#include "console/memory_console.h"

#include <string>

void MemoryConsole::append(std::string_view text) {
    output_.append(text);
    if (max_output && output_.size() > max_output) throw ConsoleLimitReached{};
}

void MemoryConsole::write(std::string_view text) { append(text); }

bool MemoryConsole::read_line(std::string& line) {
    if (in_pos_ >= input_.size()) return false;
    std::size_t nl = input_.find('\n', in_pos_);
    if (nl == std::string::npos) {
        // A last line without its Enter reads as if Enter had been pressed.
        line.assign(input_, in_pos_);
        line.push_back('\n');
        in_pos_ = input_.size();
    } else {
        line.assign(input_, in_pos_, nl + 1 - in_pos_);
        in_pos_ = nl + 1;
    }
    ++lines_read_;
    return true;
}
