// The plot window of numkit.exe, from inside the Windows test program (under wine, on an X
// display of its own). The window's client area is read back with BitBlt and compared with the
// raster; keys are typed into it with SendInput, as a keyboard would; the close box is pressed
// with the mouse, or sent WM_CLOSE as the system menu and Alt+F4 do. numkit.exe itself is run
// the same way once, its answers through a pipe, to see its console serve the window. Where no
// window can be made (wine without a display), the tests skip.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "platform/terminal.h"
#include "signal/stem_plot.h"

namespace {

using Clock = std::chrono::steady_clock;
// Far longer than anything here takes; only a broken window ever reaches it.
constexpr auto kGuard = std::chrono::seconds(20);

// Waits a moment for the thread's messages (or 10 ms).
void nap() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT); }

// The visible window titled numkit that this thread owns, or nullptr.
HWND plot_window() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND w, LPARAM out) -> BOOL {
            wchar_t title[32] = {};
            GetWindowTextW(w, title, 32);
            if (IsWindowVisible(w) && std::wstring(title) == L"numkit") {
                *reinterpret_cast<HWND*>(out) = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// What the window's client area shows, as a picture of 0xRRGGBB pixels.
GraphicsPicture read_client(HWND w) {
    GraphicsPicture p;
    RECT r;
    if (!GetClientRect(w, &r)) return p;
    p.width = r.right;
    p.height = r.bottom;
    HDC window_dc = GetDC(w);
    HDC memory_dc = CreateCompatibleDC(window_dc);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.width;
    bi.bmiHeader.biHeight = -p.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(window_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ old = SelectObject(memory_dc, bitmap);
        BitBlt(memory_dc, 0, 0, p.width, p.height, window_dc, 0, 0, SRCCOPY);
        GdiFlush();
        const auto* px = static_cast<const std::uint32_t*>(bits);
        p.pixels.assign(px, px + static_cast<std::size_t>(p.width) * p.height);
        for (std::uint32_t& v : p.pixels) v &= 0xFFFFFF;
        SelectObject(memory_dc, old);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(w, window_dc);
    return p;
}

// Where window and raster differ, as a short message; empty when they are the same.
std::string difference(const GraphicsPicture& shown, const GraphicsPicture& drawn) {
    if (shown.width != drawn.width || shown.height != drawn.height)
        return "window " + std::to_string(shown.width) + "x" + std::to_string(shown.height) +
               ", raster " + std::to_string(drawn.width) + "x" + std::to_string(drawn.height);
    int differing = 0;
    std::string first;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x)
            if (shown.at(x, y) != drawn.at(x, y) && differing++ == 0) {
                char buf[96];
                std::snprintf(buf, sizeof buf, "first at (%d, %d): window %06X, raster %06X", x,
                              y, shown.at(x, y), drawn.at(x, y));
                first = buf;
            }
    return differing ? std::to_string(differing) + " of " +
                           std::to_string(drawn.width * drawn.height) + " pixels differ, " + first
                     : "";
}

// Keys as the keyboard gives them: text as Unicode key strokes (a character beyond the BMP
// as its two UTF-16 halves), Enter and Backspace as their virtual keys.
struct Key {
    std::wstring text;
    WORD vk = 0;
};
const Key kEnter{L"", VK_RETURN};
const Key kBackspace{L"", VK_BACK};
const Key kEscape{L"", VK_ESCAPE};
const Key kTab{L"", VK_TAB};

void type(const std::vector<Key>& keys) {
    std::vector<INPUT> in;
    auto stroke = [&](WORD vk, wchar_t unit) {
        for (DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
            INPUT i{};
            i.type = INPUT_KEYBOARD;
            i.ki.wVk = vk;
            i.ki.wScan = unit;
            i.ki.dwFlags = up | (vk ? 0 : KEYEVENTF_UNICODE);
            in.push_back(i);
        }
    };
    for (const Key& k : keys) {
        if (k.vk) stroke(k.vk, 0);
        for (wchar_t u : k.text) stroke(0, u);
    }
    ASSERT_EQ(SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)), in.size());
}

