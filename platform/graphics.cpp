// The retained raster and its drawing operations; the backends only show it.
//
// Lines are Bresenham's, after cutting them to the raster (exactly, for the horizontal and
// vertical lines the plots consist of); circles are the midpoint outline, radius 0 a single
// point.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/graphics_backends.h"
#include "platform/terminal.h"

namespace {

// Bounds the raster of a careless caller; every plot is far smaller.
constexpr int kMaxSide = 1 << 14;

// The single state behind the functions below. The chosen backend outlasts each window, while the
// one in use is settled at each opening. Closing only clears the open flag, so the picture stays
// readable until the next opening.
struct Graphics {
    GraphicsBackend chosen = GraphicsBackend::automatic;
    GraphicsBackend in_use = GraphicsBackend::automatic;
    bool open = false;
    int screen_width = 1920;
    GraphicsPicture picture;
    int shown_cols = 0, shown_rows = 0;  // the terminal's size when the console picture was drawn
};

Graphics& graphics() {
    static Graphics g;
    return g;
}

void show_in_console(Graphics& g) {
    terminal_size(g.shown_cols, g.shown_rows);
    console_show(g.picture);
}

// Served while the console picture waits for a line: draws it again for a terminal that has
// changed size since. It never has a line of its own to give.
bool console_take_line(std::string&) {
    Graphics& g = graphics();
    int cols, rows;
    terminal_size(cols, rows);
    if (g.open && (cols != g.shown_cols || rows != g.shown_rows)) show_in_console(g);
    return false;
}

// Points off the raster are dropped here, so circles need no clipping of their own. The wide
// coordinates keep a centre plus radius from overflowing int.
void plot(GraphicsPicture& p, long long x, long long y) {
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) return;
    p.pixels[static_cast<std::size_t>(y) * p.width + static_cast<std::size_t>(x)] =
        kGraphicsColour;
}

// One error term serves every direction because dy is held negative. From (0,0) to (3,1), dx = 3,
// dy = -1 and err starts at 2; the points are (0,0), (1,0), (2,1), (3,1).
void bresenham(GraphicsPicture& p, long long x1, long long y1, long long x2, long long y2) {
    long long dx = std::llabs(x2 - x1), sx = x1 < x2 ? 1 : -1;
    long long dy = -std::llabs(y2 - y1), sy = y1 < y2 ? 1 : -1;
    long long err = dx + dy;
    for (;;) {
        plot(p, x1, y1);
        if (x1 == x2 && y1 == y2) return;
        // Taken once per point: both tests must see the error as it was before the x step changes
        // it.
        long long e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x1 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y1 += sy;
        }
    }
}

// Liang-Barsky: cuts the segment to [0, w-1] x [0, h-1]; false when nothing is left.
bool clip(double& x1, double& y1, double& x2, double& y2, double w, double h) {
    // The part kept runs from t0 to t1 along the segment. A negative p enters across that edge and
    // raises t0, a positive one leaves and lowers t1. With w = h = 100, (-50,10) to (50,60) gets
    // t0 = 0.5 and starts at (0,35).
    double t0 = 0, t1 = 1;
    double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, w - 1 - x1, y1, h - 1 - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge, so there is no crossing to divide for: the segment is wholly
        // outside it or unaffected by it.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // The start is copied because both new ends are measured from it and x1, y1 are overwritten
    // first.
    double ox = x1, oy = y1;
    x1 = ox + t0 * dx;
    y1 = oy + t0 * dy;
    x2 = ox + t1 * dx;
    y2 = oy + t1 * dy;
    return true;
}

}  // namespace

// Takes effect at the next opening; a window already open keeps its backend.
void set_graphics_backend(GraphicsBackend backend) { graphics().chosen = backend; }
GraphicsBackend graphics_backend_in_use() { return graphics().in_use; }
void set_graphics_screen_width(int width) { graphics().screen_width = width; }

int graphics_screen_width() {
    Graphics& g = graphics();
    bool may_window =
        g.chosen == GraphicsBackend::automatic || g.chosen == GraphicsBackend::window;
    if (may_window && window_available()) return window_screen_width();
    return g.screen_width;
}

