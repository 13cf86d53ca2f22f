// Main menu item 7: the matrix sub-menu. It is drawn again after every screen and after any
// key it does not know; '0' goes back to the main menu.
#include "linalg/matrix_menu.h"

#include "console/console.h"
#include "console/progress.h"

namespace {

struct MenuEntry {
    int key;
    void (*run)();
};

const MenuEntry kEntries[] = {
    {'1', multiply_screen},
    {'2', power_screen},
    {'3', [] { inverse_screen(2); }},
    {'4', [] { inverse_screen(3); }},
};

const char kBorder[] = "\t\t - - - - - - - - - - - - - - - - - - - - - -\n";

void draw_menu() {
    print_text(kBorder);
    print_text("\t\t|\t: 欢迎使用,矩阵分析系统             |\n");
    print_text("\t\t|\t: 1：矩阵乘法分析                   |\n");
    print_text("\t\t|\t: 2：方阵的乘方                     |\n");
    print_text("\t\t|\t: 3：逆矩阵分析                     |\n");
    print_text("\t\t|\t: 4：A逆乘B矩阵分析                 |\n");
    print_text("\t\t|\t: 0：退出                           |\n");
    print_text(kBorder);
    print_text("\t若输入0则退出该系统\n");
    print_text("\t请输入功能序号：");
}

}  // namespace

void matrix_menu() {
    for (;;) {
        clear_screen();
        flush_input();
        draw_menu();
        int key = read_key();
        if (key == '0') return;
        for (const MenuEntry& entry : kEntries)
            if (entry.key == key) run_screen(entry.run);
    }
}
