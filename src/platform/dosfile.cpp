// dosfile.cpp: DOS-like file services over POSIX calls (see dosfile.h).
//
// Every public call starts with crit_clear() and ends, on failure, in
// dosfile_fail(), which records the errno and raises the critical error
// where DOS would have. The test seam sits in front of the system calls:
// seam_take() decides whether a call fails instead of reaching the system.
#include "platform/dosfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <climits>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/ascii.h"
#include "platform/crit_error.h"
#include "platform/file_type.h"

// The device word of the disk the data directory lives on: drive C.
static constexpr uint16_t DOSFILE_DRIVE = 2;

static int g_last_error = 0;

static bool g_time_fixed = false;
static DosDateTime g_fixed_time{};

struct FailSeam {
    int op;          // 0: not armed
    int err;
    long calls;      // matching calls still to let through whole
    long after;      // bytes to let through (reads, writes)
    long passed;
};
static FailSeam g_seam{};

// The temporary file being written, by its full path, so that the
// termination handler can take it away; empty when none is open. The short
// name is what the rename and remove calls are given.
static char g_live_temp_path[4096 + DOSFILE_NAME_SIZE];
static char g_live_temp_name[DOSFILE_NAME_SIZE];
static volatile sig_atomic_t g_live_temp_set = 0;

// Forgets the temporary file when name is it (it was renamed or removed).
static void live_temp_done(const char* name) {
    if (g_live_temp_set && std::strcmp(name, g_live_temp_name) == 0) g_live_temp_set = 0;
}

// Remembers a new temporary file of the current directory.
static void live_temp_start(const char* name) {
    g_live_temp_set = 0;
    if (!getcwd(g_live_temp_path, 4096)) return;
    size_t n = std::strlen(g_live_temp_path);
    std::snprintf(g_live_temp_path + n, sizeof g_live_temp_path - n, "/%s", name);
    std::snprintf(g_live_temp_name, sizeof g_live_temp_name, "%s", name);
    g_live_temp_set = 1;
}

void dosfile_remove_temp_from_signal() {
    if (!g_live_temp_set) return;
    g_live_temp_set = 0;
    unlink(g_live_temp_path);
}

// Reads a run of decimal digits without a leading zero at *p, moving past
// it; gives its value, or -1 when there is none or it exceeds limit.
static long temp_number(const char** p, long limit) {
    const char* s = *p;
    if (*s < '0' || *s > '9' || (*s == '0' && s[1] >= '0' && s[1] <= '9')) return -1;
    long v = 0;
    for (; *s >= '0' && *s <= '9'; ++s) {
        v = v * 10 + (*s - '0');
        if (v > limit) return -1;
    }
    *p = s;
    return v;
}

// The PID in a name of the form dosfile_create_temp gives (".zevo47-PID-N.tmp"),
// or -1 for any other name.
static long temp_name_pid(const char* name) {
    static const char head[] = ".zevo47-";
    if (std::strncmp(name, head, sizeof head - 1) != 0) return -1;
    const char* p = name + sizeof head - 1;
    long pid = temp_number(&p, INT_MAX);
    if (pid <= 0 || *p++ != '-' || temp_number(&p, UINT_MAX) < 0) return -1;
    return std::strcmp(p, ".tmp") == 0 ? pid : -1;
}

int dosfile_remove_stale_temps_in(const char* path) {
    int dir_fd = open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_fd < 0) return 0;
    DIR* dir = fdopendir(dir_fd);
    if (!dir) {
        close(dir_fd);
        return 0;
    }
    int removed = 0;
    while (dirent* e = readdir(dir)) {
        long pid = temp_name_pid(e->d_name);
        if (pid < 0 || pid == static_cast<long>(getpid())) continue;
        // A process that exists (EPERM: someone else's) may still be writing it.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (unlinkat(dir_fd, e->d_name, 0) == 0) ++removed;
    }
    closedir(dir);
    return removed;
}

int dosfile_remove_stale_temps() { return dosfile_remove_stale_temps_in("."); }

