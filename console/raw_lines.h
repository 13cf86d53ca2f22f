// The lines of a system's raw input: the one place that cuts what the reads deliver into the
// lines, or pieces of long ones, a console's read_line gives, ends a last line that has no
// Enter, and waits for the input and the line source (the plot window's typed lines) together.
// "\r\n" is left as it is read: the line reader folds it (line_reader.h).
#pragma once

#include <cstddef>
#include <string>

class RawLines {
public:
    // What a system does for it.
    class Reads {
    public:
        // Appends what the next read gives to bytes; false at the end of input.
        virtual bool read_more(std::string& bytes) = 0;
        // Whether input (or its end) is at hand, waiting up to ms for it.
        virtual bool wait_for_input(int ms) = 0;
        // Whether a line source is set, and the line it gives, if any (shown as if typed).
        virtual bool line_source_set() = 0;
        virtual bool line_from_source(std::string& typed) = 0;

    protected:
        ~Reads() = default;
    };

    // The next line (its '\n' included) or piece appended to line; false at the end of input
    // with nothing left.
    bool read_line(Reads& reads, std::string& line);

    // The bytes read and not yet taken, for a console that takes single keys from them too.
    std::string& bytes() { return bytes_; }
    std::size_t& taken() { return taken_; }
    bool at_end() const { return at_end_; }
    // Reads more into bytes(), after what is there (what was taken dropped first).
    void read_more(Reads& reads);
    // The input is over for every later read too.
    void end_input() { at_end_ = true; }

private:
    std::string bytes_;
    std::size_t taken_ = 0;
    bool at_end_ = false;
};
