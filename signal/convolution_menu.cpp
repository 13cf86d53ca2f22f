// The convolution sub-menu, and what its two screens share.
#include "console/console.h"
#include "console/progress.h"
#include "signal/convolution.h"

const char* const kGraphicsNote =
    "注意：即将进入图形部分，若显示不正确按任意键可刷新，若输入0按回车 则关闭图像，"
    "请不要手动关闭图形！";

namespace {

struct MenuItem {
    char key;
    void (*run)();
};

const MenuItem kItems[] = {
    {'1', full_convolution_screen},
    {'2', segmented_convolution_screen},
};

const char* const kMenuLines[] = {
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n",
    "\t\t|\t: 欢迎使用,离散序列卷积分分析系统   |\n",
    "\t\t|\t: 1:完整计算X(n)循环卷积分          |\n",
    "\t\t|\t: 2:分段计算计算循环卷积分          |\n",
    "\t\t|\t: 0：退出                           |\n",
    "\t\t - - - - - - - - - - - - - - - - - - - - - -\n",
    "\t请输入序号：",
};

}  // namespace

Sequence sequence_of_typed_length() {
    for (;;) {
        int n = read_size();
        Sequence s;
        if (fits_in_memory(n) && run_within_memory([&s, n] { s = Sequence(n); })) return s;
        say_too_large();
    }
}

void read_samples(double* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = read_double();
}

void convolution_menu() {
    for (;;) {
        clear_screen();
        flush_input();
        for (const char* line : kMenuLines) print_text(line);
        int key = read_key();
        if (key == '0') return;
        for (const MenuItem& item : kItems)
            if (item.key == key) run_screen(item.run);
    }
}