// Records a failure of an operation and raises the critical error DOS would
// have raised for it; gives -1. writing: the call meant to change the disk.
static int dosfile_fail(int op, int err, bool writing) {
    g_last_error = err;
    switch (err) {
    case ENOENT: case ENOTDIR: case EEXIST: case EISDIR: case ENAMETOOLONG: case ELOOP:
    case EMFILE: case ENFILE: case EINVAL: case EBADF: case EPERM: case DOSFILE_E_DEVICE:
        return -1;
    case ENOSPC: case EDQUOT:
        return -1;   // a full disk is reported by the caller, not as a critical error
    case EACCES:
        if (writing) crit_raise(DOSFILE_DRIVE, 0);
        return -1;
    case EROFS:
        crit_raise(DOSFILE_DRIVE, 0);
        return -1;
    case ENXIO: case ENODEV: case ENOMEDIUM:
        crit_raise(DOSFILE_DRIVE, 2);
        return -1;
    case EIO:
        crit_raise(DOSFILE_DRIVE, (op == DOSFILE_OP_WRITE || op == DOSFILE_OP_COMMIT) ? 10 : 11);
        return -1;
    default:
        crit_raise(DOSFILE_DRIVE, 12);
        return -1;
    }
}

// For calls without a byte count: true when the seam makes this call fail.
static bool seam_take(int op) {
    if (g_seam.op != op) return false;
    if (g_seam.calls > 0) {
        --g_seam.calls;
        return false;
    }
    g_seam.op = 0;
    return true;
}

// For reads and writes: how many of n bytes the call may move before the
// seam fails it; n when the seam does not touch it.
static size_t seam_allow(int op, size_t n) {
    if (g_seam.op != op) return n;
    if (g_seam.calls > 0) {
        --g_seam.calls;
        return n;
    }
    long left = g_seam.after - g_seam.passed;
    if (left < 0) left = 0;
    if (static_cast<size_t>(left) >= n) {
        g_seam.passed += static_cast<long>(n);
        return n;
    }
    return static_cast<size_t>(left);
}

void dosfile_fail_next(int op, int errno_value, long after_bytes) {
    g_seam = FailSeam{op, errno_value, 0, after_bytes, 0};
}

void dosfile_fail_at_call(int op, int errno_value, long calls, long after_bytes) {
    g_seam = FailSeam{op, errno_value, calls, after_bytes, 0};
}

bool dosfile_fail_armed() { return g_seam.op != 0; }

void dosfile_fail_clear() { g_seam = FailSeam{}; }

int dosfile_error() { return g_last_error; }

static bool ascii_equal_folded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (ascii_upper(*a) != ascii_upper(*b)) return false;
    }
    return *a == *b;
}

