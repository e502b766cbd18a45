// std_streams.cpp: closed standard descriptors held by nothing (see std_streams.h).
#include "platform/std_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

void std_streams_hold() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open gives the lowest free number, which is fd itself: the ones below are open.
        int got = open("/dev/null", O_PATH);
        if (got >= 0 && got != fd) {
            dup2(got, fd);
            close(got);
        }
    }
}
