#include "console/raw_lines.h"

#include <algorithm>
#include <cstring>

#include "console/line_reader.h"

namespace {

// How long the input is waited for between looks at the line source.
constexpr int kLineSourceMs = 10;

}  // namespace

void RawLines::read_more(Reads& reads) {
    if (taken_ > 0) {
        bytes_.erase(0, taken_);
        taken_ = 0;
    }
    if (!reads.read_more(bytes_)) at_end_ = true;
}

bool RawLines::read_line(Reads& reads, std::string& line) {
    for (;;) {
        if (taken_ < bytes_.size()) {
            const char* start = bytes_.data() + taken_;
            // A long line goes in pieces of at most kLinePiece bytes.
            std::size_t avail = std::min(bytes_.size() - taken_, kLinePiece - line.size());
            const void* nl = std::memchr(start, '\n', avail);
            if (nl) {
                std::size_t len = static_cast<const char*>(nl) - start + 1;
                line.append(start, len);
                taken_ += len;
                return true;
            }
            line.append(start, avail);
            taken_ += avail;
            if (line.size() >= kLinePiece) return true;
        }
        if (at_end_) {
            if (line.empty()) return false;
            line.push_back('\n');  // a last line without Enter reads as if it had one
            return true;
        }
        // Wait for the input and the line source together, so neither blocks the other.
        while (reads.line_source_set()) {
            if (reads.wait_for_input(kLineSourceMs)) break;
            std::string typed;
            if (reads.line_from_source(typed)) {
                line.append(typed);
                return true;
            }
        }
        bytes_.clear();
        taken_ = 0;
        read_more(reads);
    }
}
