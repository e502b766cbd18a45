// demo.cpp: the demonstration run, on the calculator simulator.
//
// demo_start makes a fresh directory, starts vx47sim in its demonstration
// mode there (it writes the sample files, plays a calculator holding its
// own sample memory on a new pseudo-terminal, takes control lines on the
// named pipe CONTROL of that directory, and presses SEND by itself after a
// quiet line) and waits until it reports its line ready. COM1 is then that
// pseudo-terminal and the directory the data directory.
//
// The simulator reads its standard input from a pipe held by this program,
// so it ends with the program however the program ends; demo_stop ends it
// at once with async-signal-safe calls only.
//
// Once the line is ready the directory tree is noted (each entry's name,
// and for a regular file its inode, size and modification time).
// demo_finish, at a normal exit and after SIGTERM or SIGHUP alike, ends the
// simulator, waits for it to be gone and looks at the tree again: when
// nothing was made or changed in it (the simulated calculator's own memory
// and log under CALC/ aside) it is
// removed; otherwise it is kept and standard error says where it is. The
// look and the removal use async-signal-safe calls only (getdents64,
// fstatat, unlinkat), so the signal shutdown may run them.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "app/demo.h"

static pid_t g_demo_pid = -1;     // the simulator while it runs
static pid_t g_demo_child = -1;   // the simulator until it has been waited for
static int g_demo_stdin = -1;
static char g_demo_dir[PATH_MAX];   // removed at exit; "" when there is none
static bool g_demo_exit_hook = false;

// The tree as the demonstration made it: names relative to the directory.
static constexpr int DEMO_ENTRIES_MAX = 256;
static constexpr size_t DEMO_NAME_MAX = 256;
namespace {
struct DemoEntry {
    char name[DEMO_NAME_MAX];
    bool regular;
    ino_t ino;
    off_t size;
    struct timespec mtime;
};
}  // namespace
static DemoEntry g_demo_made[DEMO_ENTRIES_MAX];
static int g_demo_made_count = 0;
static bool g_demo_made_whole = false;   // every entry fitted the table
// The simulator writes its log all the time: no sign of the user's work.
static const char DEMO_SIM_DIR[] = "CALC/";

// How long the simulator may take to get its line ready, and to end.
static constexpr uint64_t DEMO_START_LIMIT_MS = 10000;
static constexpr uint64_t DEMO_END_LIMIT_MS = 3000;

// True when dir/name names an executable file; fills out with that path.
static bool demo_try_program(char* out, size_t size, const char* dir, size_t dir_len, const char* name) {
    int n = std::snprintf(out, size, "%.*s/%s", static_cast<int>(dir_len), dir, name);
    if (n < 0 || static_cast<size_t>(n) >= size) return false;
    struct stat st;
    return stat(out, &st) == 0 && S_ISREG(st.st_mode) && access(out, X_OK) == 0;
}

// Finds the simulator: next to this program (an installed program, whose
// simulator is installed beside it), in the build tree this program sits at
// the top of, else on PATH (an empty entry is the current directory). The
// program never looks in the tree it was built from. Gives true with the
// path in out.
static bool demo_find_simulator(char* out, size_t size) {
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        self[n] = 0;
        char* slash = std::strrchr(self, '/');
        size_t len = slash ? static_cast<size_t>(slash - self) : 0;
        if (slash && demo_try_program(out, size, self, len, "vx47sim")) return true;
        if (slash && demo_try_program(out, size, self, len, "tools/vx47sim/vx47sim")) return true;
    }
    const char* path = std::getenv("PATH");
    if (!path) return false;
    for (const char* entry = path;; ) {
        const char* end = std::strchr(entry, ':');
        size_t len = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        if (len == 0 ? demo_try_program(out, size, ".", 1, "vx47sim")
                     : demo_try_program(out, size, entry, len, "vx47sim"))
            return true;
        if (!end) return false;
        entry = end + 1;
    }
}

// Reads the simulator's standard output until its "READY" line or the
// time limit; gives true when it came.
static bool demo_wait_ready(int fd) {
    char said[512];
    size_t used = 0;
    uint64_t until = clock_now_ms() + DEMO_START_LIMIT_MS;
    while (used < sizeof said - 1) {
        uint64_t now = clock_now_ms();
        if (now >= until) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
        ssize_t k = read(fd, said + used, sizeof said - 1 - used);
        if (k <= 0) return false;
        used += static_cast<size_t>(k);
        said[used] = 0;
        if (std::strstr(said, "READY")) return true;
    }
    return false;
}

