#include "app/numkit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "app/main_menu.h"
#include "console/console.h"
#include "console/progress.h"
#include "platform/cpu.h"
#include "platform/memory.h"
#include "platform/terminal.h"

namespace {

const char kUsage[] =
    "numkit - a console toolbox of numerical methods (menus and prompts in Chinese)\n"
    "\n"
    "Usage: numkit                 start the menu\n"
    "       numkit < answers.txt   scripted: the answers are read from the file as if typed,\n"
    "                              with no waits and no key presses\n"
    "       numkit -h, --help      this text\n"
    "       numkit -V, --version   the version\n"
    "\n"
    "The menu's items:\n"
    "  1  determinant of any order\n"
    "  2  roots of a polynomial equation\n"
    "  3  non-homogeneous system of linear equations (Gauss-Jordan)\n"
    "  4  Routh stability criterion (not available yet)\n"
    "  5  Hurwitz stability criterion\n"
    "  6  least-squares line and correlation coefficient\n"
    "  7  matrices: product, power, inverse, inverse times B\n"
    "  8  sequences: circular and linear convolution, shown as a stem plot\n"
    "  9  about numkit\n"
    "  0  quit\n"
    "\n"
    "Pick an item by its number and Enter, then type numbers at the prompts; any white space\n"
    "separates them. 0 leaves a screen and, at the main menu, numkit. At a terminal the line\n"
    "being typed can be edited (arrows, Home, End) and Up and Down bring back earlier lines.\n"
    "End of input (Ctrl-D on an empty line) ends numkit at once, and so does Ctrl-C at a\n"
    "prompt; Ctrl-C while a computation runs cancels just that computation, and the screen\n"
    "starts again.\n";

bool is_help(const char* a) { return std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0; }
bool is_version(const char* a) {
    return std::strcmp(a, "-V") == 0 || std::strcmp(a, "--version") == 0;
}

// The exit status after text written with stdio: 1, with a message, when it could not all
// be written.
int stdout_delivered() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "numkit: write error: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int numkit_main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!is_help(argv[i]) && !is_version(argv[i])) {
            std::fprintf(stderr, "numkit: unknown argument '%s' (numkit --help lists the options)\n",
                         argv[i]);
            return 2;
        }
    }
    if (argc > 1 && is_help(argv[1])) {
        std::fputs(kUsage, stdout);
        return stdout_delivered();
    }
    if (argc > 1) {
        std::printf("numkit %s\n", NUMKIT_VERSION);
        return stdout_delivered();
    }
    // The handlers first: from the console's start on, the terminal is in numkit's mode.
    install_terminal_signal_handlers();
    std::unique_ptr<SystemConsole> terminal = open_system_console();
    // Ctrl-C cancels a computation only where the person can go on typing.
    progress_allow_cancel(stream_is_terminal(0) && stream_is_terminal(1));
    set_memory_budget(system_memory_budget());
    set_console(terminal.get());
    int status = 0;
    bool out_of_memory = false;
    try {
        // The processor's facts, read once: now, so no screen meets their allocations.
        cpu_info();
        // This thread's exception state, made now: where it is made on the first throw
        // (mingw), the refusal of an allocation that failed would abort instead.
        (void)std::uncaught_exceptions();
        main_menu_session();
    } catch (const EndOfInput&) {
        // Input ran out: end at once, without the farewell.
    } catch (const std::bad_alloc&) {
        // The screens refuse what does not fit; this is memory that ran out elsewhere.
        out_of_memory = true;
    }
    terminal->restore();
    set_console(nullptr);
    if (out_of_memory) {
        std::fputs("numkit: memory exhausted\n", stderr);
        status = 1;
    }
    if (int e = terminal->write_error()) {
        std::fprintf(stderr, "numkit: write error: %s\n", std::strerror(e));
        status = 1;
    }
    return status;
}