// A name within the current directory: no path separator, not empty, not
// "." or "..".
static bool plain_name(const char* name) {
    if (!name[0] || std::strchr(name, '/')) return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// A name that is not there as spelled may be there in another case. Two
// ways find it, with the same answer: looking up each other spelling that
// differs from it only in the case of its ASCII letters (lstat, which never
// follows a symbolic link), or reading the directory. A look-up costs the
// same in a directory of any size, as much as reading about
// RESOLVE_DIR_BYTES_PER_LOOKUP bytes of one; reading grows with the
// directory. So the spellings are looked up whenever that costs less than
// reading, which the directory's size in bytes tells; a name without
// letters has no other spelling. Nothing is remembered between two calls:
// each answer is the directory's as it is at the time.
static constexpr long RESOLVE_DIR_BYTES_PER_LOOKUP = 512;
static constexpr int RESOLVE_LETTERS_MAX = 16;

// Looks for another spelling of name (which is missing as spelled) by
// looking each up: 1 and the spelling in real, 0 when there is none, -1
// with errno on an error, 2 when reading the directory costs less.
static int resolve_by_spellings(const char* name, char* real, size_t real_size) {
    size_t n = std::strlen(name);
    int letters[RESOLVE_LETTERS_MAX];
    int k = 0;
    for (size_t i = 0; i < n; ++i) {
        if (ascii_upper(name[i]) < 'A' || ascii_upper(name[i]) > 'Z') continue;
        if (k == RESOLVE_LETTERS_MAX || n >= real_size) return 2;
        letters[k++] = static_cast<int>(i);
    }
    if (k == 0) return 0;
    uint32_t spellings = uint32_t{1} << k;
    struct stat st;
    if (stat(".", &st) != 0 || static_cast<long>(spellings - 1) > st.st_size / RESOLVE_DIR_BYTES_PER_LOOKUP) return 2;
    char spelling[DOSFILE_NAME_SIZE];
    if (n >= sizeof spelling) return 2;
    for (uint32_t lower = 0; lower < spellings; ++lower) {
        std::memcpy(spelling, name, n + 1);
        for (int j = 0; j < k; ++j) {
            char c = ascii_upper(name[letters[j]]);
            spelling[letters[j]] = (lower >> j) & 1 ? static_cast<char>(c + ('a' - 'A')) : c;
        }
        if (std::strcmp(spelling, name) == 0) continue;   // looked up already
        if (lstat(spelling, &st) == 0) {
            std::memcpy(real, spelling, n + 1);
            return 1;
        }
        if (errno != ENOENT) return -1;
    }
    return 0;
}

static int resolve_quiet(const char* name, char* real, size_t real_size) {
    struct stat st;
    if (lstat(name, &st) == 0) {
        if (std::strlen(name) >= real_size) return -1;
        std::strcpy(real, name);
        return 1;
    }
    if (errno != ENOENT) return -1;
    int looked = resolve_by_spellings(name, real, real_size);
    if (looked != 2) return looked;
    DIR* dir = opendir(".");
    if (!dir) return -1;
    int found = 0;
    while (dirent* e = readdir(dir)) {
        if (!ascii_equal_folded(e->d_name, name)) continue;
        if (std::strlen(e->d_name) >= real_size) break;
        std::strcpy(real, e->d_name);
        found = 1;
        break;
    }
    closedir(dir);
    return found;
}

int dosfile_resolve(const char* name, char* real, size_t real_size) {
    crit_clear();
    if (!plain_name(name)) return 0;
    int r = resolve_quiet(name, real, real_size);
    if (r < 0) return dosfile_fail(DOSFILE_OP_FIND, errno, false);
    return r;
}

// True when what stands at an existing name is a regular file once its
// links are followed; a link that leads nowhere (or round in a loop) is not.
static bool dosfile_regular_at(const char* real) {
    struct stat st;
    return stat(real, &st) == 0 && S_ISREG(st.st_mode);
}

// True when the name before its first point is one of DOS's devices.
static bool dosfile_device_word(const char* name) {
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "COM1", "COM2", "COM3",
                                          "COM4", "LPT1", "LPT2", "LPT3"};
    char base[DOSFILE_NAME_SIZE];
    size_t n = std::strcspn(name, ".");
    if (n >= sizeof base) n = sizeof base - 1;
    std::memcpy(base, name, n);
    base[n] = 0;
    for (const char* d : devices)
        if (ascii_equal_folded(base, d)) return true;
    return false;
}

bool dosfile_is_device_name(const char* name) {
    if (dosfile_device_word(name)) return true;
    if (!plain_name(name)) return true;
    char real[DOSFILE_NAME_SIZE];
    if (resolve_quiet(name, real, sizeof real) != 1) return false;
    return !dosfile_regular_at(real);
}

const char* dosfile_error_text(const char* name, int err, char* out, size_t size) {
    if (err != DOSFILE_E_DEVICE) {
        std::snprintf(out, size, "%s", std::strerror(err));
        return out;
    }
    const char* what;
    char real[DOSFILE_NAME_SIZE];
    struct stat st;
    if (dosfile_device_word(name)) {
        what = "the name of a DOS device";
    } else if (!plain_name(name)) {
        what = "not a name of a file in this folder";
    } else if (resolve_quiet(name, real, sizeof real) == 1) {
        // What a link leads to, or that it leads nowhere.
        what = stat(real, &st) == 0 ? file_type_text(st.st_mode) : file_type_at(real);
        if (!what) what = std::strerror(errno);
    } else {
        what = "no regular file";
    }
    std::snprintf(out, size, "%s", what);
    return out;
}

