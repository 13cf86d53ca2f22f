// numkit.exe with a way to end it that no test of its own has (exe_sessions.py, under wine):
// with NUMKIT_CRASH=throw the first wait for a line throws an exception numkit does not
// catch, with NUMKIT_CRASH=segv it touches memory it has not got. Windows has no preloading,
// so it is numkit's own main with a line source that does it, linked into a program of its own.
//
// `numkit_crash.exe --attributes` prints the console's text attributes instead, so a command
// run after numkit in the same console shows what numkit left behind.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/numkit.h"
#include "platform/terminal.h"

namespace {

bool crash(std::string&) {
    const char* how = std::getenv("NUMKIT_CRASH");
    if (how && std::strcmp(how, "throw") == 0) throw std::runtime_error("an exception nobody catches");
    if (how && std::strcmp(how, "segv") == 0) *static_cast<volatile int*>(nullptr) = 1;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--attributes") == 0) {
        HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) return 1;
        char text[32];
        int n = std::snprintf(text, sizeof text, "attributes=%02X\r\n", info.wAttributes);
        DWORD done;
        WriteConsoleA(out, text, static_cast<DWORD>(n), &done, nullptr);
        return 0;
    }
    set_line_source(crash);
    return numkit_main(argc, argv);
}
