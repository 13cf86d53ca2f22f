/*
 * Greets the user, then shows a menu and runs the chosen screen until 0 is entered, and ends with
 * a few parting lines. The menu is a constant table in which each key carries the function to run,
 * so the session loop needs no case per item. All input and output go through the current console,
 * which must be set before the session starts.
 */
#include "app/main_menu.h"

#include "console/console.h"
#include "console/menu_table.h"
#include "console/progress.h"
#include "linalg/determinant.h"
#include "linalg/linear_system.h"
#include "linalg/matrix_menu.h"
#include "poly/hurwitz.h"
#include "poly/polynomial_roots.h"
#include "signal/convolution.h"
#include "stats/least_squares.h"

// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what let other files link to these.
const char* const kNameLine = "\t\t我是numkit，一个控制台里的数值计算工具箱\n\n";
const char* const kContactLine = "\t\t使用说明请运行 numkit --help\n\n";
const char* const kGroupLine = "\t\t欢迎把numkit分享给需要数值计算的同学和朋友\n\n";
const char* const kSignatureLine = "\t\t\t\t\t--numkit\n";
const char* const kInstitutionLine = "\t\tnumkit：行列式、方程、矩阵、统计与卷积的数值方法\n";
const char* const kAuthorLine = "\t\t感谢使用numkit\n";

namespace {

void enter_determinant() {
    print_text("\n\n\t\t\t\t亲，正在进入！");
    wait_ms(1000);
    run_screen(determinant_screen);
}

void routh_message() {
    print_text("\n\t抱歉，亲！此功能正在开发中，谢谢支持！");
    wait_ms(2000);
}

void about_numkit() {
    print_text("\n");
    print_text(kContactLine);
    wait_ms(500);
    print_text(kInstitutionLine);
    // Holds the text on screen, since the session loop clears it on its next pass.
    pause_screen();
}

const MenuLine kHead[] = {
    {"\n\t\t        欢迎使用本程序,本程序的功能有：\n", 20},
    {kMenuBorder, 17},
};

// Each digit 0 to 9 needs a row here, because the session loop uses the row it looks up directly.
// A null function marks the row that ends the session.
const MenuItem kItems[] = {
    {'1', "\t\t|\t1: 任意阶行列式值的计算             |\n", enter_determinant, 15},
    {'2', "\t\t|\t2: 一元高次方程的解                 |\n", polynomial_roots_screen, 15},
    {'3', "\t\t|\t3: 非齐次线性组的解                 |\n", linear_system_screen, 12},
    {'4', "\t\t|\t4: 高阶系统 劳斯判据稳定性分析      |\n", routh_message, 10},
    {'5', "\t\t|\t5: 高阶系统 霍尔维兹判据稳定性分析  |\n", hurwitz_screen, 8},
    {'6', "\t\t|\t6: (统计学)最小二估乘与线性系数分析 |\n", statistics_menu, 5},
    {'7', "\t\t|\t7: 矩阵运算分析                     |\n", matrix_menu, 4},
    {'8', "\t\t|\t8: 离散序列DFT变换,循环/线性卷积分析|\n", convolution_menu, 3},
    {'9', "\t\t|\t9: 联系我！(作者信息)               |\n", about_numkit, 2},
    {'0', "\t\t|\t0: 退出                             |\n", nullptr, 2},
};

// Item 4 only prints a message, so the prompt names the items that are open.
const MenuLine kFoot[] = {
    {kMenuBorder, 1},
    {kSignatureLine},
    {"\t\t目前只开放1,2,3,5,6,7,8功能 请输入前面数字,选择相关功能："},
};

const Menu kMainMenu{kHead, kItems, kFoot};

// A key pressed during the introduction hurries it: the rest is shown without its waits, and
// the key is taken, so it is no answer to the menu.
void introduction() {
    set_console_colours();
    print_text("\n\t\t\t亲!欢迎使用本程序哦\n\n");
    bool hurried = false;
    auto pause_for = [&hurried](int ms) {
        // Once a key has set hurried, it stays set and each later call returns at once.
        if (!hurried) hurried = wait_ms_unless_key(ms);
    };
    for (const char* line : {kNameLine, "\t\t这是我的业余之作，希望大家多提宝贵意见！\n\n",
                             kContactLine, kGroupLine}) {
        pause_for(500);
        print_text(line);
    }
    pause_for(500);
    print_text("\n\n\n\t\t\t\tGO\tGO\n\n\n\n\n\t\t\t\tGO\tGO\n");
    pause_for(300);
}

void farewell() {
    print_text("\n\t\t\t亲!再见了\n\n");
    wait_ms(1500);
    for (const char* line : {kContactLine, kGroupLine, kAuthorLine}) {
        print_text(line);
        wait_ms(1500);
    }
}

}  // namespace

void main_menu_session() {
    introduction();
    for (;;) {
        // Drops what is left of the last line: after "3" and Enter, an unread line end would
        // otherwise be taken as the next choice and refused.
        flush_input();
        clear_screen();
        draw_menu(kMainMenu);
        // The character widened as a signed char, as "%c" into a char gives it.
        int index = static_cast<signed char>(read_key()) - '0';
        // One comparison refuses both sides of the range: 'a' gives 97 - 48 = 49, while a line end
        // gives 10 - 48 = -38, which becomes a huge unsigned value.
        if (static_cast<unsigned>(index) > 9) {
            print_text("\t\t亲!您的输入无效哦!  ");
            wait_ms(1500);
            continue;
        }
        const MenuItem* chosen = menu_item(kMainMenu, '0' + index);
        if (!chosen->run) break;
        run_screen(chosen->run);
    }
    farewell();
}
