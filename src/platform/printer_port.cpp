// printer_port.cpp: LPT1 over a printer device, a file or a spooler pipe.
//
// The real target is one record, opened by the first status read or byte of
// a job and closed at its end. Every descriptor is non-blocking and
// close-on-exec; a byte the target cannot take now is waited for in
// wait_until() on the descriptor, with the printer time-out as limit. Some
// printer drivers report a descriptor writable while still refusing bytes;
// after such a refusal the port waits a short while before trying again, so
// that it never spins. The end of a spooler job waits for the command to
// finish, at most the spooler wait; Escape stops that wait early.
#include "platform/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"

// How long the end of a job waits for a spooler command to finish.
static constexpr uint64_t PRINTER_SPOOLER_WAIT_MS = 30000;
// The pause after a byte was refused although the target looked writable.
static constexpr uint64_t PRINTER_RETRY_MS = 20;

enum PrinterTargetKind { PT_NONE, PT_FILE, PT_DEVICE, PT_PIPE, PT_BROKEN };

struct PrinterTarget {
    bool open;
    PrinterTargetKind kind;
    int fd;
    pid_t pid;        // the spooler command, 0 when none
    bool exited;      // the spooler has ended (exit_status is valid)
    int exit_status;
    bool failed;      // a write was refused: the job's output is incomplete
    off_t start;      // a file's length when the job began
    bool created;     // the job made the file: there was none of the name before
};

static PrinterTarget g_target = {false, PT_NONE, -1, 0, false, 0, false, 0, false};
// What the port knows of the current or last job's failure (printer_port_failure).
static PrinterPortFailure g_failure = {0, false, false, false, 0};
static bool g_left_partial = false;   // the last lost job left part of itself on the target
static pid_t g_lingering_pid = 0;   // a spooler that outlived the end of its job
static int g_messages_fd = -1;      // where a spooler's own output goes, -1: /dev/null
static int g_open_errno = 0;        // why the target last failed to open, 0 when it did not

static uint8_t target_status(void* ctx);
static int target_write(void* ctx, uint8_t byte);
static int target_close(void* ctx);

static PrinterBackend g_target_backend = {target_status, target_write, target_close,
                                          {-1, POLLOUT, nullptr, nullptr, nullptr}, &g_target};
static const PrinterBackend* g_backend = &g_target_backend;

// Reaps a spooler left running by an earlier job, if it has ended by now.
static void target_reap_lingering() {
    if (g_lingering_pid > 0 && waitpid(g_lingering_pid, nullptr, WNOHANG) != 0) g_lingering_pid = 0;
}

