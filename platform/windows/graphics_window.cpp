// The GDI window that shows the raster.
//
// There is no window thread: the window belongs to the program's one thread, and its messages
// are served from the console's line reading (set_line_source) while a plot waits for its
// keys. The raster's 0xRRGGBB pixels are already what a 32-bit top-down DIB holds, so WM_PAINT
// copies them to the client area as they are, pixel for pixel. Characters typed into the
// window (WM_CHAR, UTF-16) collect into a line of UTF-8 until Enter; the close box reads as
// the line "0" and Enter, and the plot closes as it would on those keys.
#include "platform/graphics_backends.h"

#include <windows.h>

#include <deque>
#include <string>

namespace {

constexpr wchar_t kClassName[] = L"numkit_plot";
constexpr wchar_t kTitle[] = L"numkit";
constexpr int kIconId = 101;  // the executable's icon resource
// A fixed frame: the picture has one size, and the window is that picture.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kExStyle = 0;
// Posted to the window when lines wait in `lines`, so a wait on the message queue wakes for
// them as it would for the keys themselves.
constexpr UINT kLinesWaiting = WM_APP + 1;

struct Window {
    HWND hwnd = nullptr;
    const GraphicsPicture* picture = nullptr;
    std::string typed;               // the line being typed, UTF-8
    wchar_t high_surrogate = 0;      // the first half of a character beyond the BMP
    std::deque<std::string> lines;   // whole lines, '\n' included, not yet taken
    bool destroying = false;         // window_close is taking it down
    bool close_delivered = false;    // the close box (or the window's end) gave its "0\n"
};

Window& state() {
    static Window w;
    return w;
}

// Removes the last UTF-8 character of s.
void erase_last_character(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

void append_utf8(std::string& s, unsigned long c) {
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// One UTF-16 unit of a WM_CHAR.
void typed_unit(Window& s, wchar_t u) {
    wchar_t high = s.high_surrogate;
    s.high_surrogate = 0;
    if (u == L'\r' || u == L'\n') {  // Enter (Ctrl+Enter gives '\n')
        s.lines.push_back(s.typed + "\n");
        s.typed.clear();
    } else if (u == L'\b') {
        erase_last_character(s.typed);
    } else if (u < 0x20 || u == 0x7F) {
        // Other control keys (Esc, Tab, Ctrl+letters) type nothing, as in the Linux window.
    } else if (u >= 0xD800 && u <= 0xDBFF) {
        s.high_surrogate = u;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
        if (high)
            append_utf8(s.typed, 0x10000 + ((static_cast<unsigned long>(high) - 0xD800) << 10) +
                                     (static_cast<unsigned long>(u) - 0xDC00));
    } else {
        append_utf8(s.typed, u);
    }
}

// The close box, or the window ending by other hands: the plot closes as on "0" and Enter.
// What was typed of a line is dropped; whole lines typed before stay ahead of it.
void deliver_close(Window& s) {
    if (s.close_delivered) return;
    s.close_delivered = true;
    s.typed.clear();
    s.high_surrogate = 0;
    s.lines.push_back("0\n");
}

void paint(HWND hwnd, const GraphicsPicture* picture) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc && picture && picture->width > 0 && picture->height > 0) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = picture->width;
        bi.bmiHeader.biHeight = -picture->height;  // rows from the top, as the raster's
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        SetDIBitsToDevice(dc, 0, 0, picture->width, picture->height, 0, 0, 0,
                          static_cast<UINT>(picture->height), picture->pixels.data(), &bi,
                          DIB_RGB_COLORS);
    }
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    Window& s = state();
    switch (message) {
    case WM_PAINT:
        paint(hwnd, hwnd == s.hwnd ? s.picture : nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // the picture covers the whole client area
    case WM_CHAR:
        if (hwnd == s.hwnd && !s.close_delivered) {
            int repeat = LOWORD(lparam) ? LOWORD(lparam) : 1;
            for (int i = 0; i < repeat; ++i) typed_unit(s, static_cast<wchar_t>(wparam));
        }
        return 0;
    case WM_CLOSE:
        // Not DefWindowProc's DestroyWindow: the plot closes the window when it has read the
        // line. Hidden meanwhile, as a closed window is.
        if (hwnd == s.hwnd) {
            deliver_close(s);
            ShowWindow(hwnd, SW_HIDE);
        }
        return 0;
    case WM_DESTROY:
        if (hwnd == s.hwnd && !s.destroying) deliver_close(s);
        return 0;
    case WM_NCDESTROY:
        if (hwnd == s.hwnd) s.hwnd = nullptr;
        break;
    case kLinesWaiting:
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

// The window class, once; false where windows cannot be made at all.
bool ready() {
    static int registered = -1;
    if (registered >= 0) return registered == 1;
    // Pixels of the picture are pixels of the screen: without this a scaled desktop would
    // stretch the window's bitmap.
    SetProcessDPIAware();
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = instance;
    // numkit.exe carries its icon; a program without it (a test) gets the system's.
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconId));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconId), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClassName;
    registered = RegisterClassExW(&wc) ? 1 : 0;
    return registered == 1;
}

