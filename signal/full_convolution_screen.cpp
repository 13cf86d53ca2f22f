// The circular convolution of two whole sequences x (M samples) and h (N samples) for a
// number of points L the user chooses; L = M + N - 1 gives their linear convolution.
#include <string>

#include "console/console.h"
#include "console/size_entry.h"
#include "linalg/matrix.h"
#include "signal/circular_convolve.h"
#include "signal/convolution.h"
#include "signal/sequence.h"
#include "signal/stem_plot.h"

namespace {

// Printed a buffer at a time, so a long sequence needs no memory beyond its samples.
void echo_sequence(const char* heading, const Sequence& s) {
    print_text(heading);
    char buf[8192];
    char* p = buf;
    *p++ = '{';
    for (int i = 0; i < s.len; ++i) {
        if (p + kFixedRoom + 1 > buf + sizeof buf) {
            print_text(std::string_view(buf, static_cast<std::size_t>(p - buf)));
            p = buf;
        }
        p = put_fixed(p, s[i], 2);
        *p++ = ',';  // after every sample, the last one too
    }
    *p++ = '}';
    *p++ = '\n';
    print_text(std::string_view(buf, static_cast<std::size_t>(p - buf)));
}

// L as typed; a count whose matrices would not fit in memory is refused and read again.
// L may be anything: one not above zero is refused further on, with the shorter lengths.
int read_point_count() {
    return read_size_that_fits(
        [](double l) { return l <= 0 ? 0 : circular_convolve_doubles(l) + l; }, read_int);
}

// The circular convolution in l points, shown as a stem plot.
void convolve_and_plot(const Sequence& x, const Sequence& h, int l) {
    Sequence y(l);
    {
        Matrix r = circular_convolve(x.data(), x.len, h.data(), h.len, l);
        for (int i = 0; i < l; ++i) y[i] = r[i][0];
    }
    print_text(kGraphicsNote);
    pause_screen();
    show_stem_plot(y.data(), y.len);
}

// Entry of the sequences, then the choice of L until the user stops. False: a bad L asks
// for the sequences again.
bool convolve_sequences() {
    clear_screen();
    flush_input();
    print_text("\t欢迎使用，本程序可实现，离散序列循环卷积分\n");
    print_text("请输入序列1,x(n)的长度M，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n");
    Sequence x = sequence_of_typed_length();
    print_text("请输入序列1\n");
    read_samples(x.data(), x.len);
    print_text("请输入序列2,h(n)的长度N，注意 序列卷积顺序可以任意\n");
    Sequence h = sequence_of_typed_length();
    print_text("请输入序列2，注意 1和2 两个序列卷积顺序可以互换，不影响结果\n");
    read_samples(h.data(), h.len);
    clear_screen();
    echo_sequence("\t序列1是:x(n)=", x);
    echo_sequence("\t序列2是:h(n)=", h);
    for (bool refused = false;;) {
        if (!refused)
            print("请输入循环点数L，注意 循环点数应大于或等于 最长序列的长度，若循环点数L=M+N-1=%d  "
                  "则计算的是两个序列的线性卷积\n",
                  x.len + h.len - 1);
        int l = read_point_count();
        print_text("\n\t\t输入的对吗？，对的话就");
        pause_screen();
        // L equal to the longer length is accepted, whatever the message says.
        if (l < x.len || l < h.len) {
            print_text("重大错误 卷积点数要大于 最大序列长度，即将返回，重新输入吧：\n");
            pause_screen();
            return false;
        }
        // An L whose computation finds no memory is refused and read again.
        refused = !run_within_memory([&] { convolve_and_plot(x, h, l); });
        if (refused) {
            say_too_large();
            continue;
        }
        print_text("是否需要分析其他点数？如过是请输入大写Y，否则将结束！");
        if (read_key() != 'Y') {
            pause_screen();
            return true;
        }
        clear_screen();
    }
}

}  // namespace

void full_convolution_screen() {
    while (!convolve_sequences()) {
    }
}