// The close box pressed with the mouse: found by asking the window what lies under each
// point of its title bar.
void click_close_box(HWND w) {
    RECT outer;
    ASSERT_TRUE(GetWindowRect(w, &outer));
    POINT client_top{0, 0};
    ClientToScreen(w, &client_top);
    POINT target{-1, -1};
    for (LONG y = outer.top; y < client_top.y && target.x < 0; ++y)
        for (LONG x = outer.right - 1; x > outer.left && target.x < 0; --x)
            if (SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCLOSE) target = {x, y};
    ASSERT_GE(target.x, 0) << "no close box in the title bar";
    // Its middle: some pixels further in, where the button is sure to be.
    target.x -= 4;
    target.y += 4;
    int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3] = {};
    for (INPUT& i : in) {
        i.type = INPUT_MOUSE;
        i.mi.dx = static_cast<LONG>(target.x * 65535 / (cx - 1));
        i.mi.dy = static_cast<LONG>(target.y * 65535 / (cy - 1));
    }
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE;
    ASSERT_EQ(SendInput(3, in, sizeof(INPUT)), 3u);
}

// The lines the open window hands the console, until there are `count` of them.
std::vector<std::string> take_lines(std::size_t count) {
    std::vector<std::string> lines;
    auto deadline = Clock::now() + kGuard;
    while (lines.size() < count && Clock::now() < deadline) {
        LineSource source = line_source();
        if (!source) break;
        std::string line;
        if (source(line))
            lines.push_back(line);
        else
            nap();
    }
    return lines;
}

// A console whose reads, while a plot window is open, wait on the window as the real console
// does; `on_wait` runs as each such read begins (the n-th, from 0), and is where the test
// looks at the window and types into it.
class WindowConsole : public MemoryConsole {
public:
    WindowConsole() : MemoryConsole("") {}

    bool read_line(std::string& line) override {
        LineSource source = line_source();
        if (!source) return MemoryConsole::read_line(line);
        if (on_wait) on_wait(waits++);
        auto deadline = Clock::now() + kGuard;
        while (Clock::now() < deadline) {
            if (source(line)) {
                lines.push_back(line);
                return true;
            }
            nap();
        }
        return false;  // end of input: the plot never got its line
    }

    std::function<void(int)> on_wait;
    int waits = 0;
    std::vector<std::string> lines;
};

// show_stem_plot on a WindowConsole.
void plot_on(WindowConsole& c, const std::vector<double>& values) {
    Console* before = current_console();
    set_console(&c);
    try {
        show_stem_plot(values.data(), static_cast<int>(values.size()));
    } catch (const EndOfInput&) {
    }
    set_console(before);
}

// The raster show_stem_plot draws for `values`, made without a window.
GraphicsPicture expected_picture(const std::vector<double>& values) {
    set_graphics_backend(GraphicsBackend::headless);
    run_with_input("0\n", [&] { show_stem_plot(values.data(), static_cast<int>(values.size())); });
    set_graphics_backend(GraphicsBackend::window);
    return graphics_picture();
}

