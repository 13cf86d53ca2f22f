// The plot as a user meets it: the real numkit binary at a terminal, its plots in an SDL2
// window on an X display of its own (Xvfb), or drawn in the terminal when there is no display.
// The window's pixels are read back from the X server and compared with the raster the same
// plot draws in-process; keys are typed into the window through the XTEST extension, and the
// close box is pressed the way a window manager presses it (WM_DELETE_WINDOW).
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/memory_console.h"
#include "platform/graphics.h"
#include "signal/stem_plot.h"
#include "tests/pty_run.h"

#if defined(NUMKIT_HAVE_SDL2) && defined(NUMKIT_HAVE_XTEST)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#endif

namespace {

const char kConvolutionPrompt[] = "请输入序号：";
const char kGraphicsNote[] = "若输入0按回车 则关闭图像，请不要手动关闭图形！";
const char kRepeat[] = "是否需要分析其他点数？如过是请输入大写Y，否则将结束！";
const char kPointPrompt[] = "则计算的是两个序列的线性卷积";

// Answers a pause once numkit waits in it for its one key.
void press_on_pause(PtyRun& run) {
    ASSERT_TRUE(run.expect(kPauseText)) << run.output();
    ASSERT_TRUE(run.wait_for_mode(is_raw)) << "no raw mode in the pause";
    run.type("x");
}

// From the start to the full-sequence screen: main menu 8, convolution menu 1.
void open_full_screen(PtyRun& run) {
    ASSERT_TRUE(run.expect(kMenuPrompt));
    run.type("8\n");
    ASSERT_TRUE(run.expect(kConvolutionPrompt));
    run.type("1\n");
}

// At the point-count prompt: L, then the three pauses (the check, the product, the graphics
// note) up to the plot.
void choose_points(PtyRun& run, int l) {
    ASSERT_TRUE(run.expect(kPointPrompt));
    run.type(std::to_string(l) + "\n");
    press_on_pause(run);
    press_on_pause(run);
    ASSERT_TRUE(run.expect(kGraphicsNote));
    press_on_pause(run);
}

// A display number no X server uses: Xvfb -displayfd counts up from 0, and no lock file says
// a server holds it.
std::string unused_display() {
    for (int n = 5000;; ++n) {
        std::string number = std::to_string(n);
        std::string lock = "/tmp/.X" + number + "-lock";
        std::string socket = "/tmp/.X11-unix/X" + number;
        if (access(lock.c_str(), F_OK) != 0 && access(socket.c_str(), F_OK) != 0) {
            number.insert(number.begin(), ':');
            return number;
        }
    }
}

}  // namespace

class ConsolePlot : public ::testing::TestWithParam<bool> {};

// A display no server answers, and no XDG_RUNTIME_DIR: the graphics library's drivers complain
// on standard error as they are tried; none of it reaches the terminal, and the plot is drawn
// there.
TEST(ConsolePlot, NothingFromTheGraphicsLibraryReachesTheTerminal) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = runtime ? runtime : "";
    unsetenv("XDG_RUNTIME_DIR");
    PtyRun run({}, unused_display());
    if (runtime) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    ASSERT_TRUE(run.started());
    open_full_screen(run);
    run.type("3\n1 2 3\n2\n1 1\n");
    choose_points(run, 4);
    ASSERT_TRUE(run.expect("\xe2\xa0")) << run.output();  // the console picture
    run.type("0\n");
    ASSERT_TRUE(run.expect(kRepeat));
    run.type("\x04");
    run.finish();
    EXPECT_EQ(run.output().find("XDG_RUNTIME_DIR"), std::string::npos) << run.output();
    EXPECT_EQ(run.output().find("error"), std::string::npos) << run.output();
}

