// Many numbers typed as one entry, and where a refused one makes the entry resume.
#include "console/number_entry.h"

#include <cstdint>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/number_token.h"

NumberEntry::NumberEntry(std::int64_t count, std::int64_t group, bool rows)
    : count_(count), group_(group > 0 ? group : 1), rows_(rows) {}

bool NumberEntry::read(double& value, std::int64_t& index) {
    LineReader& r = line_reader(console());
    r.token_text();  // the entry's line is at hand now
    // Where reading resumes when this entry is refused: the first entry of its row, or of the
    // earliest row begun on its line when entries before it were taken from that line.
    const bool same_line = on_line_ && r.lines() == line_refills_;
    std::int64_t from = same_line ? line_start_ : next_;
    from -= from % group_;
    const std::int64_t restart_row =
        from >= next_ ? -1 : rows_ && count_ > group_ ? from / group_ + 1 : 0;
    double v;
    if (!read_entry_double(v, restart_row)) {
        next_ = from;
        on_line_ = false;  // the rest of the line is gone
        return false;
    }
    if (!same_line) {
        on_line_ = true;
        line_refills_ = r.lines();
        line_start_ = next_;
    }
    value = v;
    index = next_++;
    return true;
}

void read_number_list(double* values, std::int64_t count) {
    NumberEntry entry(count, count, false);
    double v;
    std::int64_t k;
    while (entry.more())
        if (entry.read(v, k)) values[k] = v;
}
