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
// at once with async-signal-safe calls only. At a normal exit the program
// waits for the simulator to be gone and removes the directory with
// everything in it; after a signal the directory stays where it was.
#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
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

// Waits for the ended simulator, killing it when it does not end in time.
static void demo_reap() {
    if (g_demo_child <= 0) return;
    uint64_t until = clock_now_ms() + DEMO_END_LIMIT_MS;
    for (;;) {
        pid_t r = waitpid(g_demo_child, nullptr, WNOHANG);
        if (r == g_demo_child || (r < 0 && errno != EINTR)) break;
        if (clock_now_ms() >= until) {
            kill(g_demo_child, SIGKILL);
            waitpid(g_demo_child, nullptr, 0);
            break;
        }
        poll(nullptr, 0, 10);
    }
    g_demo_child = -1;
}

// Removes one entry of the directory tree (links themselves, not what they name).
static int demo_remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return remove(path) == 0 || errno == ENOENT ? 0 : -1;
}

// At a normal exit: the simulator ended and waited for, its directory removed.
static void demo_at_exit() {
    demo_stop();
    demo_reap();
    if (!g_demo_dir[0]) return;
    nftw(g_demo_dir, demo_remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    g_demo_dir[0] = 0;
}

// Fills in the reason and gives -1.
static int demo_fail(DemoSetup* setup, const char* why) {
    std::snprintf(setup->message, sizeof setup->message, "%s", why);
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
    if (!ready) {
        demo_stop();
        return demo_fail(setup, "the calculator simulator did not get its line ready.");
    }
    std::memcpy(setup->com_device, link, std::strlen(link) + 1);   // lengths checked above
    std::memcpy(setup->data_dir, dir, std::strlen(dir) + 1);
    return 0;
}

void demo_stop() {
    if (g_demo_pid > 0) kill(g_demo_pid, SIGTERM);
    if (g_demo_stdin >= 0) close(g_demo_stdin);
    g_demo_pid = -1;
    g_demo_stdin = -1;
}
