// No plot window yet on Windows: plots are drawn in the console.
#include "platform/graphics_backends.h"

bool window_available() { return false; }
int window_screen_width() { return 0; }
bool window_open(const GraphicsPicture&) { return false; }
void window_show(const GraphicsPicture&) {}
void window_close() {}
bool window_take_line(std::string&) { return false; }