// Waits for the ended simulator (blocked in poll on its pidfd, at most the
// end limit), killing it when it does not end in time. Async-signal-safe.
static void demo_reap() {
    if (g_demo_child <= 0) return;
    int pidfd = static_cast<int>(syscall(SYS_pidfd_open, g_demo_child, 0));
    if (pidfd >= 0) {
        pollfd p{pidfd, POLLIN, 0};
        while (poll(&p, 1, static_cast<int>(DEMO_END_LIMIT_MS)) < 0 && errno == EINTR) {
        }
        close(pidfd);
    }
    if (waitpid(g_demo_child, nullptr, WNOHANG) != g_demo_child) {
        kill(g_demo_child, SIGKILL);
        waitpid(g_demo_child, nullptr, 0);
    }
    g_demo_child = -1;
}

namespace {
struct DemoDirent {   // the kernel's record of getdents64
    uint64_t ino;
    int64_t off;
    unsigned short reclen;
    unsigned char type;
    char name[];
};
}  // namespace

enum DemoWalk { DEMO_NOTE, DEMO_COMPARE, DEMO_REMOVE };

// Whether an entry found now is one the demonstration made, unchanged.
static bool demo_known(const char* name, const struct stat& st) {
    // The simulated calculator's memory and log (CALC/) are the simulator's: what a
    // Send stored there is not something the user made.
    if (std::strncmp(name, DEMO_SIM_DIR, sizeof DEMO_SIM_DIR - 1) == 0) return true;
    for (int i = 0; i < g_demo_made_count; ++i) {
        const DemoEntry& e = g_demo_made[i];
        if (std::strcmp(e.name, name) != 0) continue;
        if (!e.regular) return !S_ISREG(st.st_mode);
        return S_ISREG(st.st_mode) && e.ino == st.st_ino && e.size == st.st_size &&
               e.mtime.tv_sec == st.st_mtim.tv_sec && e.mtime.tv_nsec == st.st_mtim.tv_nsec;
    }
    return false;
}

