// Many numbers typed as one entry: the rows of a matrix, a vector, a sequence, the
// coefficients of a polynomial. A refused number (console/console.h) drops the rest of its
// line, and what that line held of the entry is typed again: reading resumes at the first
// number of the row the refused one is in, or of the earliest row begun on its line, so a
// student who retypes the whole row (or line) after a slip gets the numbers meant. Where
// numbers already taken are read again, the refusal says from where ("请从第2行的第一个数重新
// 输入", or for one list "请从第一个数重新输入"); where the refused number is the first of its
// row on its line, it reads as a single number's refusal.
//
//     NumberEntry entry(rows * cols, cols, true);
//     double v;
//     std::int64_t k;
//     while (entry.more())
//         if (entry.read(v, k)) m[k / cols][k % cols] = v;
#pragma once

#include <cstdint>
#include <string_view>

#include "console/line_reader.h"
#include "console/plain_number.h"

class NumberEntry {
public:
    // count numbers in rows of `group` (count itself for one list); rows: the refusal names
    // the row, as a matrix's.
    NumberEntry(std::int64_t count, std::int64_t group, bool rows);

    bool more() const { return next_ < count_; }
    // Reads the next number: true with it and its index; false when it was refused, and the
    // numbers from the one more() reads next are read again. Here in full for the usual
    // number, as it runs for every entry of a matrix.
    bool read(double& value, std::int64_t& index) {
        const std::string_view text = reader_.token_text();  // the entry's line is at hand now
        same_line_ = on_line_ && reader_.lines() == line_refills_;
        double v;
        if (!read_plain_number(reader_, text, v) && !read_other(text, v)) return false;
        if (!same_line_) {
            on_line_ = true;
            line_refills_ = reader_.lines();
            line_row_start_ = next_ - next_column_;
        }
        value = v;
        index = next_++;
        if (++next_column_ == group_) next_column_ = 0;
        return true;
    }

private:
    // Any other number, or a refusal.
    bool read_other(std::string_view text, double& value);
    // The row of the entry's numbers reading resumes at on a refusal (number_token.h).
    static std::int64_t restart_row(const void* entry);
    std::int64_t resume_from() const;

    LineReader& reader_;
    std::int64_t count_;
    std::int64_t group_;
    bool rows_;
    std::int64_t next_ = 0;
    std::int64_t next_column_ = 0;  // next_ % group_, kept as next_ moves
    // The line the last number was taken from (the reader's count of lines) and the first
    // number of the row the first number taken from it is in.
    bool on_line_ = false;
    bool same_line_ = false;  // the number being read is on that line
    std::uint64_t line_refills_ = 0;
    std::int64_t line_row_start_ = 0;
};

// count numbers into values as one list.
void read_number_list(double* values, std::int64_t count);
