#include "app/numkit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/progress.h"
#include "platform/cpu.h"
#include "platform/language.h"
#include "platform/memory.h"
#include "platform/terminal.h"

namespace {

const char kUsage[] =
    "numkit - a console toolbox of numerical methods (menus and prompts in Chinese)\n"
    "\n"
    "Usage: numkit                 start the menu\n"
    "       numkit < answers.txt   scripted: the answers are read from the file as if typed,\n"
    "                              with no waits and no key presses\n"
    "       numkit -h, --help      this text\n"
    "       numkit -V, --version   the version\n"
    "\n"
    "The menu's items:\n"
    "  1  determinant of any order\n"
    "  2  roots of a polynomial equation\n"
    "  3  non-homogeneous system of linear equations (Gauss-Jordan)\n"
    "  4  Routh stability criterion (not available yet)\n"
    "  5  Hurwitz stability criterion\n"
    "  6  least-squares line and correlation coefficient\n"
    "  7  matrices: product, power, inverse, inverse times B\n"
    "  8  sequences: circular and linear convolution, shown as a stem plot\n"
    "  9  about numkit\n"
    "  0  quit\n"
    "\n"
    "Pick an item by its number and Enter, then type numbers at the prompts; white space or\n"
    "commas separate them (full-width digits and the full-width comma and space read too).\n"
    "Sizes and counts are whole numbers. A number that cannot be read is refused with a short\n"
    "message, and the row it was typed in is typed again from its first number.\n"
    "0 leaves a screen and, at the main menu, numkit. At a terminal the line\n"
    "being typed can be edited (arrows, Home, End) and Up and Down bring back earlier lines.\n"
    "End of input (Ctrl-D on an empty line) ends numkit at once. Ctrl-C while a computation\n"
    "runs, or where something is already typed in a screen, cancels it: \"已取消。\" and the\n"
    "screen starts again. At the main menu, at a pause, at a screen's prompt with nothing\n"
    "typed yet, or twice within a second, Ctrl-C ends numkit.\n";

const char kUsageChinese[] =
    "numkit - 控制台里的数值计算工具箱（菜单和提示都是中文）\n"
    "\n"
    "用法：numkit                 打开菜单\n"
    "      numkit < answers.txt   脚本方式：从文件读入答案，如同键入，不等待也不按键\n"
    "      numkit -h, --help      显示本说明\n"
    "      numkit -V, --version   显示版本\n"
    "\n"
    "菜单各项：\n"
    "  1  任意阶行列式的值\n"
    "  2  一元高次方程的根\n"
    "  3  非齐次线性方程组的解（高斯-约当消元）\n"
    "  4  劳斯稳定性判据（尚未开放）\n"
    "  5  霍尔维兹稳定性判据\n"
    "  6  最小二乘直线与相关系数\n"
    "  7  矩阵：乘法、乘方、逆矩阵、A逆乘B\n"
    "  8  序列：循环卷积与线性卷积，以杆状图显示\n"
    "  9  关于numkit\n"
    "  0  退出\n"
    "\n"
    "输入功能序号并回车，然后在提示后输入数字；数与数之间用空格或逗号隔开（全角数字、全角\n"
    "逗号和全角空格也能读）。阶数、次数、个数都要是整数。读不出的数会被拒绝并给出简短提示，\n"
    "它所在的那一行从第一个数起重新输入。在第一个提示输入0退出该功能，在主菜单输入0退出\n"
    "numkit。在终端里可以编辑正在输入的行（方向键、Home、End），上下方向键调出以前的输入。\n"
    "输入结束（空行上按Ctrl-D）时numkit立即结束。计算进行中，或在某功能里已经输入了内容\n"
    "（半行字，或矩阵、数据的一部分）时按Ctrl-C，会取消它（“已取消。”），该功能重新开始；\n"
    "在主菜单、暂停处、尚未输入任何内容的提示处按Ctrl-C，或一秒内连按两次，numkit结束。\n";

bool is_help(const char* a) { return std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0; }
bool is_version(const char* a) {
    return std::strcmp(a, "-V") == 0 || std::strcmp(a, "--version") == 0;
}

// The exit status after text written with stdio: 1, with a message, when it could not all
// be written.
int stdout_delivered() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "numkit: write error: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int numkit_main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!is_help(argv[i]) && !is_version(argv[i])) {
            std::fprintf(stderr, "numkit: unknown argument '%s' (numkit --help lists the options)\n",
                         argv[i]);
            return 2;
        }
    }
    if (argc > 1 && is_help(argv[1])) {
        std::fputs(user_reads_chinese() ? for_standard_output(kUsageChinese).c_str() : kUsage, stdout);
        return stdout_delivered();
    }
    if (argc > 1) {
        std::printf("numkit %s\n", NUMKIT_VERSION);
        return stdout_delivered();
    }
    // The handlers first: from the console's start on, the terminal is in numkit's mode.
    install_terminal_signal_handlers();
    std::unique_ptr<SystemConsole> terminal = open_system_console();
    // Ctrl-C cancels a computation only where the person can go on typing.
    progress_allow_cancel(stream_is_terminal(0) && stream_is_terminal(1));
    set_memory_budget(system_memory_budget());
    set_console(terminal.get());
    int status = 0;
    bool out_of_memory = false;
    try {
        // The processor's facts, read once: now, so no screen meets their allocations.
        cpu_info();
        // This thread's exception state, made now: where it is made on the first throw
        // (mingw), the refusal of an allocation that failed would abort instead.
        (void)std::uncaught_exceptions();
        main_menu_session();
    } catch (const EndOfInput&) {
        // Input ran out: end at once, without the farewell.
    } catch (const std::bad_alloc&) {
        // The screens refuse what does not fit; this is memory that ran out elsewhere.
        out_of_memory = true;
    }
    terminal->restore();
    set_console(nullptr);
    if (out_of_memory) {
        std::fputs("numkit: memory exhausted\n", stderr);
        status = 1;
    }
    if (int e = terminal->write_error()) {
        std::fprintf(stderr, "numkit: write error: %s\n", std::strerror(e));
        status = 1;
    }
    return status;
}
