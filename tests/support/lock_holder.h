// lock_holder.h: a running program that holds no serial line, for the
// lock-file tests: `sleep` started by the test, whose PID a UUCP lock file
// then names (as a PID reused since a crash, or a planted lock, would be).
//
// It holds none of the test's descriptors (closed before its exec), and
// the constructor returns once it runs sleep: a pipe's end that closes
// with the exec is read to its end.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

struct LockHolder {
    pid_t pid = -1;
    LockHolder() {
        int execed[2];
        if (pipe2(execed, O_CLOEXEC) != 0) return;
        pid = fork();
        if (pid == 0) {
            for (int fd = 3; fd < 1024; ++fd)
                if (fd != execed[1]) close(fd);
            execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(execed[1]);
        char ignored;
        if (pid > 0 && read(execed[0], &ignored, 1) != 0) pid = -1;
        close(execed[0]);
    }
    ~LockHolder() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    // Its PID as a lock file holds it: ten ASCII digits and a newline.
    std::string lock_text() const {
        char text[16];
        std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(pid));
        return text;
    }
};
