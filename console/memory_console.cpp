#include "console/memory_console.h"

#include <algorithm>
#include <cstring>
#include <string>

void MemoryConsole::append(std::string_view text) {
    output_.append(text);
    if (max_output && output_.size() > max_output) throw ConsoleLimitReached{};
}

void MemoryConsole::write(std::string_view text) { append(text); }

bool MemoryConsole::read_line(std::string& line) {
    if (in_pos_ >= input_.size()) return false;
    // Only as far as the longest piece: a long line is not searched again for each piece.
    std::size_t most = piece ? piece : 1;
    std::size_t window = std::min(input_.size() - in_pos_, most);
    const void* found = std::memchr(input_.data() + in_pos_, '\n', window);
    if (!found && input_.size() - in_pos_ > most) {
        line.assign(input_, in_pos_, most);
        in_pos_ += most;
        return true;
    }
    std::size_t nl = found ? static_cast<const char*>(found) - input_.data() : std::string::npos;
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
