// The plot window: a retained raster shown in an SDL2 window, or drawn in the console.
//
// The picture is a width x height raster, origin top-left, x to the right, y downwards. It
// opens black; everything is drawn in one light grey (252, 252, 252), lines one pixel wide,
// circles as outlines, and whatever falls outside the raster is cut off. The raster is where
// the picture lives: the window (or the console) only shows it, so what the tests read from
// the raster is what the user sees.
//
// Where it is shown:
//   window    an SDL2 window titled "numkit" (needs SDL2 and a display). While a plot waits
//             for a line, the window's events are served from the console's line reading and
//             keys typed into the window arrive there a line at a time; closing the window by
//             its close box reads as "0" and Enter.
//   console   the same picture scaled to the terminal, printed through the console.
//   headless  the raster only; in-process tests and the fuzzer choose it.
// The automatic choice takes the window when it can open one, else the console.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class GraphicsBackend { automatic, window, console, headless };

// The backend the next open uses. Choosing `window` where no window can open falls back to
// the console.
void set_graphics_backend(GraphicsBackend backend);
// The backend of the window that is open (or was open last); automatic before any open.
GraphicsBackend graphics_backend_in_use();

// The widest picture the backend can show (the screen's width for the window).
int graphics_screen_width();
// For the headless and console backends, which have no screen of their own.
void set_graphics_screen_width(int width);

void open_graphics_window(int width, int height);
void draw_line(int x1, int y1, int x2, int y2);
void draw_circle(int x, int y, int radius);
// Shows what has been drawn since the last call (drawing alone only changes the raster).
void present_graphics();
// The columns of the picture that hold what matters (left and right included): the console,
// which has few dots to spare, shows only these, and of them only the rows something is drawn
// in. The window always shows the whole picture. Each open sets it to the whole width.
void set_graphics_focus(int left, int right);
void close_graphics_window();

// Closes the window on every way out of a scope, end of input included.
struct GraphicsWindow {
    GraphicsWindow(int width, int height) { open_graphics_window(width, height); }
    ~GraphicsWindow() { close_graphics_window(); }
    GraphicsWindow(const GraphicsWindow&) = delete;
    GraphicsWindow& operator=(const GraphicsWindow&) = delete;
};

constexpr std::uint32_t kGraphicsBlack = 0x000000;
constexpr std::uint32_t kGraphicsColour = 0xFCFCFC;  // 0xRRGGBB

// A picture: 0xRRGGBB pixels, row by row.
struct GraphicsPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    int presents = 0;  // how often it was shown
    int focus_left = 0, focus_right = -1;  // see set_graphics_focus

    std::uint32_t at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return kGraphicsBlack;
        return pixels[static_cast<std::size_t>(y) * width + x];
    }
    bool lit(int x, int y) const { return at(x, y) != kGraphicsBlack; }
};

// The open window's picture, or the last one as it was when its window closed.
const GraphicsPicture& graphics_picture();

// PNG of a picture in its two colours (the README's plot is made with it).
std::string encode_png(const GraphicsPicture& picture);
// PNG of a width x height image of 0xRRGGBB pixels, row by row from the top, with at most
// 256 colours (the installed icon is made with it); more colours throw std::invalid_argument.
std::string encode_png(int width, int height, const std::vector<std::uint32_t>& pixels);
