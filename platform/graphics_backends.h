// What platform/graphics.cpp asks of the places a picture can be shown.
#pragma once

#include "platform/graphics.h"

// The SDL2 window. window_open is false where there is no SDL2 or no display; the window then
// never opened and nothing else here may be called.
bool window_available();
int window_screen_width();
bool window_open(const GraphicsPicture& picture);
void window_show(const GraphicsPicture& picture);
void window_close();
// Serves the window's events once; true when a whole line typed into it (or the close box,
// as "0\n") is in `line`. The console's line reading calls it while a window is open.
bool window_take_line(std::string& line);

// The console: prints the picture's focus scaled to the terminal, and a line on how to
// close it.
void console_show(const GraphicsPicture& picture);

// The application icon: 128 x 128, 0xRRGGBB, row by row from the top.
std::vector<std::uint32_t> icon_pixels();
// A 24-bit BMP of the icon (res/numkit.bmp holds this).
std::string icon_bmp();
// The icon as a PNG (res/numkit.png holds this; it is installed for the desktop's menus).
std::string icon_png();
// The same as a Windows icon file (res/numkit.ico, numkit.exe's icon 101).
std::string icon_ico();