// No DISPLAY at all (over ssh, say), or one where no server answers.
TEST_P(ConsolePlot, WithoutADisplayThePlotIsDrawnInTheTerminal) {
    PtyRun run({}, GetParam() ? unused_display() : "");
    ASSERT_TRUE(run.started());
    open_full_screen(run);
    run.type("3\n1 2 3\n2\n1 1\n");
    choose_points(run, 4);
    // Braille cells (U+2800 ... U+28FF) after a clear: the picture, scaled to 120 x 40.
    const std::string braille_row_start = "\xe2\xa0";
    ASSERT_TRUE(run.expect("\x1b[H\x1b[2J"));
    ASSERT_TRUE(run.expect(braille_row_start)) << run.output();
    // "a" and Enter: two more draw passes, each a fresh picture; the plot stays.
    run.type("a\n");
    ASSERT_TRUE(run.expect("\x1b[H\x1b[2J"));
    ASSERT_TRUE(run.expect("\x1b[H\x1b[2J"));
    ASSERT_TRUE(run.expect(braille_row_start));
    run.type("0\n");
    ASSERT_TRUE(run.expect(kRepeat)) << "the plot did not close on 0 and Enter";
    run.type("\x04");  // end of input at the repeat question
    int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

namespace {

const char kCloseHint[] = "（输入0并回车关闭图形）";

// The lines of the last console picture in a terminal's output (what follows the last clear
// up to the closing hint), and the widest of them in columns.
std::vector<std::string> last_picture(const std::string& out, int& widest) {
    std::size_t end = out.rfind(kCloseHint);
    std::size_t start = out.rfind("\x1b[2J", end) + 4;
    std::vector<std::string> lines;
    widest = 0;
    for (std::size_t at = start; at < end;) {
        std::size_t nl = out.find('\n', at);
        std::string line = out.substr(at, nl - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int cols = 0;
        for (unsigned char c : line) cols += (c & 0xC0) != 0x80;
        widest = std::max(widest, cols);
        lines.push_back(line);
        at = nl + 1;
    }
    return lines;
}

}  // namespace

// Six stems at 80 x 24 and at 200 x 50: the picture, its hint and the input line fill the
// terminal without scrolling, the stems spread across it; a resize draws it again to fit.
TEST(ConsolePlot, FitsTheTerminalAndFollowsItsSize) {
    PtyRun run;
    ASSERT_TRUE(run.started());
    run.resize(80, 24);
    open_full_screen(run);
    run.type("3\n1 2 3\n2\n1 1\n");
    choose_points(run, 6);
    ASSERT_TRUE(run.expect(kCloseHint)) << run.output();
    int widest;
    std::vector<std::string> lines = last_picture(run.output(), widest);
    EXPECT_EQ(lines.size(), 22u);
    EXPECT_EQ(widest, 71);  // the axis and six stems, unscaled across
    run.resize(200, 50);
    ASSERT_TRUE(run.expect(kCloseHint)) << "no new picture after the resize";
    lines = last_picture(run.output(), widest);
    EXPECT_EQ(lines.size(), 48u);
    EXPECT_EQ(widest, 71);
    run.type("0\n");
    ASSERT_TRUE(run.expect(kRepeat)) << "the plot did not close on 0 and Enter";
    run.type("\x04");
    int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// ::testing::Values, not ::testing::Bool: X11 defines Bool.
INSTANTIATE_TEST_SUITE_P(NoDisplay, ConsolePlot, ::testing::Values(false, true),
                         [](const auto& info) {
                             return std::string(info.param ? "DisplayWithoutServer"
                                                           : "NoDisplaySet");
                         });

#if defined(NUMKIT_HAVE_SDL2) && defined(NUMKIT_HAVE_XTEST)

namespace {

// The raster numkit draws for `values`, made in-process.
GraphicsPicture expected_picture(const std::vector<double>& values, int screen_width) {
    set_graphics_screen_width(screen_width);
    run_with_input("0\n", [&] { show_stem_plot(values.data(), static_cast<int>(values.size())); });
    set_graphics_screen_width(1920);
    return graphics_picture();
}

// An Xvfb server on a display number it picks itself (-displayfd), so parallel tests never
// meet. 1920 x 1080 at 24 bits: pixels come back as 0xRRGGBB.
class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // The server writes its display number once it accepts connections.
        std::string number;
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) != 1) continue;
            char buf[16];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        close(fds[0]);
        if (number.find('\n') == std::string::npos) return;
        name_ = ":" + number.substr(0, number.find('\n'));
        display_ = XOpenDisplay(name_.c_str());
    }

    ~XServer() {
        if (display_) XCloseDisplay(display_);
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    Display* display() const { return display_; }
    const std::string& name() const { return name_; }

    // The server ends (the test's own connection closed first, or Xlib would end the test).
    void end() {
        if (display_) XCloseDisplay(display_);
        display_ = nullptr;
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string name_;
    Display* display_ = nullptr;
};

// Windows may go away between two requests about them: such errors are expected, not fatal.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The viewable top-level window titled numkit, or 0.
Window numkit_window(Display* d) {
    Window root = DefaultRootWindow(d), parent = 0, *children = nullptr, found = 0;
    unsigned count = 0;
    if (!XQueryTree(d, root, &root, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, children[i], &a) || a.map_state != IsViewable) continue;
        // SDL sets the title as UTF-8, which XFetchName does not return.
        XTextProperty name{};
        if (XGetWMName(d, children[i], &name) && name.value) {
            if (std::string(reinterpret_cast<char*>(name.value), name.nitems) == "numkit")
                found = children[i];
            XFree(name.value);
        }
    }
    if (children) XFree(children);
    return found;
}

// What the screen shows where the window is, read from the root window: with nothing over
// the window, its picture.
GraphicsPicture read_window(Display* d, Window w) {
    GraphicsPicture p;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a)) return p;
    Window root = DefaultRootWindow(d), child = 0;
    int left = 0, top = 0;
    if (!XTranslateCoordinates(d, w, root, 0, 0, &left, &top, &child)) return p;
    XImage* image = XGetImage(d, root, left, top, a.width, a.height, AllPlanes, ZPixmap);
    if (!image) return p;
    p.width = a.width;
    p.height = a.height;
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<std::size_t>(y) * p.width + x] =
                static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return p;
}

