// The stem plot of a sequence.
//
// Zero line at y = 350 (from x = 50), vertical axis at x = 200 (y from 20 to 580), sample i
// at x = 200 + 20 i. The scale is 20 pixels a unit unless the largest sample (never taken
// below 0) exceeds 17; then it is 20 / (peak * 20 / 340), about 340 / peak, held in single
// precision, so the tallest stem is about 340 pixels high. The tip of a stem is
// y = 350 - scale * value in double, truncated toward zero.
#include "signal/stem_plot.h"

#include <algorithm>
#include <cmath>

#include "console/console.h"
#include "platform/graphics.h"

float plot_scale = 20.0f;

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kZeroY = 350;
constexpr int kAxisX = 200;
constexpr int kFixedSamples = 50;  // sample 49 stands at x = 1180, the last inside 1200
constexpr int kFocusMargin = 20;   // around the axis and the last stem, for the console picture

StemPlotLayout layout = {kWidth, 20, 1, 1150};
PlotWatcher plot_watcher = nullptr;

// Truncation toward zero, held to a range the line drawing cuts off cheaply.
int truncate_to_pixel(double y) {
    constexpr double kFar = 1e9;
    if (y < -kFar) return static_cast<int>(-kFar);
    if (y > kFar) return static_cast<int>(kFar);
    return static_cast<int>(y);
}

void draw_pass(const double* values, int count) {
    draw_line(50, kZeroY, layout.zero_line_end, kZeroY);
    draw_line(kAxisX, 20, kAxisX, 580);
    for (int i = 0; i < count; ++i) draw_stem(i, values[i]);
    present_graphics();
}

}  // namespace

void set_plot_watcher(PlotWatcher watcher) { plot_watcher = watcher; }

StemPlotLayout stem_plot_layout(int count, int screen_width) {
    if (count <= kFixedSamples) return {kWidth, 20, 1, 1150};
    long long wanted = 20LL * count + 240;
    int widest = std::max(screen_width, kWidth);
    if (wanted <= widest) {
        int width = static_cast<int>(wanted);
        return {width, 20, 1, width - 50};
    }
    // The last stem where it would stand at 20 pixels a stem: 60 pixels from the edge.
    return {widest, widest - 260, count - 1, widest - 50};
}

void draw_stem_head(int x, int y) {
    for (int r = 0; r <= 4; ++r) draw_circle(x, y, r);
}

void draw_stem(int index, double value) {
    int x = kAxisX + static_cast<int>(index * layout.span / layout.gaps);
    double tip = kZeroY - static_cast<double>(plot_scale) * value;
    if (std::isnan(tip)) return;  // a sample that is not a number has no height to show
    int y = truncate_to_pixel(tip);
    draw_line(x, y, x, kZeroY);
    draw_stem_head(x, y);
}

void show_stem_plot(const double* values, int count) {
    if (plot_watcher) plot_watcher(values, count);
    double peak = 0;
    for (int i = 0; i < count; ++i)
        if (values[i] > peak) peak = values[i];
    plot_scale = peak > 17 ? static_cast<float>(20 / (peak * 20 / 340)) : 20.0f;

    layout = stem_plot_layout(count, graphics_screen_width());
    GraphicsWindow window(layout.width, kHeight);
    long long last = count > 0 ? kAxisX + (count - 1) * layout.span / layout.gaps : kAxisX;
    set_graphics_focus(kAxisX - kFocusMargin,
                       static_cast<int>(std::min<long long>(last + kFocusMargin, layout.width)));
    // Every character but '0' draws the whole picture again over itself, which repairs a
    // picture that shows wrongly.
    do {
        draw_pass(values, count);
    } while (read_key() != '0');
    read_key();  // normally the Enter after the 0
}