// The window's outer size for a client area of width x height.
SIZE outer_size(int width, int height) {
    RECT r{0, 0, width, height};
    AdjustWindowRectEx(&r, kStyle, FALSE, kExStyle);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT work_area() {
    RECT r{0, 0, 0, 0};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &r, 0) || r.right <= r.left)
        r = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return r;
}

// Over the console's top-left corner (a negative coordinate taken as 0), moved back only as
// far as it takes to keep the window on the screen.
POINT placement(SIZE outer) {
    HWND console = GetConsoleWindow();
    RECT c;
    if (!console || !IsWindowVisible(console) || !GetWindowRect(console, &c))
        return POINT{CW_USEDEFAULT, CW_USEDEFAULT};
    RECT area = work_area();
    LONG x = c.left, y = c.top;
    if (x + outer.cx > area.right) x = area.right - outer.cx;
    if (y + outer.cy > area.bottom) y = area.bottom - outer.cy;
    return POINT{x < 0 ? 0 : x, y < 0 ? 0 : y};
}

}  // namespace

// Whether windows can be made here: a window that is never shown, made once. (Without a
// desktop, as wine without a display, the system still reports a screen, but no window is
// made; the plots then take the console, at the console's width.)
bool window_available() {
    static int made = -1;
    if (made < 0) {
        made = 0;
        if (ready()) {
            HWND probe = CreateWindowExW(kExStyle, kClassName, kTitle, kStyle, 0, 0, 1, 1,
                                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
            if (probe) {
                made = 1;
                DestroyWindow(probe);
            }
        }
    }
    return made == 1;
}

int window_screen_width() {
    RECT area = work_area();
    int frame = outer_size(0, 0).cx;
    int width = static_cast<int>(area.right - area.left) - frame;
    return width > 1200 ? width : 1200;
}

bool window_open(const GraphicsPicture& picture) {
    Window& s = state();
    if (s.hwnd) window_close();
    if (!ready()) return false;
    s = Window{};
    s.picture = &picture;
    SIZE outer = outer_size(picture.width, picture.height);
    POINT at = placement(outer);
    HWND hwnd = CreateWindowExW(kExStyle, kClassName, kTitle, kStyle, at.x, at.y, outer.cx,
                                outer.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        s.picture = nullptr;
        return false;
    }
    s.hwnd = hwnd;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    SetForegroundWindow(hwnd);  // typing goes to the plot at once
    UpdateWindow(hwnd);
    return true;
}

void window_show(const GraphicsPicture& picture) {
    Window& s = state();
    if (!s.hwnd) return;
    s.picture = &picture;
    InvalidateRect(s.hwnd, nullptr, FALSE);
    UpdateWindow(s.hwnd);  // paints now, before the program reads on
}

void window_close() {
    Window& s = state();
    if (s.hwnd) {
        bool had_focus = GetForegroundWindow() == s.hwnd || !IsWindowVisible(s.hwnd);
        s.destroying = true;
        DestroyWindow(s.hwnd);  // its queued messages go with it
        HWND console = GetConsoleWindow();
        if (had_focus && console && IsWindowVisible(console)) SetForegroundWindow(console);
    }
    // Nothing of this window may reach the next one.
    s = Window{};
}

bool window_take_line(std::string& line) {
    Window& s = state();
    if (s.lines.empty() && s.hwnd) {
        // Only this window's messages: whatever else the thread's queue holds is not ours.
        MSG msg;
        while (s.hwnd && PeekMessageW(&msg, s.hwnd, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    if (s.lines.empty()) return false;
    line = std::move(s.lines.front());
    s.lines.pop_front();
    if (!s.lines.empty() && s.hwnd) PostMessageW(s.hwnd, kLinesWaiting, 0, 0);
    return true;
}
