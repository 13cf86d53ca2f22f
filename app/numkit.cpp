#include "app/numkit.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "app/menu.h"
#include "console/console.h"
#include "platform/cpu.h"
#include "platform/memory.h"
#include "platform/terminal.h"

namespace {

const char kUsage[] =
    "numkit - a console toolbox of numerical methods\n"
    "\n"
    "Usage: numkit            start the menu (Chinese texts)\n"
    "       numkit < answers  scripted: read the answers from a file, no waits or key presses\n"
    "       numkit --help     this text\n"
    "       numkit --version  the version\n"
    "\n"
    "Pick an item by its number and Enter, then type numbers at the prompts; any white space\n"
    "separates them. 0 leaves a screen and, at the main menu, numkit. End of input (Ctrl-D)\n"
    "or Ctrl-C ends numkit at once.\n";

// The exit status after text written with stdio: 1, with a message, when it could not all
// be written.
int stdout_delivered() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "numkit: write error: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int numkit_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return stdout_delivered();
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("numkit %s\n", NUMKIT_VERSION);
        return stdout_delivered();
    }
    // Any other argument is ignored, as numkit takes no options.
    std::unique_ptr<SystemConsole> terminal = open_system_console();
    install_terminal_signal_handlers();
    set_memory_budget(system_memory_budget());
    set_console(terminal.get());
    int status = 0;
    bool out_of_memory = false;
    try {
        // The processor's facts, read once: now, so no screen meets their allocations.
        cpu_info();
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
