#include "app/numkit.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/menu.h"
#include "console/console.h"
#include "console/progress.h"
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
    "or Ctrl-C ends numkit at once; Ctrl-C while a computation runs cancels just that\n"
    "computation, and the screen starts again.\n";

}  // namespace

int numkit_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("numkit %s\n", NUMKIT_VERSION);
        return 0;
    }
    // Any other argument is ignored, as numkit takes no options.
    std::unique_ptr<SystemConsole> terminal = open_system_console();
    install_terminal_signal_handlers();
    // Ctrl-C cancels a computation only where the person can go on typing.
    progress_allow_cancel(stream_is_terminal(0) && stream_is_terminal(1));
    set_memory_budget(system_memory_budget());
    set_console(terminal.get());
    try {
        main_menu_session();
    } catch (const EndOfInput&) {
        // Input ran out: end at once, without the farewell.
    }
    terminal->restore();
    set_console(nullptr);
    return 0;
}