// Where window and raster differ, as a short message.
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
    return differing ? std::to_string(differing) + " pixels differ, " + first : "";
}

// numkit at a terminal, its plots on the test's own X display.
class PlotWindow : public ::testing::Test {
protected:
    void SetUp() override {
        XSetErrorHandler(ignore_x_error);
        ASSERT_TRUE(x_.display()) << "no Xvfb display (scripts/install-deps.sh installs xvfb)";
        run_ = std::make_unique<PtyRun>(std::vector<std::string>{}, x_.name());
        ASSERT_TRUE(run_->started());
    }

    // Waits for the plot window to show exactly `drawn`; the window, or 0.
    Window wait_for_picture(const GraphicsPicture& drawn) {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        std::string last = "no window titled numkit";
        while (Clock::now() < deadline) {
            run_->read_some(20);  // keep the terminal drained
            Window w = numkit_window(x_.display());
            if (w) {
                last = difference(read_window(x_.display(), w), drawn);
                if (last.empty()) return w;
            }
        }
        const std::string& out = run_->output();
        ADD_FAILURE() << "the window never showed the plot: " << last << "\nterminal: "
                      << out.substr(out.size() > 600 ? out.size() - 600 : 0);
        return 0;
    }

    // Waits until no numkit window is on the screen.
    bool wait_for_no_window() {
        auto deadline = Clock::now() + std::chrono::seconds(kGuardSeconds);
        while (Clock::now() < deadline) {
            if (!numkit_window(x_.display())) return true;
            run_->read_some(20);
        }
        return false;
    }

    // Keys typed into the window, as the keyboard would: press and release each.
    void type_into(Window w, const std::vector<KeySym>& keys) {
        Display* d = x_.display();
        XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
        for (KeySym k : keys) {
            KeyCode code = XKeysymToKeycode(d, k);
            XTestFakeKeyEvent(d, code, True, CurrentTime);
            XTestFakeKeyEvent(d, code, False, CurrentTime);
        }
        XSync(d, False);
    }

    // A white window over the whole screen for a moment: what it covered is lost (Xvfb keeps
    // no backing store) until the plot window redraws itself.
    void cover_and_uncover(Window w) {
        Display* d = x_.display();
        int screen = DefaultScreen(d);
        Window cover = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, DisplayWidth(d, screen),
                                           DisplayHeight(d, screen), 0, 0,
                                           WhitePixel(d, screen));
        XSelectInput(d, cover, ExposureMask);
        XMapRaised(d, cover);
        // Once the cover is drawn, the plot window's pixels are white.
        XEvent e;
        XWindowEvent(d, cover, ExposureMask, &e);
        XSync(d, False);
        GraphicsPicture covered = read_window(d, w);
        EXPECT_EQ(covered.at(600, 100), 0xFFFFFFu) << "the cover did not cover the plot";
        XDestroyWindow(d, cover);
        XSync(d, False);
    }

    // What a window manager sends when the window's close box is pressed.
    void press_close_box(Window w) {
        Display* d = x_.display();
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(d, w, False, NoEventMask, &e);
        XSync(d, False);
    }

    XServer x_;
    std::unique_ptr<PtyRun> run_;
};

