// The SDL2 window that shows the raster.
//
// SDL2 runs on the program's one thread: there is no event thread. The window's events are
// served from the console's line reading (set_line_source), which waits on the terminal and
// the window together while a plot waits for its keys. The window shows the raster through its
// surface and is drawn again whenever it is uncovered. SDL lives from the first question about
// the screen until the window closes; SDL_Quit then releases all of it (the video subsystem
// alone would keep SDL's D-Bus connection), and the next plot starts it afresh.
//
// On X11 the display can go away under the window: the server ends, or kills numkit's
// connection, or another client destroys the window. Xlib's default is to end the process
// (so is SDL's, which passes X errors on to it); instead the plot closes as "0" and Enter
// would, and numkit goes on in the console.
#include "platform/graphics_backends.h"

#ifdef NUMKIT_HAVE_SDL2

#include <SDL.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#ifdef NUMKIT_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace {

#ifdef NUMKIT_HAVE_X11
// Set by Xlib's handlers when the display or the window is gone; read on the one thread.
bool display_lost = false;
// The connection to the server is gone: from then on SDL must not be called at all (closing
// its window would wait for the server's answer for ever); plots go to the console.
bool connection_lost = false;
::Window x_window = 0;
Display* x_display = nullptr;

int on_x_error(Display*, XErrorEvent* e) {
    // Requests on the window fail once another client has destroyed it; nothing else that
    // fails ends anything.
    if (x_window && e->resourceid == x_window) display_lost = true;
    return 0;
}

int on_x_io_error(Display*) {
    display_lost = connection_lost = true;
    return 0;
}

// Called where Xlib would exit: returning lets numkit go on; Xlib makes every later call on
// the lost display return at once.
void on_x_io_exit(Display*, void*) { display_lost = connection_lost = true; }

// Before SDL starts: SDL's own X error handler passes errors on to the one it found.
void guard_x_errors() {
    XSetErrorHandler(on_x_error);
    XSetIOErrorHandler(on_x_io_error);
}

void watch_window(SDL_Window* window) {
    display_lost = false;
    x_window = 0;
    x_display = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    x_display = info.info.x11.display;
    x_window = info.info.x11.window;
    XSetIOErrorExitHandler(x_display, on_x_io_exit, nullptr);
}

// Whether the window is gone; asks the server now and then whether it still exists, since
// no event says that another client destroyed it.
bool window_lost() {
    static int calls = 0;
    if (!display_lost && x_display && x_window && ++calls % 25 == 0) {
        XWindowAttributes a;
        if (!XGetWindowAttributes(x_display, x_window, &a)) display_lost = true;
    }
    return display_lost;
}

void unwatch_window() {
    x_window = 0;
    x_display = nullptr;
}
#else
constexpr bool connection_lost = false;
void guard_x_errors() {}
void watch_window(SDL_Window*) {}
bool window_lost() { return false; }
void unwatch_window() {}
#endif

struct WindowState {
    bool video = false;
    SDL_Window* window = nullptr;
    const GraphicsPicture* picture = nullptr;
    std::string typed;
    bool close_delivered = false;
};

WindowState& state() {
    static WindowState w;
    return w;
}

bool set_in_environment(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

bool start_video() {
    WindowState& s = state();
    if (connection_lost) return false;
    if (s.video) return true;
    if (!set_in_environment("DISPLAY") && !set_in_environment("WAYLAND_DISPLAY") &&
        !set_in_environment("SDL_VIDEODRIVER"))
        return false;
    // Ctrl-C in the terminal keeps its meaning: numkit's own handlers restore the terminal.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The picture reaches the window as a plain image (X11 shared memory); SDL would
    // otherwise draw the window surface through OpenGL, which a two-colour raster does not
    // need and which a display without a GPU emulates slowly.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    guard_x_errors();
    // The drivers SDL tries on its way to one that works write their complaints (a display
    // that cannot be reached, "XDG_RUNTIME_DIR is invalid ...") to standard error themselves:
    // they are no news to the user, who gets the plot in the console instead.
    int saved_stderr = ::dup(STDERR_FILENO);
    int null_fd = saved_stderr >= 0 ? ::open("/dev/null", O_WRONLY | O_CLOEXEC) : -1;
    if (null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (null_fd >= 0) {
        ::dup2(saved_stderr, STDERR_FILENO);
        ::close(null_fd);
    }
    if (saved_stderr >= 0) ::close(saved_stderr);
    if (!started) return false;
    // Without a display SDL falls back to drivers that show nothing; that is no window,
    // unless they were asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool shows_nothing =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (!driver || (shows_nothing && !(asked && strcasecmp(asked, driver) == 0))) {
        SDL_Quit();
        return false;
    }
    s.video = true;
    return true;
}

void set_icon(SDL_Window* window) {
    std::vector<std::uint32_t> pixels = icon_pixels();
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 128, 128, 32, 128 * 4,
                                                           SDL_PIXELFORMAT_RGB888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);  // the window keeps its own copy
    SDL_FreeSurface(icon);
}

