// Overlap-add: x is cut into segments of M samples (the last one padded with zeros), each
// segment is convolved with h (N samples) in L = M + N - 1 points, which makes the circular
// convolution a linear one, and the results, each placed at its segment's start s, are added:
//
//   y(s + k) += (segment_s * h)(k),  k = 0 ... L-1
//
// so y is the linear convolution of x and h. The results and the plots have 47 positions, or
// as many as the run needs when that is more: M * ceil(a / M) + N - 1.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "console/console.h"
#include "console/size_entry.h"
#include "linalg/matrix.h"
#include "platform/portable_math.h"
#include "signal/circular_convolve.h"
#include "signal/convolution.h"
#include "signal/sequence.h"
#include "signal/stem_plot.h"

namespace {

constexpr int kDemoLength = 40;
constexpr int kMinPositions = 47;  // the demonstration's 40 + 8 - 1

// The demonstration signal cos(pi n / 10) + cos(2 pi n / 5), with pi as 3.1415926; numkit's
// own cos, so its digits and its plot are the same on every system.
Sequence demonstration_signal() {
    Sequence x(kDemoLength);
    for (int n = 0; n < kDemoLength; ++n)
        x[n] = portable_cos(n * 3.1415926 / 10) + portable_cos(n * 6.2831852 / 5);
    return x;
}

// A segment length of at least 1.
int read_positive_length() {
    for (;;) {
        int m = read_int();
        if (m >= 1) return m;
        flush_input();
        print_text("亲，分段长度至少是1，请重新输入：");
    }
}

// A segment length whose circulant fits in memory.
int read_segment_length() {
    return read_size_that_fits(circular_convolve_doubles, read_positive_length);
}

long long segment_count(int a, int m) { return (static_cast<long long>(a) + m - 1) / m; }

long long positions_needed(int a, int m, int n) {
    return std::max<long long>(kMinPositions, m * segment_count(a, m) + n - 1);
}

// The length of h, refused when the run's matrices and buffers would not fit.
int read_kernel_length(int a, int m) {
    return read_size_that_fits([a, m](double n) {
        long long positions = positions_needed(a, m, static_cast<int>(n));
        // The plots count their samples in an int.
        if (positions > INT_MAX) return HUGE_VAL;
        return circular_convolve_doubles(m + n - 1) + m + 2.0 * positions + n;
    });
}

// h of length n, read, then each segment convolved with it and shown, and the sum shown.
void convolve_in_segments(const Sequence& x, int m, int n) {
    Sequence h(n);
    print_text("请输入序列2：");
    read_samples(h.data(), h.len);

    const int a = x.len;
    const int l = m + h.len - 1;
    const int positions = static_cast<int>(positions_needed(a, m, h.len));
    std::vector<double> sum(positions, 0.0);
    std::vector<double> segment(m);
    // One buffer for every segment's result: zero but where the segment's result stands.
    std::vector<double> result(positions, 0.0);
    for (long long s = 0; s < a; s += m) {
        for (int k = 0; k < m; ++k) segment[k] = s + k < a ? x[static_cast<int>(s + k)] : 0.0;
        {
            Matrix r = circular_convolve(segment.data(), m, h.data(), h.len, l);
            for (int k = 0; k < l; ++k) {
                result[s + k] = r[k][0];
                sum[s + k] = sum[s + k] + r[k][0];
            }
        }
        print_text(kGraphicsNote);
        pause_screen();
        show_stem_plot(result.data(), positions);
        std::fill(result.begin() + s, result.begin() + s + std::max(l, 0), 0.0);
    }
    print_text("下面是叠加阶段！");
    show_stem_plot(sum.data(), positions);
}

}  // namespace

void segmented_convolution_screen() {
    print_text("是否演示x(n)=cos(pi*n/10)+cos(2*pi*n/5):\n");
    flush_input();
    int key = read_key();
    Sequence x;
    int m;
    if (key == 'Y' || key == 'y') {
        print_text("请输入平均分段的长度M,即将演示x(n)=cos(pi*n/10)+cos(2*pi*n/5)：");
        m = run_for_size(read_segment_length, [&x](int) { x = demonstration_signal(); });
    } else {
        print_text("请输入序列1,x(n)的长度a:");
        x = sequence_of_typed_length();
        print_text("\n请输入序列1:  ");
        read_samples(x.data(), x.len);
        print_text("请输入平均分段的长度M,即将将x1分段处理计算卷积分：");
        m = read_segment_length();
    }
    print_text("请输入序列2的长度：");
    // A length whose computation finds no memory is refused and read again.
    run_for_size([&x, m] { return read_kernel_length(x.len, m); },
                 [&x, m](int n) { convolve_in_segments(x, m, n); });
}