bool lit(const GraphicsPicture& p, int x, int y) { return p.at(x, y) == kGraphicsColour; }

}  // namespace

TEST_F(PlotWindow, ShowsThePlotAndClosesOnZeroAndEnterTheCloseBoxOrTheTerminal) {
    PtyRun& run = *run_;
    open_full_screen(run);
    run.type("3\n1 2 3\n2\n1 1\n");
    choose_points(run, 4);

    // y = 1, 3, 5, 3 at 20 pixels a unit: tips at 330, 290, 250 and 290.
    GraphicsPicture drawn = expected_picture({1, 3, 5, 3}, 1920);
    Window w = wait_for_picture(drawn);
    ASSERT_TRUE(w);
    GraphicsPicture shown = read_window(x_.display(), w);
    ASSERT_EQ(shown.width, 1200);
    ASSERT_EQ(shown.height, 600);
    for (int x : {50, 199, 201, 1150}) EXPECT_TRUE(lit(shown, x, 350)) << x;
    for (int x : {49, 1151}) EXPECT_FALSE(lit(shown, x, 350)) << x;
    for (int y : {20, 100, 580}) EXPECT_TRUE(lit(shown, 200, y)) << y;
    for (int y : {19, 581}) EXPECT_FALSE(lit(shown, 200, y)) << y;
    const int tips[] = {330, 290, 250, 290};
    for (int i = 0; i < 4; ++i) {
        int x = 200 + 20 * i;
        for (int y = tips[i] + 5; y < 350; ++y) EXPECT_TRUE(lit(shown, x, y)) << x << "," << y;
        EXPECT_TRUE(lit(shown, x, tips[i] - 4)) << "head top of stem " << i;
        EXPECT_TRUE(lit(shown, x + 4, tips[i])) << "head side of stem " << i;
        if (i > 0) {  // stem 0 stands on the vertical axis
            EXPECT_FALSE(lit(shown, x, tips[i] - 5)) << "above the head of stem " << i;
        }
        EXPECT_FALSE(lit(shown, x + 10, 300)) << "between the stems " << i;
    }

    // Typed into the window: "0", Backspace, "a", Enter is the line "a": two more draw passes
    // and the plot stays. The terminal shows the line as if typed there.
    type_into(w, {XK_0, XK_BackSpace, XK_a, XK_Return});
    ASSERT_TRUE(run.expect("\r\na\r\n")) << run.output().substr(run.output().size() - 200);
    EXPECT_EQ(numkit_window(x_.display()), w) << "the plot closed on a line without a 0";
    EXPECT_EQ(difference(read_window(x_.display(), w), drawn), "");
    // Covered by another window and uncovered again, the window shows the plot again.
    cover_and_uncover(w);
    EXPECT_TRUE(wait_for_picture(drawn));
    // "0" and Enter typed into the window close the plot; the screen goes on.
    type_into(w, {XK_0, XK_Return});
    ASSERT_TRUE(run.expect(kRepeat)) << "the plot did not close on 0 and Enter";
    EXPECT_TRUE(wait_for_no_window());

    // Another L: the close box closes the plot as 0 and Enter would, and numkit goes on.
    run.type("Y\n");
    choose_points(run, 6);
    w = wait_for_picture(expected_picture({1, 3, 5, 3, 0, 0}, 1920));
    ASSERT_TRUE(w);
    press_close_box(w);
    ASSERT_TRUE(run.expect(kRepeat)) << "the close box did not close the plot";
    EXPECT_TRUE(wait_for_no_window());

    // With the window open, typing in the terminal still works.
    run.type("Y\n");
    choose_points(run, 3);
    w = wait_for_picture(expected_picture({4, 3, 5}, 1920));
    ASSERT_TRUE(w);
    run.type("0\n");
    ASSERT_TRUE(run.expect(kRepeat)) << "0 and Enter in the terminal did not close the plot";
    EXPECT_TRUE(wait_for_no_window());

    // Back to the convolution menu, then end of input: numkit ends with status 0.
    run.type("n\n");
    press_on_pause(run);
    ASSERT_TRUE(run.expect(kConvolutionPrompt));
    run.type("\x04");
    int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(PlotWindow, WidensToTheScreenForManySamples) {
    // 100 samples want 2240 pixels at 20 a stem; the 1920-pixel screen gets them all closer.
    std::vector<double> x(100);
    std::string line;
    for (int i = 0; i < 100; ++i) {
        x[i] = i % 10 + 1;
        line += std::to_string(i % 10 + 1) + " ";
    }
    PtyRun& run = *run_;
    open_full_screen(run);
    run.type("100\n" + line + "\n1\n1\n");
    choose_points(run, 100);
    Window w = wait_for_picture(expected_picture(x, 1920));
    ASSERT_TRUE(w);
    GraphicsPicture shown = read_window(x_.display(), w);
    EXPECT_EQ(shown.width, 1920);
    // The last stem (value 10, tip at 150) stands 60 pixels from the right edge.
    EXPECT_TRUE(lit(shown, 1860, 200));
    EXPECT_TRUE(lit(shown, 1860, 146));
    EXPECT_TRUE(lit(shown, 1870, 350));
    EXPECT_FALSE(lit(shown, 1871, 350));
    type_into(w, {XK_0, XK_Return});
    ASSERT_TRUE(run.expect(kRepeat));
    EXPECT_TRUE(wait_for_no_window());
    run.type("\x04");
    int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The display goes away under an open plot.
enum class Loss { ServerEnds, ConnectionKilled, WindowDestroyed };

class PlotWindowLost : public PlotWindow, public ::testing::WithParamInterface<Loss> {};

TEST_P(PlotWindowLost, ClosesThePlotAsZeroAndEnterAndNumkitGoesOn) {
    PtyRun& run = *run_;
    open_full_screen(run);
    run.type("3\n1 2 3\n2\n1 1\n");
    choose_points(run, 4);
    Window w = wait_for_picture(expected_picture({1, 3, 5, 3}, 1920));
    ASSERT_TRUE(w);
    switch (GetParam()) {
        case Loss::ServerEnds:
            x_.end();
            break;
        case Loss::ConnectionKilled:
            XKillClient(x_.display(), w);
            XSync(x_.display(), False);
            break;
        case Loss::WindowDestroyed:
            XDestroyWindow(x_.display(), w);
            XSync(x_.display(), False);
            break;
    }
    ASSERT_TRUE(run.expect(kRepeat)) << "the plot did not close when the display went away";
    // The next plot: in a new window where only the window went, in the terminal once the
    // connection to the server is lost (for the rest of the session).
    run.type("Y\n");
    choose_points(run, 3);
    if (GetParam() != Loss::WindowDestroyed) {
        ASSERT_TRUE(run.expect("\xe2\xa0")) << "no picture in the terminal";
    } else {
        ASSERT_TRUE(wait_for_picture(expected_picture({4, 3, 5}, 1920)));
    }
    run.type("0\n");
    ASSERT_TRUE(run.expect(kRepeat));
    run.type("n\n");
    press_on_pause(run);
    ASSERT_TRUE(run.expect(kConvolutionPrompt));
    run.type("\x04");
    int status = run.finish();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(run.output().find("XIO"), std::string::npos) << "Xlib's message in the terminal";
}

INSTANTIATE_TEST_SUITE_P(Ways, PlotWindowLost,
                         ::testing::Values(Loss::ServerEnds, Loss::ConnectionKilled,
                                           Loss::WindowDestroyed),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Loss::ServerEnds: return std::string("ServerEnds");
                                 case Loss::ConnectionKilled:
                                     return std::string("ConnectionKilled");
                                 default: return std::string("WindowDestroyed");
                             }
                         });

#else

TEST(PlotWindow, ShowsThePlotAndClosesOnZeroAndEnterTheCloseBoxOrTheTerminal) {
#ifndef NUMKIT_HAVE_SDL2
    GTEST_SKIP() << "built without SDL2: plots are drawn in the console";
#else
    FAIL() << "SDL2 is built but the X11 test libraries are missing: scripts/install-deps.sh "
              "installs libx11-dev and libxtst-dev";
#endif
}

#endif
