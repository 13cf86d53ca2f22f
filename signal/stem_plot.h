// The stem plot: a sequence shown as stems with round heads in the plot window.
#pragma once

// Pixels per unit of sample value, in single precision: show_stem_plot sets it before its
// window opens and draw_stem reads it for every stem.
extern float plot_scale;

// Draws values[0 .. count-1], redraws on every character typed but '0', and closes the window
// after the '0' and the character that follows it.
void show_stem_plot(const double* values, int count);
// Sample `index` as a stem from the zero line to its height, with its head.
void draw_stem(int index, double value);
// The head: circles of radius 0 to 4 around the tip.
void draw_stem_head(int x, int y);

// Where the stems stand. Up to 50 samples every stem fits the 1200-pixel picture at 20 pixels
// a stem, the zero line ending at 1150. More samples widen the picture so the last stem keeps
// 60 pixels from the right edge (the zero line 50), up to the screen's width; past that the
// stems move closer together.
struct StemPlotLayout {
    int width;
    long long span, gaps;  // sample i at x = 200 + i * span / gaps
    int zero_line_end;
};
StemPlotLayout stem_plot_layout(int count, int screen_width);

// Called with the values of every plot before it is drawn; tests watch the plots with it.
using PlotWatcher = void (*)(const double* values, int count);
void set_plot_watcher(PlotWatcher watcher);
