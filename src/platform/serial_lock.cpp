// serial_lock.cpp: flock and UUCP lock files for serial lines (see serial_lock.h).
#include "platform/serial_lock.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file_type.h"

static char g_lock_dir[SERIAL_LOCK_PATH_MAX] = "/var/lock";

void serial_lock_set_dir(const char* dir) { std::snprintf(g_lock_dir, sizeof g_lock_dir, "%s", dir); }

int serial_lock_name(const char* path, char* out, size_t size) {
    char real[PATH_MAX];
    const char* name = realpath(path, real) ? real : path;
    if (std::strncmp(name, "/dev/", 5) == 0) {
        name += 5;
    } else {
        const char* slash = std::strrchr(name, '/');
        if (slash) name = slash + 1;
    }
    int n = std::snprintf(out, size, "LCK..%s", name);
    if (n < 0 || static_cast<size_t>(n) >= size) return -1;
    for (char* c = out + 5; *c; ++c)
        if (*c == '/') *c = '_';
    return 0;
}

// Full path of the device's lock file; 0, or -1 when it does not fit.
static int serial_lock_file_path(const char* path, char* out, size_t size) {
    char name[SERIAL_LOCK_PATH_MAX];
    if (serial_lock_name(path, name, sizeof name) < 0) return -1;
    int n = std::snprintf(out, size, "%s/%s", g_lock_dir, name);
    return n > 0 && static_cast<size_t>(n) < size ? 0 : -1;
}