// Walks the tree under dir_fd, depth first; name holds the path relative to
// the demonstration directory up to len. DEMO_NOTE notes each entry,
// DEMO_COMPARE gives false at the first entry made or changed since,
// DEMO_REMOVE removes every entry and gives false when one stays.
static bool demo_walk(int dir_fd, char* name, size_t len, DemoWalk mode, int depth) {
    alignas(8) char buf[4096];
    bool ok = true;
    for (;;) {
        long n = syscall(SYS_getdents64, dir_fd, buf, sizeof buf);
        if (n <= 0) return ok && n == 0;
        for (long at = 0; at < n;) {
            const DemoDirent* d = reinterpret_cast<const DemoDirent*>(buf + at);
            at += d->reclen;
            if (std::strcmp(d->name, ".") == 0 || std::strcmp(d->name, "..") == 0) continue;
            size_t add = std::strlen(d->name);
            if (len + add + 2 > DEMO_NAME_MAX) return false;
            std::memcpy(name + len, d->name, add + 1);
            struct stat st;
            if (fstatat(dir_fd, d->name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;   // gone meanwhile
            if (mode == DEMO_NOTE) {
                if (g_demo_made_count == DEMO_ENTRIES_MAX) return false;
                DemoEntry& e = g_demo_made[g_demo_made_count++];
                e = {{}, S_ISREG(st.st_mode), st.st_ino, st.st_size, st.st_mtim};
                std::memcpy(e.name, name, len + add + 1);
            }
            if (mode == DEMO_COMPARE && !demo_known(name, st)) return false;
            bool dir = S_ISDIR(st.st_mode);
            if (dir) {
                int sub = depth < 8 ? openat(dir_fd, d->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC) : -1;
                if (sub < 0) return false;
                name[len + add] = '/';
                name[len + add + 1] = '\0';
                bool inner = demo_walk(sub, name, len + add + 1, mode, depth + 1);
                close(sub);
                name[len + add] = '\0';
                if (!inner && mode != DEMO_REMOVE) return false;
                ok = ok && inner;
            }
            if (mode == DEMO_REMOVE && unlinkat(dir_fd, d->name, dir ? AT_REMOVEDIR : 0) != 0 && errno != ENOENT)
                ok = false;
        }
    }
}

// Runs one walk over the demonstration directory.
static bool demo_walk_dir(DemoWalk mode) {
    int fd = open(g_demo_dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    char name[DEMO_NAME_MAX] = "";
    bool ok = demo_walk(fd, name, 0, mode, 0);
    close(fd);
    return ok;
}

// Writes the parts of a message to standard error (async-signal-safe).
static void demo_say(const char* const parts[], int count) {
    for (int i = 0; i < count; ++i) {
        ssize_t ignored = write(2, parts[i], std::strlen(parts[i]));
        (void)ignored;
    }
}

void demo_finish() {
    demo_stop();
    demo_reap();
    if (!g_demo_dir[0]) return;
    if (access(g_demo_dir, F_OK) != 0) {   // someone else removed it
        g_demo_dir[0] = 0;
        return;
    }
    bool untouched = g_demo_made_whole && demo_walk_dir(DEMO_COMPARE);
    if (untouched) {
        // Entries removed while the directory is read may hide others: go again.
        for (int pass = 0; pass < 3 && rmdir(g_demo_dir) != 0 && errno == ENOTEMPTY; ++pass) demo_walk_dir(DEMO_REMOVE);
    }
    if (!untouched || access(g_demo_dir, F_OK) == 0) {
        const char* const parts[] = {"zevo47: the demonstration directory is kept, as something was made or changed "
                                     "in it: ", g_demo_dir, "\n"};
        demo_say(parts, 3);
    }
    g_demo_dir[0] = 0;
}

// At a normal exit that did not pass through demo_finish.
static void demo_at_exit() { demo_finish(); }

// Fills in the reason and gives -1; a directory made for the failed start
// goes with everything in it.
static int demo_fail(DemoSetup* setup, const char* why) {
    std::snprintf(setup->message, sizeof setup->message, "%s", why);
    demo_stop();
    demo_reap();
    if (g_demo_dir[0]) {
        demo_walk_dir(DEMO_REMOVE);
        rmdir(g_demo_dir);
        g_demo_dir[0] = 0;
    }
    return -1;
}

int demo_start(DemoSetup* setup) {
    char sim[PATH_MAX];
    if (!demo_find_simulator(sim, sizeof sim)) return demo_fail(setup, "the calculator simulator vx47sim was not found next to zevo47 nor on PATH.");
    const char* tmp = std::getenv("TMPDIR");
    char dir[PATH_MAX];
    std::snprintf(dir, sizeof dir, "%s/zevo47-demo-XXXXXX", tmp && *tmp ? tmp : "/tmp");
    if (!mkdtemp(dir)) {
        std::snprintf(setup->message, sizeof setup->message, "no directory for the demonstration: %s",
                      std::strerror(errno));
        return -1;
    }
    std::memcpy(g_demo_dir, dir, sizeof g_demo_dir);
    if (!g_demo_exit_hook) {
        std::atexit(demo_at_exit);
        g_demo_exit_hook = true;
    }
    char link[PATH_MAX + 16], control[PATH_MAX + 16];
    std::snprintf(link, sizeof link, "%s/ttyCALC", dir);
    std::snprintf(control, sizeof control, "%s/CONTROL", dir);
    if (std::strlen(link) >= sizeof setup->com_device || std::strlen(dir) >= sizeof setup->data_dir)
        return demo_fail(setup, "the directory for the demonstration has too long a name.");
    int to_sim[2], from_sim[2];
    if (pipe2(to_sim, O_CLOEXEC) != 0) return demo_fail(setup, "the simulator could not be started.");
    if (pipe2(from_sim, O_CLOEXEC) != 0) {
        close(to_sim[0]);
        close(to_sim[1]);
        return demo_fail(setup, "the simulator could not be started.");
    }
    pid_t pid = fork();
    if (pid == 0) {
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(to_sim[0], 0);
        dup2(from_sim[1], 1);
        if (null_fd >= 0) dup2(null_fd, 2);   // nothing may write over the screen
        execl(sim, sim, "--demo", dir, "--link", link, "--control", control, "--watch-stdin",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_sim[0]);
    close(from_sim[1]);
    bool ready = pid > 0 && demo_wait_ready(from_sim[0]);
    close(from_sim[0]);
    g_demo_pid = pid;
    g_demo_child = pid;
    g_demo_stdin = to_sim[1];
    if (!ready) return demo_fail(setup, "the calculator simulator did not get its line ready.");
    g_demo_made_count = 0;
    g_demo_made_whole = demo_walk_dir(DEMO_NOTE);
    std::memcpy(setup->com_device, link, std::strlen(link) + 1);   // lengths checked above
    std::memcpy(setup->data_dir, dir, std::strlen(dir) + 1);
    char sim_dir[PATH_MAX + 8], real[PATH_MAX];
    std::snprintf(sim_dir, sizeof sim_dir, "%s/%.*s", dir, static_cast<int>(sizeof DEMO_SIM_DIR - 2), DEMO_SIM_DIR);
    if (!realpath(sim_dir, real) || std::strlen(real) >= sizeof setup->sim_dir)
        return demo_fail(setup, "the calculator simulator did not make its folder.");
    std::memcpy(setup->sim_dir, real, std::strlen(real) + 1);
    return 0;
}

void demo_stop() {
    if (g_demo_pid > 0) kill(g_demo_pid, SIGTERM);
    if (g_demo_stdin >= 0) close(g_demo_stdin);
    g_demo_pid = -1;
    g_demo_stdin = -1;
}