int dosfile_open(const char* name, int mode) {
    crit_clear();
    bool writing = mode != DOSFILE_READ;
    if (seam_take(DOSFILE_OP_OPEN)) return dosfile_fail(DOSFILE_OP_OPEN, g_seam.err, writing);
    if (writing && seam_take(DOSFILE_OP_OPEN_WRITE)) return dosfile_fail(DOSFILE_OP_OPEN, g_seam.err, writing);
    if (dosfile_is_device_name(name)) return dosfile_fail(DOSFILE_OP_OPEN, DOSFILE_E_DEVICE, writing);
    char real[DOSFILE_NAME_SIZE];
    int r = resolve_quiet(name, real, sizeof real);
    if (r < 0) return dosfile_fail(DOSFILE_OP_OPEN, errno ? errno : ENAMETOOLONG, writing);
    if (r == 0) return dosfile_fail(DOSFILE_OP_OPEN, ENOENT, writing);
    int flags = mode == DOSFILE_READ ? O_RDONLY : mode == DOSFILE_WRITE ? O_WRONLY : O_RDWR;
    int fd = open(real, flags | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return dosfile_fail(DOSFILE_OP_OPEN, errno, writing);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);   // replaced by a device between the look and the open
        return dosfile_fail(DOSFILE_OP_OPEN, DOSFILE_E_DEVICE, writing);
    }
    return fd;
}

// Removes the stale temporary files of the current directory the first
// time a temporary file is made there, so that every writer clears what a
// killed run left in its folder without reading the folder for each file.
static void dosfile_clean_once() {
    static dev_t g_cleaned_dev = 0;
    static ino_t g_cleaned_ino = 0;
    static bool g_cleaned = false;
    struct stat here;
    if (stat(".", &here) != 0) return;
    if (g_cleaned && here.st_dev == g_cleaned_dev && here.st_ino == g_cleaned_ino) return;
    dosfile_remove_stale_temps();
    g_cleaned = true;
    g_cleaned_dev = here.st_dev;
    g_cleaned_ino = here.st_ino;
}

int dosfile_create_temp(char* out, size_t out_size) {
    crit_clear();
    if (seam_take(DOSFILE_OP_CREATE)) return dosfile_fail(DOSFILE_OP_CREATE, g_seam.err, true);
    dosfile_clean_once();
    static unsigned g_counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        int n = std::snprintf(out, out_size, ".zevo47-%ld-%u.tmp", static_cast<long>(getpid()),
                              g_counter++);
        if (n < 0 || static_cast<size_t>(n) >= out_size) return dosfile_fail(DOSFILE_OP_CREATE, EINVAL, true);
        // Private while it is written; it gets its mode when it takes its name.
        int fd = open(out, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            live_temp_start(out);
            return fd;
        }
        if (errno != EEXIST) return dosfile_fail(DOSFILE_OP_CREATE, errno, true);
    }
    return dosfile_fail(DOSFILE_OP_CREATE, EEXIST, true);
}

int dosfile_can_create() {
    char temp[DOSFILE_NAME_SIZE];
    int fd = dosfile_create_temp(temp, sizeof temp);
    int err = g_last_error;
    crit_clear();
    if (fd < 0) {
        g_last_error = err;
        return -1;
    }
    close(fd);
    dosfile_remove(temp);
    return 0;
}

long dosfile_read(int handle, void* buffer, size_t n) {
    crit_clear();
    size_t allowed = seam_allow(DOSFILE_OP_READ, n);
    auto* p = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < allowed) {
        ssize_t got = read(handle, p + done, allowed - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return dosfile_fail(DOSFILE_OP_READ, errno, false);
        if (got == 0) return static_cast<long>(done);
        done += static_cast<size_t>(got);
    }
    if (allowed < n) {
        g_seam.op = 0;
        return dosfile_fail(DOSFILE_OP_READ, g_seam.err, false);
    }
    return static_cast<long>(done);
}

// Writes n bytes at the file position (offset < 0) or at offset.
static long dosfile_put(int handle, const void* buffer, size_t n, long offset) {
    crit_clear();
    size_t allowed = seam_allow(DOSFILE_OP_WRITE, n);
    auto* p = static_cast<const uint8_t*>(buffer);
    size_t done = 0;
    while (done < allowed) {
        ssize_t put = offset < 0 ? write(handle, p + done, allowed - done)
                                 : pwrite(handle, p + done, allowed - done, offset + static_cast<long>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && (errno == ENOSPC || errno == EDQUOT)) {
            g_last_error = errno;
            return static_cast<long>(done);   // the disk is full: a short write
        }
        if (put < 0) return dosfile_fail(DOSFILE_OP_WRITE, errno, true);
        done += static_cast<size_t>(put);
    }
    if (allowed < n) {
        g_seam.op = 0;
        if (g_seam.err == ENOSPC || g_seam.err == EDQUOT) {
            g_last_error = g_seam.err;
            return static_cast<long>(done);
        }
        return dosfile_fail(DOSFILE_OP_WRITE, g_seam.err, true);
    }
    return static_cast<long>(done);
}