// The PID a lock file holds: ten ASCII digits (or the old four binary
// bytes); 0 when it holds none, -1 when what is there is no regular file.
// Never waits (a FIFO or device there is not read) and never follows a
// symbolic link.
static pid_t serial_lock_read_pid(const char* file) {
    int fd = open(file, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return errno == ELOOP ? -1 : 0;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    char text[32];
    ssize_t n = read(fd, text, sizeof text - 1);
    close(fd);
    if (n == 4) {
        int32_t binary;
        std::memcpy(&binary, text, 4);
        return binary > 0 ? binary : 0;
    }
    if (n <= 0) return 0;
    text[n] = '\0';
    char* end = nullptr;
    long pid = std::strtol(text, &end, 10);
    return pid > 0 && pid < 0x7FFFFFFF ? static_cast<pid_t>(pid) : 0;
}

// Gives true when pid is a running process (one we may not signal counts).
static bool serial_lock_pid_alive(pid_t pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

// Names the lock file as the holder's source.
static void serial_lock_from_file(SerialLockHolder* holder, pid_t pid, const char* file) {
    holder->pid = pid;
    std::snprintf(holder->lock_file, sizeof holder->lock_file, "%.*s", static_cast<int>(sizeof holder->lock_file) - 1,
                  file);
}

int serial_lock_file_bad(const char* path, SerialLockBad* bad) {
    char file[SERIAL_LOCK_PATH_MAX];
    if (serial_lock_file_path(path, file, sizeof file) < 0) return 0;
    struct stat st;
    if (lstat(file, &st) != 0 || S_ISREG(st.st_mode)) return 0;
    std::snprintf(bad->path, sizeof bad->path, "%.*s", static_cast<int>(sizeof bad->path) - 1, file);
    const char* type = file_type_at(file);
    bad->type = type ? type : file_type_text(st.st_mode);
    return 1;
}

SerialLockHolder serial_lock_holder(const char* path) {
    SerialLockHolder holder{};
    holder.pid = serial_lock_flock_holder(path);
    char file[SERIAL_LOCK_PATH_MAX];
    if (holder.pid || serial_lock_file_path(path, file, sizeof file) < 0) return holder;
    pid_t pid = serial_lock_read_pid(file);
    if (serial_lock_pid_alive(pid)) serial_lock_from_file(&holder, pid, file);
    return holder;
}

pid_t serial_lock_flock_holder(const char* path) {
    struct stat st;
    if (stat(path, &st) != 0) return 0;
    FILE* locks = std::fopen("/proc/locks", "re");
    if (!locks) return 0;
    char line[256];
    pid_t found = 0;
    while (!found && std::fgets(line, sizeof line, locks)) {
        char kind[16];
        int pid = 0;
        unsigned maj = 0, min = 0;
        unsigned long ino = 0;
        // "1: FLOCK  ADVISORY  WRITE 8324 fe:00:10954081 0 EOF"; waiters carry "->".
        if (std::strstr(line, "->")) continue;
        if (std::sscanf(line, "%*d: %15s %*s %*s %d %x:%x:%lu", kind, &pid, &maj, &min, &ino) != 5) continue;
        if (std::strcmp(kind, "FLOCK") != 0) continue;
        if (maj == major(st.st_dev) && min == minor(st.st_dev) && ino == st.st_ino && pid > 0) found = pid;
    }
    std::fclose(locks);
    return found;
}

// Makes a new file beside the lock under a name no other program can
// guess (LCK..NAME.<random>.tmp), without following a link; gives its
// descriptor with the name in temp, or -1 with errno.
static int serial_lock_create_temp(const char* file, char* temp, size_t size) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        uint64_t secret = 0;
        if (getrandom(&secret, sizeof secret, 0) != static_cast<ssize_t>(sizeof secret)) return -1;
        int n = std::snprintf(temp, size, "%s.%016llx.tmp", file, static_cast<unsigned long long>(secret));
        if (n < 0 || static_cast<size_t>(n) >= size) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// Writes our PID into a temporary file beside the lock and links it into
// place. Gives 0, EEXIST when something is at the lock's name, or another
// errno.
static int serial_lock_create(const char* file) {
    char temp[SERIAL_LOCK_PATH_MAX + 32];
    int fd = serial_lock_create_temp(file, temp, sizeof temp);
    if (fd < 0) return errno;
    (void)fchmod(fd, 0644);   // readable by every program that looks for the holder, whatever the umask
    char text[16];
    int n = std::snprintf(text, sizeof text, "%10ld\n", static_cast<long>(getpid()));
    bool written = write(fd, text, static_cast<size_t>(n)) == n;
    int err = errno;
    close(fd);
    if (!written) {
        unlink(temp);
        return err ? err : EIO;
    }
    int rc = link(temp, file) == 0 ? 0 : errno;
    unlink(temp);
    return rc;
}

// Takes the lock file; 0 when taken or skipped, -1 with *holder when held,
// -2 with *bad when something other than a lock file stands at its name.
static int serial_lock_take_file(const char* path, SerialLock* lock, SerialLockHolder* holder, SerialLockBad* bad) {
    char file[SERIAL_LOCK_PATH_MAX];
    if (serial_lock_file_path(path, file, sizeof file) < 0) return 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int rc = serial_lock_create(file);
        if (rc == 0) {
            std::memcpy(lock->file, file, sizeof lock->file);
            return 0;
        }
        if (rc != EEXIST) return 0;   // no lock directory we may write: go without, as others do
        if (serial_lock_file_bad(path, bad)) return -2;
        pid_t pid = serial_lock_read_pid(file);
        if (pid < 0) continue;   // changed while we looked: look again
        if (pid != getpid() && serial_lock_pid_alive(pid)) {
            serial_lock_from_file(holder, pid, file);
            return -1;
        }
        unlink(file);   // stale (or an earlier one of ours): take it over
    }
    pid_t pid = serial_lock_read_pid(file);
    serial_lock_from_file(holder, pid > 0 ? pid : 0, file);
    return -1;
}

int serial_lock_take(int fd, const char* path, SerialLock* lock, SerialLockHolder* holder, SerialLockBad* bad) {
    lock->file[0] = '\0';
    *holder = SerialLockHolder{};
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) return 0;   // a file system without flock: nothing to agree on
        *holder = serial_lock_holder(path);
        return -1;
    }
    int taken = serial_lock_take_file(path, lock, holder, bad);
    if (taken < 0) flock(fd, LOCK_UN);
    return taken;
}

void serial_lock_release(SerialLock* lock) {
    if (!lock->file[0]) return;
    unlink(lock->file);
    lock->file[0] = '\0';
}
