#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

// Called first when the console is made.

void reserve_standard_streams() {
    // A stream closed by the caller (numkit >&-) stays unusable: /dev/null opened the other
    // way round holds its number, so no file numkit opens later is taken for it and every
    // write to a closed output still fails.
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        int held = open("/dev/null", fd == 0 ? O_WRONLY : O_RDONLY);
        if (held >= 0 && held != fd) {
            dup2(held, fd);
            close(held);
        }
    }
}