// Removes the last UTF-8 character of s.
void erase_last_character(std::string& s) {
    while (!s.empty()) {
        unsigned char c = static_cast<unsigned char>(s.back());
        s.pop_back();
        if ((c & 0xC0) != 0x80) return;
    }
}

}  // namespace

bool window_available() { return start_video(); }

int window_screen_width() {
    SDL_Rect r;
    int width = 0;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
        width = r.w;
    } else {
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(0, &mode) == 0) width = mode.w;
    }
    return width > 1200 ? width : 1200;
}

bool window_open(const GraphicsPicture& picture) {
    WindowState& s = state();
    if (!start_video()) return false;
    s.window = SDL_CreateWindow("numkit", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                picture.width, picture.height, SDL_WINDOW_SHOWN);
    if (!s.window) {
        SDL_Quit();
        s.video = false;
        return false;
    }
    watch_window(s.window);
    set_icon(s.window);
    s.picture = &picture;
    s.typed.clear();
    s.close_delivered = false;
    SDL_StartTextInput();
    window_show(picture);
    return true;
}

void window_show(const GraphicsPicture& picture) {
    WindowState& s = state();
    if (!s.window || window_lost()) return;
    SDL_Surface* target = SDL_GetWindowSurface(s.window);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(picture.pixels.data()), picture.width, picture.height, 32,
        picture.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurface(s.window);
}

void window_close() {
    WindowState& s = state();
    if (connection_lost) {
        // SDL and its window are left as they are: nothing of them can be closed any more.
        s.window = nullptr;
        s.picture = nullptr;
        unwatch_window();
        return;
    }
    if (s.window) {
        SDL_StopTextInput();
        SDL_DestroyWindow(s.window);
        s.window = nullptr;
    }
    s.picture = nullptr;
    unwatch_window();
    if (s.video) {
        // Nothing of this window may reach the next one.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Quit();
        s.video = false;
    }
}

bool window_take_line(std::string& line) {
    WindowState& s = state();
    if (!s.window) return false;
    if (window_lost()) {
        // The display or the window went away: the plot closes as the close box closes it.
        if (s.close_delivered) return false;
        s.close_delivered = true;
        s.typed.clear();
        line = "0\n";
        return true;
    }
    SDL_Event e;
    while (!window_lost() && SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT:
            break;  // the window's own close event below says the same
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                // The close box closes the plot as "0" and Enter do; numkit goes on.
                if (s.close_delivered) break;
                s.close_delivered = true;
                s.typed.clear();
                SDL_HideWindow(s.window);
                line = "0\n";
                return true;
            }
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_RESTORED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN) {
                if (s.picture) window_show(*s.picture);
            }
            break;
        case SDL_TEXTINPUT:
            s.typed.append(e.text.text);
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) {
                line = s.typed + "\n";
                s.typed.clear();
                return true;
            }
            if (e.key.keysym.sym == SDLK_BACKSPACE) erase_last_character(s.typed);
            break;
        default:
            break;
        }
    }
    return false;
}

#else  // built without SDL2: plots are drawn in the console

bool window_available() { return false; }
int window_screen_width() { return 1200; }
bool window_open(const GraphicsPicture&) { return false; }
void window_show(const GraphicsPicture&) {}
void window_close() {}
bool window_take_line(std::string&) { return false; }

#endif
