// The convolution sub-menu, and what its two screens share.
#include "console/console.h"
#include "console/menu_table.h"
#include "console/number_entry.h"
#include "console/size_entry.h"
#include "signal/convolution.h"

// Runs a table-driven sub-menu that leads to the two convolution screens, and holds the notice and
// input helpers they share. The notice is const, so it links from other files only because the
// included header declares it extern.
const char* const kGraphicsNote =
    "注意：即将进入图形部分，若显示不正确按任意键可刷新，若输入0按回车 则关闭图像，"
    "请不要手动关闭图形！";

namespace {

const MenuLine kHead[] = {
    {kMenuBorder},
    {"\t\t|\t: 欢迎使用,离散序列卷积分分析系统   |\n"},
};

// The key and the digit in the text are separate, so change both together.
const MenuItem kItems[] = {
    {'1', "\t\t|\t: 1:完整计算X(n)循环卷积分          |\n", full_convolution_screen},
    {'2', "\t\t|\t: 2:分段计算计算循环卷积分          |\n", segmented_convolution_screen},
    {'0', "\t\t|\t: 0：退出                           |\n", nullptr},
};

const MenuLine kFoot[] = {
    {kMenuBorder},
    {"\t请输入序号："},
};

}  // namespace

Sequence sequence_of_typed_length() {
    Sequence s;
    // The estimate counts doubles, one per sample; allocating inside the callback lets a length
    // that finds no memory be read again.
    run_for_size([] { return read_size_that_fits([](double n) { return n; }); },
                 [&s](int n) { s = Sequence(n); });
    return s;
}

void read_samples(double* values, int count) { read_number_list(values, count); }

void convolution_menu() { run_menu({kHead, kItems, kFoot}); }
