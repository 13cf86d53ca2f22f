// Number input and output alone, through the console primitives the screens use.
//
//   numkit_io_bench NUMBERS.txt COLUMNS REPEATS
//
// NUMBERS.txt holds rows of COLUMNS numbers. Each run reads all of them with read_double (the
// "%lf" read), then prints them as a matrix of that width with "%.2f  ", "%.10f " and "%lf  "
// into a console that drops the text. Prints one line per stage: its name, the count of
// numbers and the seconds of each run.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/memory_console.h"
#include "linalg/matrix.h"
#include "linalg/matrix_io.h"

namespace {

// Takes the text and keeps only its size, as output to /dev/null would.
class NullConsole : public Console {
public:
    void write(std::string_view text) override { bytes += text.size(); }
    void clear() override {}
    void pause() override {}
    void wait(int) override {}
    void start_colours() override {}
    bool read_line(std::string&) override { return false; }
    std::size_t bytes = 0;
};

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s NUMBERS.txt COLUMNS REPEATS\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const int cols = std::atoi(argv[2]);
    const int repeats = std::max(1, std::atoi(argv[3]));
    int rows = 0;
    for (char ch : text) rows += ch == '\n';
    Matrix m(rows, cols);

    struct Stage {
        const char* name;
        int decimals;
        const char* sep;
    };
    const Stage stages[] = {{"format_2", 2, "  "}, {"format_10", 10, " "}, {"format_lf", 6, "  "}};
    std::vector<double> parse;
    std::vector<std::vector<double>> format(3);
    for (int r = 0; r < repeats; ++r) {
        MemoryConsole source(text);
        set_console(&source);
        auto start = std::chrono::steady_clock::now();
        read_matrix(m, rows, cols);
        parse.push_back(seconds_since(start));

        NullConsole sink;
        set_console(&sink);
        for (int s = 0; s < 3; ++s) {
            start = std::chrono::steady_clock::now();
            print_matrix(m, rows, cols, stages[s].decimals, stages[s].sep);
            format[s].push_back(seconds_since(start));
        }
        set_console(nullptr);
    }
    auto line = [&](const char* name, const std::vector<double>& t) {
        std::printf("%s %lld", name, static_cast<long long>(rows) * cols);
        for (double x : t) std::printf(" %.6f", x);
        std::printf("\n");
    };
    line("parse", parse);
    for (int s = 0; s < 3; ++s) line(stages[s].name, format[s]);
}