// The visible window titled numkit of another process, or nullptr.
HWND window_of(DWORD process) {
    struct Search {
        DWORD process;
        HWND found;
    } search{process, nullptr};
    EnumWindows(
        [](HWND w, LPARAM p) -> BOOL {
            auto* s = reinterpret_cast<Search*>(p);
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            wchar_t title[32] = {};
            GetWindowTextW(w, title, 32);
            if (owner == s->process && IsWindowVisible(w) && std::wstring(title) == L"numkit") {
                s->found = w;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The build's numkit.exe; under wine a Unix path is the same file on drive Z:.
std::wstring numkit_exe_path() {
    std::string path = NUMKIT_BINARY;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    std::wstring wide;
    for (char c : path) wide.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
    return wide;
}

// numkit.exe with its standard input and output on pipes (redirected, as a script runs it).
class NumkitExe {
public:
    NumkitExe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE child_in = nullptr, child_out = nullptr;
        if (!CreatePipe(&child_in, &in_, &inherit, 0)) return;
        if (!CreatePipe(&out_, &child_out, &inherit, 0)) return;
        SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
        HANDLE null = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si{};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = child_in;
        si.hStdOutput = child_out;
        si.hStdError = null;
        std::wstring command = L"\"" + numkit_exe_path() + L"\"";
        started_ = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &si, &pi_);
        CloseHandle(child_in);
        CloseHandle(child_out);
        CloseHandle(null);
        if (started_)
            reader_ = std::thread([this] {
                char buf[4096];
                DWORD n = 0;
                while (ReadFile(out_, buf, sizeof buf, &n, nullptr) && n > 0) {
                    std::lock_guard<std::mutex> lock(mutex_);
                    output_.append(buf, n);
                }
            });
    }

    ~NumkitExe() {
        close_input();
        if (started_) {
            if (WaitForSingleObject(pi_.hProcess, 5000) != WAIT_OBJECT_0)
                TerminateProcess(pi_.hProcess, 1);
            reader_.join();
            CloseHandle(pi_.hThread);
            CloseHandle(pi_.hProcess);
        }
        if (out_) CloseHandle(out_);
    }

    bool started() const { return started_; }
    DWORD process() const { return pi_.dwProcessId; }

    void type(const std::string& text) {
        DWORD n = 0;
        WriteFile(in_, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    }
    void close_input() {
        if (in_) CloseHandle(in_);
        in_ = nullptr;
    }

    // Waits until `text` (UTF-8) appears in the output after what earlier waits found.
    bool expect(const std::string& text) {
        std::string needle = in_output_charset(text);
        auto deadline = Clock::now() + kGuard;
        while (Clock::now() < deadline) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                std::size_t at = output_.find(needle, seen_);
                if (at != std::string::npos) {
                    seen_ = at + needle.size();
                    return true;
                }
            }
            nap();
        }
        return false;
    }

    // The exit status, once it has ended.
    DWORD finish() {
        close_input();
        DWORD status = 259;
        if (WaitForSingleObject(pi_.hProcess, 20000) == WAIT_OBJECT_0)
            GetExitCodeProcess(pi_.hProcess, &status);
        return status;
    }

private:
    // Redirected output is GBK where the ANSI code page is 936, UTF-8 elsewhere.
    static std::string in_output_charset(const std::string& utf8) {
        if (GetACP() != 936) return utf8;
        std::wstring wide(utf8.size(), L'\0');
        wide.resize(MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                        wide.data(), static_cast<int>(wide.size())));
        std::string gbk(wide.size() * 2, '\0');
        gbk.resize(WideCharToMultiByte(936, 0, wide.data(), static_cast<int>(wide.size()),
                                       gbk.data(), static_cast<int>(gbk.size()), nullptr,
                                       nullptr));
        return gbk;
    }

    HANDLE in_ = nullptr, out_ = nullptr;
    PROCESS_INFORMATION pi_{};
    bool started_ = false;
    std::thread reader_;
    std::mutex mutex_;
    std::string output_;
    std::size_t seen_ = 0;
};

// Waits for numkit.exe's plot window to show exactly `drawn`; the window, or nullptr.
HWND wait_for_picture(DWORD process, const GraphicsPicture& drawn) {
    auto deadline = Clock::now() + kGuard;
    std::string last = "no window titled numkit";
    while (Clock::now() < deadline) {
        if (HWND w = window_of(process)) {
            last = difference(read_client(w), drawn);
            if (last.empty()) return w;
        }
        nap();
    }
    ADD_FAILURE() << "numkit.exe's window never showed the plot: " << last;
    return nullptr;
}

bool wait_for_no_window(DWORD process) {
    auto deadline = Clock::now() + kGuard;
    while (Clock::now() < deadline) {
        if (!window_of(process)) return true;
        nap();
    }
    return false;
}

class WindowsPlotWindow : public ::testing::Test {
protected:
    void SetUp() override {
        set_graphics_backend(GraphicsBackend::window);
        open_graphics_window(1200, 600);
        bool shown = graphics_backend_in_use() == GraphicsBackend::window;
        close_graphics_window();
        if (!shown) GTEST_SKIP() << "no window can be made here (wine needs DISPLAY, an Xvfb)";
    }
    void TearDown() override {
        close_graphics_window();
        set_graphics_backend(GraphicsBackend::headless);
    }
};

}  // namespace

