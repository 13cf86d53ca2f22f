// Preloaded into numkit by the terminal tests (LD_PRELOAD) to end it the way no test of its
// own can: Ctrl-G typed at the terminal throws an exception numkit does not catch
// (NUMKIT_CRASH=throw) or touches memory it has not got (NUMKIT_CRASH=segv).
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern "C" ssize_t read(int fd, void* buf, size_t n) {
    using Read = ssize_t (*)(int, void*, size_t);
    static Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    ssize_t got = real(fd, buf, n);
    const char* how = std::getenv("NUMKIT_CRASH");
    if (got > 0 && isatty(fd) && how && std::memchr(buf, '\a', got)) {
        if (std::strcmp(how, "throw") == 0) throw std::runtime_error("an exception nobody catches");
        *static_cast<volatile int*>(nullptr) = 1;
    }
    return got;
}
