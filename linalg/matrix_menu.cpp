// Main menu item 7: the matrix sub-menu. It is drawn again after every screen and after any
// key it does not know; '0' goes back to the main menu.
#include "linalg/matrix_menu.h"

#include "console/menu_table.h"

namespace {

const MenuLine kHead[] = {
    {kMenuBorder},
    {"\t\t|\t: 欢迎使用,矩阵分析系统             |\n"},
};

const MenuItem kItems[] = {
    {'1', "\t\t|\t: 1：矩阵乘法分析                   |\n", multiply_screen},
    {'2', "\t\t|\t: 2：方阵的乘方                     |\n", power_screen},
    {'3', "\t\t|\t: 3：逆矩阵分析                     |\n", inverse_screen},
    {'4', "\t\t|\t: 4：A逆乘B矩阵分析                 |\n", inverse_times_b_screen},
    {'0', "\t\t|\t: 0：退出                           |\n", nullptr},
};

const MenuLine kFoot[] = {
    {kMenuBorder},
    {"\t若输入0则退出该系统\n"},
    {"\t请输入功能序号："},
};

}  // namespace

void matrix_menu() { run_menu({kHead, kItems, kFoot}); }