TEST_F(WindowsPlotWindow, ShowsTheRasterPixelForPixelUnderItsTitle) {
    open_graphics_window(1200, 600);
    // Axes and stems, sloped lines, circles, and lines cut off at every edge.
    draw_line(50, 350, 1150, 350);
    draw_line(200, 20, 200, 580);
    plot_scale = 20.0f;
    for (int i = 0; i < 50; ++i) draw_stem(i, (i % 7) * 2.5 - 4);
    draw_line(-100, -40, 1300, 700);
    draw_line(1199, 0, 0, 599);
    for (int r = 0; r < 300; r += 37) draw_circle(600, 300, r);
    draw_circle(0, 0, 50);
    draw_circle(1199, 599, 80);
    present_graphics();

    HWND w = plot_window();
    ASSERT_TRUE(w) << "no visible window titled numkit";
    wchar_t title[32] = {};
    GetWindowTextW(w, title, 32);
    EXPECT_EQ(std::wstring(title), L"numkit");
    RECT client;
    ASSERT_TRUE(GetClientRect(w, &client));
    EXPECT_EQ(client.right, 1200);
    EXPECT_EQ(client.bottom, 600);
    EXPECT_EQ(GetForegroundWindow(), w) << "typing would not reach the plot";
    // The test program carries numkit.exe's resources: the window shows numkit's icon.
    HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(101));
    EXPECT_TRUE(icon) << "no icon 101 in the program";
    EXPECT_EQ(reinterpret_cast<HICON>(GetClassLongPtrW(w, GCLP_HICON)), icon);

    const GraphicsPicture& drawn = graphics_picture();
    EXPECT_EQ(difference(read_client(w), drawn), "");

    // Painted over, then uncovered (invalidated) as another window leaving it would: the
    // window paints the picture again while the plot waits for its line.
    HDC dc = GetDC(w);
    PatBlt(dc, 0, 0, 1200, 600, WHITENESS);
    GdiFlush();
    ReleaseDC(w, dc);
    ASSERT_EQ(read_client(w).at(600, 100), 0xFFFFFFu) << "the white did not reach the window";
    InvalidateRect(w, nullptr, TRUE);
    take_lines(0);
    std::string none;
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(line_source()(none));
        nap();
    }
    EXPECT_EQ(difference(read_client(w), drawn), "");
}

TEST_F(WindowsPlotWindow, TheDemonstrationPlotIsTheRasterAndZeroAndEnterCloseIt) {
    const std::vector<double> values = {1, 3, 5, 3, -2.5, 0.33, 17.5};
    GraphicsPicture expected = expected_picture(values);
    WindowConsole c;
    HWND seen = nullptr;
    c.on_wait = [&](int n) {
        HWND w = plot_window();
        ASSERT_TRUE(w);
        if (n == 0) {
            seen = w;
            EXPECT_EQ(difference(read_client(w), expected), "");
            // "0", Backspace, "b", Enter: the line "b", two more draw passes, the plot stays.
            type({{L"0"}, kBackspace, {L"b"}, kEnter});
        } else {
            EXPECT_EQ(w, seen) << "the plot closed on a line without a 0";
            EXPECT_EQ(difference(read_client(w), expected), "");
            type({{L"0"}, kEnter});
        }
    };
    plot_on(c, values);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"b\n", "0\n"}));
    EXPECT_EQ(graphics_picture().presents, 3);
    EXPECT_FALSE(IsWindow(seen)) << "the window outlived its plot";
    EXPECT_EQ(plot_window(), nullptr);
}