void open_graphics_window(int width, int height) {
    Graphics& g = graphics();
    // Closing first releases the old line source and window before the picture is resized.
    if (g.open) close_graphics_window();
    GraphicsPicture& p = g.picture;
    p.width = std::clamp(width, 0, kMaxSide);
    p.height = std::clamp(height, 0, kMaxSide);
    p.pixels.assign(static_cast<std::size_t>(p.width) * p.height, kGraphicsBlack);
    p.presents = 0;
    p.focus_left = 0;
    p.focus_right = p.width - 1;
    g.open = true;
    bool may_window =
        g.chosen == GraphicsBackend::automatic || g.chosen == GraphicsBackend::window;
    // If no window can be opened, even when one was asked for, control falls through to the
    // console.
    if (may_window && window_available() && window_open(p)) {
        g.in_use = GraphicsBackend::window;
        set_line_source(window_take_line);
    } else if (g.chosen == GraphicsBackend::headless) {
        g.in_use = GraphicsBackend::headless;
    } else {
        g.in_use = GraphicsBackend::console;
        if (stream_is_terminal(1)) set_line_source(console_take_line);
    }
}

void set_graphics_focus(int left, int right) {
    GraphicsPicture& p = graphics().picture;
    // The right edge is clamped from the left one, so the range never reverses: at width 100,
    // (120, 50) becomes (99, 99).
    p.focus_left = std::clamp(left, 0, std::max(p.width - 1, 0));
    p.focus_right = std::clamp(right, p.focus_left, std::max(p.width - 1, 0));
}

void draw_line(int x1, int y1, int x2, int y2) {
    Graphics& g = graphics();
    if (!g.open) return;
    GraphicsPicture& p = g.picture;
    if (p.width == 0 || p.height == 0) return;
    long long w = p.width, h = p.height;
    if (x1 == x2) {
        if (x1 < 0 || x1 >= w) return;
        // Cut before the loop, so far-off ends cost no steps: y from -5 to 200 at height 100 draws
        // 0 to 99.
        long long top = std::max<long long>(std::min(y1, y2), 0);
        long long bottom = std::min<long long>(std::max(y1, y2), h - 1);
        for (long long y = top; y <= bottom; ++y) plot(p, x1, y);
        return;
    }
    if (y1 == y2) {
        if (y1 < 0 || y1 >= h) return;
        long long left = std::max<long long>(std::min(x1, x2), 0);
        long long right = std::min<long long>(std::max(x1, x2), w - 1);
        for (long long x = left; x <= right; ++x) plot(p, x, y1);
        return;
    }
    bool inside = x1 >= 0 && x2 >= 0 && y1 >= 0 && y2 >= 0 && x1 < w && x2 < w && y1 < h &&
                  y2 < h;
    if (inside) {
        bresenham(p, x1, y1, x2, y2);
        return;
    }
    // Only lines that leave the raster come here, since rounding the cut ends can shift the slope
    // slightly.
    double ax = x1, ay = y1, bx = x2, by = y2;
    if (!clip(ax, ay, bx, by, static_cast<double>(w), static_cast<double>(h))) return;
    bresenham(p, std::llround(ax), std::llround(ay), std::llround(bx), std::llround(by));
}

void draw_circle(int x, int y, int radius) {
    Graphics& g = graphics();
    if (!g.open || radius < 0) return;
    GraphicsPicture& p = g.picture;
    long long cx = x, cy = y, r = radius;
    if (cx + r < 0 || cy + r < 0 || cx - r >= p.width || cy - r >= p.height) return;
    // Walks one octant and mirrors it eight ways. Radius 3 visits (3,0), (3,1), (2,2), then stops
    // as py passes px. Radius 0 plots the centre and ends after one round.
    long long px = r, py = 0, err = 1 - r;
    while (px >= py) {
        plot(p, cx + px, cy + py);
        plot(p, cx + py, cy + px);
        plot(p, cx - py, cy + px);
        plot(p, cx - px, cy + py);
        plot(p, cx - px, cy - py);
        plot(p, cx - py, cy - px);
        plot(p, cx + py, cy - px);
        plot(p, cx + px, cy - py);
        ++py;
        if (err < 0) {
            err += 2 * py + 1;
        } else {
            --px;
            err += 2 * (py - px) + 1;
        }
    }
}

void present_graphics() {
    Graphics& g = graphics();
    if (!g.open) return;
    // Counted before showing, so the backend gets the new number; headless pictures count too.
    ++g.picture.presents;
    if (g.in_use == GraphicsBackend::window) window_show(g.picture);
    if (g.in_use == GraphicsBackend::console) show_in_console(g);
}

void close_graphics_window() {
    Graphics& g = graphics();
    if (!g.open) return;
    g.open = false;
    if (g.in_use == GraphicsBackend::window) {
        // The line source is removed before the window it reads from is closed.
        set_line_source(nullptr);
        window_close();
    }
    if (g.in_use == GraphicsBackend::console) set_line_source(nullptr);
}

const GraphicsPicture& graphics_picture() { return graphics().picture; }
