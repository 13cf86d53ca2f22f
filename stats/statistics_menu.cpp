// Main menu item 6: the statistics menu, one choice and back.
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/menu_table.h"
#include "console/number_entry.h"
#include "console/size_entry.h"
#include "stats/least_squares.h"

namespace {

// The point count; both columns must fit before either is made.
int read_point_count() {
    return read_size_that_fits([](double n) { return 2 * n; });
}

void read_column(std::vector<double>& v) { read_number_list(v.data(), static_cast<std::int64_t>(v.size())); }

void fit_line() {
    print_text("请输入坐标点数");
    // A count whose columns find no memory is refused and read again.
    run_for_size(read_point_count, [](int n) {
        std::vector<double> x(n), y(n);
        print_text("请输入第一列系数（X）");
        read_column(x);
        print_text("请输入第二列系数（Y）");
        read_column(y);
        least_squares_fit(n, x.data(), y.data());
    });
}

const MenuLine kHead[] = {
    {kMenuBorder},
    {"\t\t|\t: 欢迎使用,统计学分析系统           |\n"},
};

const MenuItem kItems[] = {
    {'1', "\t\t|\t: 1:线性方程 y=ax+b                 |\n", fit_line},
    {'0', "\t\t|\t: 0：退出                           |\n", nullptr},
};

const MenuLine kFoot[] = {
    {kMenuBorder},
    {"\t请输入序号："},
};

const Menu kMenu{kHead, kItems, kFoot};

}  // namespace

void statistics_menu() {
    clear_screen();
    flush_input();
    draw_menu(kMenu);
    // One choice and back: any key but '1' leaves, '0' included; no flush, so "15" picks 1
    // and counts 5 points.
    const MenuItem* item = menu_item(kMenu, read_key());
    if (item && item->run) item->run();
}