// A line typed into the window is the line the console reads, as typed at the console.
TEST_F(WindowsPlotWindow, LinesTypedIntoTheWindowReachTheConsoleAsUtf8) {
    struct Case {
        const char* what;
        std::vector<Key> keys;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Backspace edits", {{L"a"}, kBackspace, {L"b"}, kEnter}, {"b\n"}},
        {"Backspace on nothing", {kBackspace, {L"12"}, kEnter}, {"12\n"}},
        {"0 and Enter", {{L"0"}, kEnter}, {"0\n"}},
        {"an empty line", {kEnter}, {"\n"}},
        {"Chinese", {{L"\u5377\u79ef"}, kBackspace, {L"\u548c"}, kEnter}, {"\u5377\u548c\n"}},
        {"Backspace takes a whole character",
         {{L"\u5377x"}, kBackspace, kBackspace, {L"y"}, kEnter},
         {"y\n"}},
        {"beyond the BMP", {{L"\U00020000"}, kEnter}, {"\U00020000\n"}},
        {"Esc and Tab type nothing", {{L"1"}, kEscape, kTab, {L"2"}, kEnter}, {"12\n"}},
        {"two lines at once", {{L"12"}, kEnter, {L"3"}, kEnter}, {"12\n", "3\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open_graphics_window(1200, 600);
        present_graphics();
        ASSERT_TRUE(plot_window());
        type(c.keys);
        EXPECT_EQ(take_lines(c.lines.size()), c.lines);
        close_graphics_window();
    }
}

// numkit.exe with its answers on a pipe: the plot's window shows the raster, and while numkit
// waits on the pipe for its line, a line typed into the window, "0" and Enter, or the close
// box, are what it reads; the screen goes on each time.
TEST_F(WindowsPlotWindow, NumkitExeReadsThePlotsLinesFromItsWindow) {
    const char kRepeat[] = "是否需要分析其他点数？如过是请输入大写Y，否则将结束！";
    NumkitExe exe;
    ASSERT_TRUE(exe.started()) << "numkit.exe did not start: " << NUMKIT_BINARY;
    // Main menu 8, convolution menu 1, x = 1 2 3, h = 1 1, L = 4 (redirected, the pauses
    // take nothing).
    exe.type("8\n1\n3\n1 2 3\n2\n1 1\n4\n");
    HWND w = wait_for_picture(exe.process(), expected_picture({1, 3, 5, 3}));
    ASSERT_TRUE(w);
    RECT client;
    GetClientRect(w, &client);
    EXPECT_EQ(client.right, 1200);
    EXPECT_EQ(client.bottom, 600);
    // The icon its window takes (wine answers no other process about a window's icon).
    HMODULE image = LoadLibraryExW(numkit_exe_path().c_str(), nullptr,
                                   LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(image);
    EXPECT_TRUE(LoadIconW(image, MAKEINTRESOURCEW(101))) << "numkit.exe has no icon 101";
    FreeLibrary(image);
    SetForegroundWindow(w);
    // The line "a": two more draw passes, and the plot stays.
    type({{L"0"}, kBackspace, {L"a"}, kEnter});
    for (int i = 0; i < 30; ++i) nap();
    EXPECT_EQ(window_of(exe.process()), w) << "the plot closed on a line without a 0";
    type({{L"0"}, kEnter});
    ASSERT_TRUE(exe.expect(kRepeat)) << "the window's 0 and Enter did not close the plot";
    EXPECT_TRUE(wait_for_no_window(exe.process()));

    // Another L; the close box closes this plot.
    exe.type("Y\n6\n");
    w = wait_for_picture(exe.process(), expected_picture({1, 3, 5, 3, 0, 0}));
    ASSERT_TRUE(w);
    PostMessageW(w, WM_CLOSE, 0, 0);
    ASSERT_TRUE(exe.expect(kRepeat)) << "the close box did not close the plot";
    EXPECT_TRUE(wait_for_no_window(exe.process()));

    // And one more, closed by "0" and Enter from the pipe while the window is open.
    exe.type("Y\n3\n");
    ASSERT_TRUE(wait_for_picture(exe.process(), expected_picture({4, 3, 5})));
    exe.type("0\n");
    ASSERT_TRUE(exe.expect(kRepeat)) << "0 and Enter from the pipe did not close the plot";
    EXPECT_TRUE(wait_for_no_window(exe.process()));
    exe.type("n\n");
    EXPECT_EQ(exe.finish(), 0u);
}

class CloseBox : public WindowsPlotWindow, public ::testing::WithParamInterface<bool> {};

// With half a line typed, the close box closes the plot as "0" and Enter would; numkit goes
// on, and the next plot opens a window of its own.
TEST_P(CloseBox, ClosesThePlotAsZeroAndEnterAndTheNextPlotOpens) {
    const bool mouse = GetParam();
    const std::vector<double> values = {2, 4, 1};
    WindowConsole c;
    HWND first = nullptr;
    c.on_wait = [&](int) {
        first = plot_window();
        ASSERT_TRUE(first);
        type({{L"5"}});
        if (mouse)
            click_close_box(first);
        else
            PostMessageW(first, WM_CLOSE, 0, 0);
    };
    plot_on(c, values);
    EXPECT_EQ(c.lines, (std::vector<std::string>{"0\n"}));
    EXPECT_FALSE(IsWindow(first));

    WindowConsole again;
    HWND second = nullptr;
    again.on_wait = [&](int) {
        second = plot_window();
        ASSERT_TRUE(second);
        type({{L"0"}, kEnter});
    };
    plot_on(again, values);
    EXPECT_EQ(again.lines, (std::vector<std::string>{"0\n"}));
    EXPECT_TRUE(second);
    EXPECT_FALSE(IsWindow(second));
}

INSTANTIATE_TEST_SUITE_P(WindowsPlotWindow, CloseBox, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "ClickedWithTheMouse"
                                                           : "SentWmClose");
                         });

#endif  // _WIN32
