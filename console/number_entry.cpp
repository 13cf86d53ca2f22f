// Many numbers typed as one entry, and where a refused one makes the entry resume.
#include "console/number_entry.h"

#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/number_token.h"

NumberEntry::NumberEntry(std::int64_t count, std::int64_t group, bool rows)
    : reader_(line_reader(console())), count_(count), group_(group > 0 ? group : 1), rows_(rows) {}

// Where reading resumes when the number being read is refused: the first number of its row,
// or of the earliest row begun on its line when numbers before it were taken from that line.
std::int64_t NumberEntry::resume_from() const {
    return same_line_ ? line_row_start_ : next_ - next_column_;
}

std::int64_t NumberEntry::restart_row(const void* p) {
    const NumberEntry& e = *static_cast<const NumberEntry*>(p);
    const std::int64_t from = e.resume_from();
    return from >= e.next_ ? -1 : e.rows_ && e.count_ > e.group_ ? from / e.group_ + 1 : 0;
}

bool NumberEntry::read_other(std::string_view text, double& value) {
    if (read_entry_double(text, value, restart_row, this)) return true;
    next_ = resume_from();
    next_column_ = 0;
    on_line_ = false;  // the rest of the line is gone
    return false;
}

void read_number_list(double* values, std::int64_t count) {
    NumberEntry entry(count, count, false);
    double v;
    std::int64_t k;
    while (entry.more())
        if (entry.read(v, k)) values[k] = v;
}
