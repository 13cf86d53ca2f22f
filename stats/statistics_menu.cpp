// Main menu item 6: the statistics menu, one choice and back.
#include <vector>

#include "console/console.h"
#include "stats/least_squares.h"

namespace {

const char* const kMenu[] = {
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n",
    "\t\t|\t: 欢迎使用,统计学分析系统           |\n",
    "\t\t|\t: 1:线性方程 y=ax+b                 |\n",
    "\t\t|\t: 0：退出                           |\n",
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n",
    "\t请输入序号：",
};

// The point count; both columns must fit before either is made.
int read_point_count() {
    for (;;) {
        int n = read_size();
        if (fits_in_memory(2.0 * n)) return n;
        say_too_large();
    }
}

void read_column(std::vector<double>& v) {
    for (double& value : v) value = read_double();
}

void fit_line() {
    print_text("请输入坐标点数");
    // A count whose columns find no memory is refused and read again.
    for (;;) {
        int n = read_point_count();
        bool done = run_within_memory([n] {
            std::vector<double> x(n), y(n);
            print_text("请输入第一列系数（X）");
            read_column(x);
            print_text("请输入第二列系数（Y）");
            read_column(y);
            least_squares_fit(n, x.data(), y.data());
        });
        if (done) return;
        say_too_large();
    }
}

}  // namespace

void statistics_menu() {
    clear_screen();
    flush_input();
    for (const char* line : kMenu) print_text(line);
    // Any key but '1' leaves, '0' included; no flush, so "15" picks 1 and counts 5 points.
    if (read_key() == '1') fit_line();
}