long dosfile_write(int handle, const void* buffer, size_t n) { return dosfile_put(handle, buffer, n, -1); }

long dosfile_write_at(int handle, const void* buffer, size_t n, long offset) {
    if (offset < 0) {
        crit_clear();
        return dosfile_fail(DOSFILE_OP_WRITE, EINVAL, true);
    }
    return dosfile_put(handle, buffer, n, offset);
}

int dosfile_seek(int handle, long offset) {
    crit_clear();
    if (seam_take(DOSFILE_OP_SEEK)) return dosfile_fail(DOSFILE_OP_SEEK, g_seam.err, false);
    if (lseek(handle, offset, SEEK_SET) < 0) return dosfile_fail(DOSFILE_OP_SEEK, errno, false);
    return 0;
}

long dosfile_length(int handle) {
    crit_clear();
    struct stat st;
    if (fstat(handle, &st) != 0) return dosfile_fail(DOSFILE_OP_SEEK, errno, false);
    return static_cast<long>(st.st_size);
}

int dosfile_commit(int handle) {
    crit_clear();
    if (seam_take(DOSFILE_OP_COMMIT)) return dosfile_fail(DOSFILE_OP_COMMIT, g_seam.err, true);
    if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS)
        return dosfile_fail(DOSFILE_OP_COMMIT, errno, true);
    return 0;
}

int dosfile_close(int handle) {
    crit_clear();
    if (seam_take(DOSFILE_OP_CLOSE)) {
        close(handle);
        return dosfile_fail(DOSFILE_OP_CLOSE, g_seam.err, false);
    }
    // The descriptor is released even when close reports an error.
    if (close(handle) != 0 && errno != EINTR) return dosfile_fail(DOSFILE_OP_CLOSE, errno, false);
    return 0;
}