// Starts the spooler command with a pipe on its standard input; gives the
// write end, or -1.
static int target_start_spooler(const char* command, pid_t* pid) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return -1;
    // A spooler that goes away must not take the program with it: writes to
    // its pipe then fail with EPIPE instead of raising SIGPIPE. A handler of
    // the program's own stays: it tells this pipe from its other ones.
    struct sigaction now{};
    sigaction(SIGPIPE, nullptr, &now);
    if (now.sa_handler == SIG_DFL) {
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
    }

    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (child == 0) {
        struct sigaction deflt{};
        deflt.sa_handler = SIG_DFL;
        sigaction(SIGPIPE, &deflt, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        int out_fd = g_messages_fd >= 0 ? g_messages_fd : open("/dev/null", O_WRONLY);
        dup2(fds[0], 0);
        if (out_fd >= 0) {
            dup2(out_fd, 1);
            dup2(out_fd, 2);
        }
        close_range(3, ~0u, 0);
        execl("/bin/sh", "sh", "-c", command, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);
    fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
    *pid = child;
    return fds[1];
}

// The target of the next job.
static char g_target_name[4096];

void printer_port_set_messages(int fd) { g_messages_fd = fd; }

void printer_port_set_target(const char* target) {
    std::snprintf(g_target_name, sizeof g_target_name, "%s", target ? target : "");
}

// Opens the target named by printer_port_set_target for a new job.
static void target_open(PrinterTarget* t) {
    if (t->open) return;
    *t = {true, PT_NONE, -1, 0, false, 0, false, 0, false};
    target_reap_lingering();
    g_open_errno = 0;
    g_failure = {0, false, false, false, 0};
    const char* name = g_target_name;
    if (name[0] == '\0') return;

    if (name[0] == '|') {
        const char* command = name + 1;
        while (*command == ' ') ++command;
        errno = EINVAL;   // an empty command
        t->fd = *command ? target_start_spooler(command, &t->pid) : -1;
        t->kind = t->fd >= 0 ? PT_PIPE : PT_BROKEN;
        if (t->fd < 0) g_open_errno = errno;
        g_target_backend.source.fd = t->fd;
        return;
    }

    struct stat st{};
    bool exists = stat(name, &st) == 0;
    if (exists && (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode))) {
        t->fd = open(name, O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        t->kind = t->fd >= 0 ? PT_DEVICE : PT_BROKEN;
    } else if ((exists && S_ISREG(st.st_mode)) || (!exists && std::strncmp(name, "/dev/", 5) != 0)) {
        // A missing name under /dev is a printer that is not there, never a
        // new file. A file made now is the job's own: a failed job removes it.
        const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY;
        t->fd = exists ? -1 : open(name, flags | O_CREAT | O_EXCL, 0666);
        t->created = t->fd >= 0;
        if (t->fd < 0 && (exists || errno == EEXIST)) t->fd = open(name, flags);
        t->kind = t->fd >= 0 ? PT_FILE : PT_BROKEN;
        g_failure.plain_file = t->kind == PT_FILE;
        struct stat at{};
        if (t->fd >= 0 && fstat(t->fd, &at) == 0) t->start = at.st_size;
    } else {
        t->kind = PT_BROKEN;
        if (exists) errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    g_open_errno = t->kind == PT_BROKEN ? (errno ? errno : EIO) : 0;
    g_target_backend.source.fd = t->fd;
}

// Maps the parallel port's status register to the BIOS bits.
static uint8_t target_device_status(int fd) {
    int raw = 0;
    if (ioctl(fd, LPGETSTATUS, &raw) != 0) return PRN_SELECTED;   // no status lines: always ready
    uint8_t bits = 0;
    if ((raw & LP_PERRORP) == 0) bits |= PRN_IO_ERROR;   // the error line is active low
    if (raw & LP_POUTPA) bits |= PRN_OUT_OF_PAPER;
    if (raw & LP_PSELECD) bits |= PRN_SELECTED;
    return bits;
}

// Notes the exit of the spooler command once it has ended.
static void target_poll_spooler(PrinterTarget* t) {
    if (t->pid <= 0 || t->exited) return;
    int status = 0;
    if (waitpid(t->pid, &status, WNOHANG) == t->pid) {
        t->exited = true;
        t->exit_status = status;
    }
}

// The spooler has ended and that fails the job: its wait status is the
// failure's reason.
static void target_spooler_failed(const PrinterTarget* t) {
    g_failure.spooler_ended = true;
    g_failure.spooler_status = t->exit_status;
}

static uint8_t target_status(void* ctx) {
    auto* t = static_cast<PrinterTarget*>(ctx);
    // A target that could not be opened is tried again at every look, so a
    // printer switched on (or a directory made) while the not-ready box
    // waits counts at the next key; nothing of the job can have gone out.
    if (t->open && t->kind == PT_BROKEN) t->open = false;
    target_open(t);
    switch (t->kind) {
    case PT_NONE:
        return 0;
    case PT_BROKEN:
        return PRN_IO_ERROR;
    case PT_FILE:
        return t->failed ? PRN_IO_ERROR : PRN_SELECTED;
    case PT_DEVICE:
        return static_cast<uint8_t>(target_device_status(t->fd) | (t->failed ? PRN_IO_ERROR : 0));
    case PT_PIPE:
        target_poll_spooler(t);
        if (t->exited) target_spooler_failed(t);   // while its job is still being written
        return (t->failed || t->exited) ? PRN_IO_ERROR : PRN_SELECTED;
    }
    return PRN_IO_ERROR;
}

static int target_write(void* ctx, uint8_t byte) {
    auto* t = static_cast<PrinterTarget*>(ctx);
    target_open(t);
    if (t->fd < 0 || t->failed) return -1;
    for (;;) {
        ssize_t n = write(t->fd, &byte, 1);
        if (n == 1) return 1;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        t->failed = true;   // EPIPE (spooler gone), ENOSPC, EIO, ...
        g_failure.write_errno = n < 0 ? errno : EIO;
        return -1;
    }
}

// Waits for the spooler behind pidfd to end, at most the spooler wait; the
// user may stop waiting with Escape (the spooler keeps the job and is reaped
// later). The abort state of the caller is put back afterwards.
static void target_wait_spooler(int pidfd) {
    uint8_t armed = g_abort_armed;
    uint8_t raised = g_user_abort;
    g_user_abort = 0;
    g_abort_armed = 1;
    WaitSource ended = {pidfd, POLLIN, nullptr, nullptr, nullptr};
    wait_until(&ended, clock_now_ms() + PRINTER_SPOOLER_WAIT_MS, 0);
    g_abort_armed = armed;
    g_user_abort = raised;
}

// Removes the file of the target's name when it is still the one open on
// fd (the job made it); true when it is gone.
static bool target_remove_own(int fd) {
    struct stat open_file{}, named{};
    if (fstat(fd, &open_file) != 0 || lstat(g_target_name, &named) != 0) return false;
    if (open_file.st_dev != named.st_dev || open_file.st_ino != named.st_ino) return false;
    return unlink(g_target_name) == 0;
}

static int target_close(void* ctx) {
    auto* t = static_cast<PrinterTarget*>(ctx);
    if (!t->open) return 0;
    int result = t->failed ? -1 : 0;
    // A file keeps no part of a job whose writing failed (a full disk): it
    // is cut back to where the job began, and one the job made is removed.
    // A device or spooler may have taken part of it.
    g_left_partial = false;
    if (t->failed && t->kind == PT_FILE && t->created && target_remove_own(t->fd)) {
        g_failure.removed = true;
    } else if (t->failed) {
        g_left_partial = t->kind != PT_FILE || ftruncate(t->fd, t->start) != 0;
    }
    // A spooler that ended before its input did cannot have taken the
    // whole job, even when every byte still fitted into the pipe.
    if (t->kind == PT_PIPE) {
        target_poll_spooler(t);
        if (t->exited) {
            result = -1;
            target_spooler_failed(t);
        }
    }
    // The pipe's other end, opened again, tells afterwards whether the
    // spooler left part of the job unread: one that ends with status 0
    // before it has read its input has not taken the whole job.
    int unread_fd = -1;
    if (t->kind == PT_PIPE && t->fd >= 0) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", t->fd);
        unread_fd = open(self, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }
    if (t->fd >= 0) close(t->fd);
    if (t->kind == PT_PIPE) {
        // The spooler sees the end of its input now; give it time to finish.
        target_poll_spooler(t);
        int pidfd = t->exited ? -1 : static_cast<int>(syscall(SYS_pidfd_open, t->pid, 0));
        if (pidfd >= 0) {
            target_wait_spooler(pidfd);
            close(pidfd);
        } else if (!t->exited) {
            waitpid(t->pid, &t->exit_status, 0);   // no pidfd on this kernel
            t->exited = true;
        }
        target_poll_spooler(t);
        int unread = 0;
        if (t->exited && unread_fd >= 0 && ioctl(unread_fd, FIONREAD, &unread) != 0) unread = 0;
        if (!t->exited) {
            g_lingering_pid = t->pid;   // still busy: reaped by a later job
        } else if (!WIFEXITED(t->exit_status) || WEXITSTATUS(t->exit_status) != 0 || t->failed || unread > 0) {
            // A failed status, or a spooler that stopped taking its input
            // (the write's EPIPE, bytes it never read) and ended.
            result = -1;
            target_spooler_failed(t);
        }
    }
    if (unread_fd >= 0) close(unread_fd);
    if (t->kind == PT_BROKEN) result = -1;
    if (result != 0 && !t->failed && t->kind == PT_PIPE) g_left_partial = true;   // the spooler ended early
    *t = {false, PT_NONE, -1, 0, false, 0, false, 0, false};
    g_target_backend.source.fd = -1;
    return result;
}

void printer_port_set_backend(const PrinterBackend* backend) {
    g_backend = backend ? backend : &g_target_backend;
}

uint8_t printer_port_status() { return g_backend->status(g_backend->ctx); }

uint8_t printer_port_write(uint8_t byte) {
    uint64_t deadline = clock_now_ms() + PRINTER_TIMEOUT_MS;
    bool looked_ready = false;
    for (;;) {
        int taken = g_backend->write(g_backend->ctx, byte);
        uint8_t status = g_backend->status(g_backend->ctx);
        if (taken > 0) return status;
        if (taken < 0) return (status & (PRN_IO_ERROR | PRN_OUT_OF_PAPER)) ? status : static_cast<uint8_t>(status | PRN_IO_ERROR);
        if (clock_now_ms() >= deadline) return static_cast<uint8_t>(status | PRN_TIMEOUT);
        int why;
        if (looked_ready) {
            uint64_t pause = clock_now_ms() + PRINTER_RETRY_MS;
            why = wait_until(nullptr, pause < deadline ? pause : deadline, 0);
            if (why == WAIT_TIMEOUT) why = WAIT_READY;
            looked_ready = false;
        } else {
            why = wait_until(&g_backend->source, deadline, 0);
            looked_ready = why == WAIT_READY;
        }
        if (why != WAIT_READY) return static_cast<uint8_t>(status | PRN_TIMEOUT);
    }
}

int printer_port_close() { return g_backend->close ? g_backend->close(g_backend->ctx) : 0; }

int printer_port_trouble() {
    if (g_backend != &g_target_backend) return 0;
    if (g_target_name[0] == '\0') return -1;
    return g_open_errno;
}

const char* printer_port_target() { return g_target_name; }

bool printer_port_left_partial() { return g_backend == &g_target_backend && g_left_partial; }

PrinterPortFailure printer_port_failure() {
    if (g_backend != &g_target_backend) return PrinterPortFailure{0, false, false, false, 0};
    return g_failure;
}

const char* printer_port_failure_text(const PrinterPortFailure& failure, char* out, size_t size) {
    const int status = failure.spooler_status;
    if (failure.spooler_ended && WIFSIGNALED(status))
        std::snprintf(out, size, "the spooler was ended by signal %d (%s)", WTERMSIG(status), strsignal(WTERMSIG(status)));
    else if (failure.spooler_ended && WIFEXITED(status) && WEXITSTATUS(status) != 0)
        std::snprintf(out, size, "the spooler ended with status %d", WEXITSTATUS(status));
    else if (failure.spooler_ended)
        std::snprintf(out, size, "the spooler ended before it had taken the whole job");
    else if (failure.write_errno)
        std::snprintf(out, size, "%s", std::strerror(failure.write_errno));
    else if (size)
        out[0] = '\0';
    return out;
}

const char* printer_port_lost_left() {
    const PrinterPortFailure failure = printer_port_failure();
    const bool partial = printer_port_left_partial();
    if (failure.plain_file)
        return failure.removed ? "none of it is kept (the file it made is removed)"
               : partial       ? "part of it stays in the file"
                               : "none of it is kept";
    return partial ? "part of the job may have been printed" : "none of the job was printed";
}