// The mode a file created now gets: read and write for all that the umask leaves.
static mode_t dosfile_new_file_mode() {
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Gives the temporary file the mode (and, where the process may, the owner
// and group) that its name's file is to have: old, the file it replaces,
// or nullptr for a new file.
static void dosfile_set_attributes(const char* temp, const struct stat* old) {
    int fd = open(temp, O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    mode_t mode = dosfile_new_file_mode();
    if (old) {
        bool same_owner = fchown(fd, old->st_uid, old->st_gid) == 0;
        if (!same_owner) (void)!fchown(fd, static_cast<uid_t>(-1), old->st_gid);
        // Set-ID bits stay only on a file of the same owner and group.
        mode = old->st_mode & (same_owner ? 07777 : 0777);
    }
    (void)!fchmod(fd, mode);
    close(fd);
}

int dosfile_rename_new(const char* from, const char* to) {
    crit_clear();
    if (seam_take(DOSFILE_OP_RENAME)) return dosfile_fail(DOSFILE_OP_RENAME, g_seam.err, true);
    if (!plain_name(to)) return dosfile_fail(DOSFILE_OP_RENAME, EINVAL, true);
    char real[DOSFILE_NAME_SIZE];
    int r = resolve_quiet(to, real, sizeof real);
    if (r != 0) return dosfile_fail(DOSFILE_OP_RENAME, r > 0 ? EEXIST : errno, true);
    dosfile_set_attributes(from, nullptr);
    // link() refuses an existing name in one step; file systems without
    // hard links fall back to a rename after the look above.
    if (link(from, to) == 0) {
        unlink(from);
        live_temp_done(from);
        return 0;
    }
    if (errno != EPERM && errno != ENOTSUP && errno != EXDEV && errno != EMLINK && errno != ENOSYS)
        return dosfile_fail(DOSFILE_OP_RENAME, errno, true);
    if (rename(from, to) != 0) return dosfile_fail(DOSFILE_OP_RENAME, errno, true);
    live_temp_done(from);
    return 0;
}

int dosfile_replace(const char* from, const char* to) {
    crit_clear();
    if (seam_take(DOSFILE_OP_RENAME)) return dosfile_fail(DOSFILE_OP_RENAME, g_seam.err, true);
    if (!plain_name(to)) return dosfile_fail(DOSFILE_OP_RENAME, EINVAL, true);
    char real[DOSFILE_NAME_SIZE];
    int r = resolve_quiet(to, real, sizeof real);
    if (r < 0) return dosfile_fail(DOSFILE_OP_RENAME, errno, true);
    const char* target = r > 0 ? real : to;
    // Only a regular file is replaced: a directory, a FIFO, a device or a
    // link that leads nowhere stays as it is.
    if (r > 0 && !dosfile_regular_at(target)) return dosfile_fail(DOSFILE_OP_RENAME, DOSFILE_E_DEVICE, true);
    // The replacement keeps the mode, owner and group of the file it
    // replaces; a symbolic link that is replaced lends it nothing.
    struct stat old;
    bool regular = r > 0 && lstat(target, &old) == 0 && S_ISREG(old.st_mode);
    dosfile_set_attributes(from, regular ? &old : nullptr);
    if (rename(from, target) != 0) return dosfile_fail(DOSFILE_OP_RENAME, errno, true);
    live_temp_done(from);
    return 0;
}

int dosfile_remove(const char* name) {
    if (unlink(name) != 0) {
        g_last_error = errno;
        return -1;
    }
    live_temp_done(name);
    return 0;
}

// DOS wildcard match without regard to case: "*" any run, "?" one character.
static bool pattern_match(const char* pattern, const char* name) {
    if (!*pattern) return !*name;
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (pattern_match(pattern + 1, n)) return true;
            if (!*n) return false;
        }
    }
    if (!*name) return false;
    char p = ascii_upper(*pattern);
    if (p != '?' && p != ascii_upper(*name)) return false;
    return pattern_match(pattern + 1, name + 1);
}

int dosfile_find_next(DosFind* find) {
    crit_clear();
    if (seam_take(DOSFILE_OP_FIND)) return dosfile_fail(DOSFILE_OP_FIND, g_seam.err, false);
    if (!find->dir) return 1;
    auto* dir = static_cast<DIR*>(find->dir);
    for (;;) {
        errno = 0;
        dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0) return dosfile_fail(DOSFILE_OP_FIND, errno, false);
            return 1;
        }
        if (!pattern_match(find->pattern, e->d_name)) continue;
        if (std::strlen(e->d_name) >= sizeof find->name) continue;
        struct stat st;
        if (stat(e->d_name, &st) != 0 || !S_ISREG(st.st_mode)) continue;   // files only
        std::strcpy(find->name, e->d_name);
        return 0;
    }
}

int dosfile_find_first(const char* pattern, DosFind* find) {
    crit_clear();
    find->dir = nullptr;
    find->name[0] = 0;
    std::snprintf(find->pattern, sizeof find->pattern, "%s", pattern);
    if (seam_take(DOSFILE_OP_FIND)) return dosfile_fail(DOSFILE_OP_FIND, g_seam.err, false);
    DIR* dir = opendir(".");
    if (!dir) {
        if (errno == ENOENT || errno == ENOTDIR) return 1;
        return dosfile_fail(DOSFILE_OP_FIND, errno, false);
    }
    find->dir = dir;
    return dosfile_find_next(find);
}

void dosfile_find_close(DosFind* find) {
    if (find->dir) closedir(static_cast<DIR*>(find->dir));
    find->dir = nullptr;
}

void dosfile_now(DosDateTime* out) {
    if (g_time_fixed) {
        *out = g_fixed_time;
        return;
    }
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    out->year = static_cast<int16_t>(local.tm_year + 1900);
    out->month = static_cast<int16_t>(local.tm_mon + 1);
    out->day = static_cast<int16_t>(local.tm_mday);
    out->hour = static_cast<int16_t>(local.tm_hour);
    out->minute = static_cast<int16_t>(local.tm_min);
    out->second = static_cast<int16_t>(local.tm_sec);
}

void dosfile_set_fixed_time(const DosDateTime* fixed) {
    g_time_fixed = fixed != nullptr;
    if (fixed) g_fixed_time = *fixed;
}
