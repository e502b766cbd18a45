// main.cpp: vx47sim, the calculator simulator's program.
//
// The loop blocks in ppoll on the line, the control pipe and (with
// --watch-stdin) standard input, with the calculator's next due time or the
// next paced byte as its timeout; signals end it only at that wait, so
// shutdown always removes the published link.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "command.h"
#include "demodata.h"
#include "options.h"
#include "simline.h"

// Builds the simulator from its options and drives it until a signal, a quit command, the end of
// watched input or a failure. main fills one Sim with settings, variables and screen, opens the
// line and the control pipe, announces READY and hands over to simmain_loop. There bytes go from
// the Sim to the line and back, while control lines reach the same Sim through simcmd_run. The
// stop signals must be blocked before the line is opened, and the loop lets them in during its
// wait. This flag carries them from the handler to the loop.
static volatile sig_atomic_t g_sim_stop = 0;

// How often unread bytes on the line are looked at again.
static constexpr uint64_t SIMMAIN_UNREAD_LOOK_NS = 50000000;

static void simmain_on_signal(int)
{
    // Setting a flag is about all a handler may do portably; the loop does the rest.
    g_sim_stop = 1;
}

// The control pipe: read end and a writer of our own, so that the pipe
// never reports end of file between two writers.
struct SimControl {
    int fd;
    int keep_fd;
    // True when the pipe was created here; main then removes it at the end and leaves a pipe that
    // already existed.
    bool made;
    char line[1024];
    // Kept between reads, so a line may arrive in several pieces.
    size_t len;
    // Stays set until the newline, so the whole long line is dropped and its tail is not run as a
    // command.
    bool overlong;
};

// Opens (and when missing makes) the control pipe; 0 or -1 with errno.
static int simmain_open_control(SimControl* c, const char* path)
{
    c->fd = c->keep_fd = -1;
    c->made = false;
    c->len = 0;
    c->overlong = false;
    struct stat st;
    // lstat does not follow links, so a symbolic link at path is refused like any other file that
    // is not a pipe.
    if (lstat(path, &st) != 0) {
        if (mkfifo(path, 0600) != 0)
            return -1;
        c->made = true;
    } else if (!S_ISFIFO(st.st_mode)) {
        errno = EEXIST;
        return -1;
    }
    // Without O_NONBLOCK this open would wait for a writer. The read end must come first, because
    // a non-blocking open for writing fails while the pipe has no reader.
    c->fd = open(path, O_RDONLY | O_NONBLOCK);
    if (c->fd >= 0)
        c->keep_fd = open(path, O_WRONLY | O_NONBLOCK);
    return c->fd >= 0 && c->keep_fd >= 0 ? 0 : -1;
}

// Runs one control line and logs it with its outcome. "line" is the line's
// own: it logs the settings the PC side (or a server between) left on it.
static void simmain_run_line(Sim* sim, SimLine* wire, const char* line, uint64_t now_ms)
{
    char reply[256];
    if (strcmp(line, "line") == 0) {
        if (simline_settings(wire, reply, sizeof reply) == 0)
            sim_note(sim, now_ms, "line %s", reply);
        else
            sim_note(sim, now_ms, "line settings unknown: %s", strerror(errno));
        return;
    }
    int rc = simcmd_run(sim, line, now_ms, reply, sizeof reply);
    sim_note(sim, now_ms, "control: %s: %s", line, reply);
    if (rc != 0)
        fprintf(stderr, "vx47sim: %s: %s\n", line, reply);
}

// Reads what the pipe holds and runs every complete line.
static void simmain_read_control(Sim* sim, SimLine* wire, SimControl* c, uint64_t now_ms)
{
    char buf[512];
    ssize_t n;
    while ((n = read(c->fd, buf, sizeof buf)) > 0) {
        for (ssize_t i = 0; i < n; i++) {
            if (buf[i] != '\n') {
                if (c->len + 1 < sizeof c->line)
                    c->line[c->len++] = buf[i];
                else
                    c->overlong = true;
                continue;
            }
            c->line[c->len] = '\0';
            if (c->overlong)
                sim_note(sim, now_ms, "control: a line over %zu bytes ignored", sizeof c->line);
            else
                simmain_run_line(sim, wire, c->line, now_ms);
            c->len = 0;
            c->overlong = false;
        }
    }
}

// True when snprintf's result n says the text fitted a buffer of size bytes.
static bool simmain_fits(int n, size_t size)
{
    // The result of snprintf leaves out the closing zero, so 7 fits a buffer of 8 bytes and 8 does
    // not.
    return n >= 0 && static_cast<size_t>(n) < size;
}

// Prepares the demonstration: sample files, and the options they imply.
static int simmain_demo(SimOptions* o, char* paths, size_t path_size)
{
    char err[512];
    if (demo_make(o->demo_dir, err, sizeof err) != 0) {
        fprintf(stderr, "vx47sim: %s\n", err);
        return -1;
    }
    // paths is one block of four slots of path_size bytes each. The options keep pointers into it,
    // so it must live as long as they do; main passes a static array.
    char* calc = paths;
    char* in = paths + path_size;
    char* log = paths + 2 * path_size;
    char* screen = paths + 3 * path_size;
    // Each name must fit whole: a cut one would name another file.
    if (!simmain_fits(snprintf(calc, path_size, "%s/%s", o->demo_dir, DEMO_CALC_SUBDIR), path_size) ||
        !simmain_fits(snprintf(in, path_size, "%s/IN", calc), path_size) ||
        !simmain_fits(snprintf(log, path_size, "%s/LINK.LOG", calc), path_size) ||
        !simmain_fits(snprintf(screen, path_size, "%s/SCREEN.PBM", calc), path_size)) {
        fprintf(stderr, "vx47sim: the demonstration directory's name is too long: %s\n", o->demo_dir);
        return -1;
    }
    // An existing directory is accepted, so the demonstration can be run again in the same place.
    if (mkdir(in, 0755) != 0 && errno != EEXIST) {
        fprintf(stderr, "vx47sim: cannot make %s: %s\n", in, strerror(errno));
        return -1;
    }
    if (o->load_count < SIMOPT_LOADS_MAX)
        o->loads[o->load_count++] = calc;
    // Here and below, what the command line already set is kept and the demonstration fills in
    // just the rest.
    if (o->cfg.store_dir[0] == '\0' &&
        !simmain_fits(snprintf(o->cfg.store_dir, sizeof o->cfg.store_dir, "%s", in), sizeof o->cfg.store_dir)) {
        fprintf(stderr, "vx47sim: the demonstration directory's name is too long: %s\n", o->demo_dir);
        return -1;
    }
    if (!o->log_path)
        o->log_path = log;
    if (!o->screen_path)
        o->screen_path = screen;
    // A separate flag is needed because 0 is a setting too: it turns the automatic press off.
    if (!o->auto_press_given)
        o->cfg.auto_press_ms = 1500;
    return 0;
}

// Nanoseconds of the monotonic clock as the calculator's milliseconds.
static uint64_t simmain_ms(uint64_t ns)
{
    // Rounds down, so 1999999 ns is still millisecond 1 and a due time is not reached early.
    return ns / 1000000;
}

// Runs the calculator until it is told to end; gives the exit status.
static int simmain_loop(Sim* sim, SimLine* line, SimControl* control, const SimOptions* o)
{
    const uint64_t byte_ns = o->pace_baud ? 10000000000ull / o->pace_baud : 0;
    uint64_t next_byte_ns = 0;
    SimByte held = {};
    bool holding = false;
    sigset_t during_wait;
    sigemptyset(&during_wait);
    while (!g_sim_stop && !sim->quit) {
        uint64_t now_ns = simline_now_ns();
        bool line_full = false;
        // Put out what may go now.
        while (!line_full) {
            if (byte_ns && now_ns < next_byte_ns)
                break;
            if (!holding && !sim_take(sim, &held, simmain_ms(now_ns)))
                break;
            holding = true;
            int rc = simline_put(line, &held);
            if (rc < 0) {
                fprintf(stderr, "vx47sim: the line failed: %s\n", strerror(errno));
                return 1;
            }
            line_full = rc == 1;
            if (rc == 0) {
                holding = false;
                if (byte_ns)
                    next_byte_ns = (next_byte_ns > now_ns - byte_ns ? next_byte_ns : now_ns) +
                                   byte_ns;
            }
        }
        sim_line_unread(sim, simline_unread(line), simmain_ms(now_ns));
        uint64_t due_ms = sim_next_ms(sim);
        uint64_t wake_ns = due_ms == SIM_NEVER ? UINT64_MAX : due_ms * 1000000;
        // The PC's reading wakes nobody: while it has bytes of ours unread
        // and a press may follow, look again now and then.
        if (sim->cfg.auto_press_ms != 0 && sim->line_unread > 0 &&
            now_ns + SIMMAIN_UNREAD_LOOK_NS < wake_ns)
            wake_ns = now_ns + SIMMAIN_UNREAD_LOOK_NS;
        bool more_out = holding || sim_has_output(sim);
        if (more_out && byte_ns && !line_full && next_byte_ns < wake_ns)
            wake_ns = next_byte_ns;
        struct pollfd fds[3] = {};
        fds[0].fd = line->fd;
        fds[0].events = POLLIN | (line_full ? POLLOUT : 0);
        fds[1].fd = control ? control->fd : -1;
        fds[1].events = POLLIN;
        fds[2].fd = o->watch_stdin ? 0 : -1;
        fds[2].events = POLLIN;
        struct timespec timeout;
        struct timespec* tp = nullptr;
        if (wake_ns != UINT64_MAX) {
            uint64_t wait = wake_ns > now_ns ? wake_ns - now_ns : 0;
            timeout.tv_sec = static_cast<time_t>(wait / 1000000000ull);
            timeout.tv_nsec = static_cast<long>(wait % 1000000000ull);
            tp = &timeout;
        }
        int ready = ppoll(fds, 3, tp, &during_wait);
        if (ready < 0 && errno != EINTR) {
            fprintf(stderr, "vx47sim: poll: %s\n", strerror(errno));
            return 1;
        }
        uint64_t now_ms = simmain_ms(simline_now_ns());
        if (ready > 0 && !(fds[0].revents & POLLIN) &&
            (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL))) {
            fprintf(stderr, "vx47sim: the line has gone away\n");
            return 1;
        }
        if (ready > 0 && (fds[0].revents & POLLIN)) {
            uint8_t buf[4096];
            ssize_t n = simline_read(line, buf, sizeof buf);
            if (n > 0)
                sim_feed(sim, buf, static_cast<size_t>(n), now_ms);
            if (n < 0 && errno != EAGAIN && errno != EINTR && errno != EIO) {
                fprintf(stderr, "vx47sim: reading the line: %s\n", strerror(errno));
                return 1;
            }
        }
        if (ready > 0 && control && (fds[1].revents & POLLIN))
            simmain_read_control(sim, line, control, now_ms);
        if (ready > 0 && (fds[2].revents & (POLLIN | POLLHUP))) {
            char buf[256];
            if (read(0, buf, sizeof buf) <= 0)
                break;
        }
        if (sim_next_ms(sim) <= now_ms)
            sim_tick(sim, now_ms);
    }
    return 0;
}

int main(int argc, char** argv)
{
    static SimOptions opts;
    char err[512];
    if (simopt_parse(argc, argv, &opts, err, sizeof err) != 0) {
        fprintf(stderr, "vx47sim: %s\n", err);
        return 2;
    }
    if (opts.help || opts.version) {
        fputs(opts.help ? simopt_help() : simopt_version(), stdout);
        return 0;
    }
    static char demo_paths[4][SIM_PATH_MAX];
    if (opts.demo_dir && simmain_demo(&opts, demo_paths[0], sizeof demo_paths[0]) != 0)
        return 1;
    Sim* sim = new Sim();
    sim->cfg = opts.cfg;
    if (opts.screen_path && lcdsample_read_screen(opts.screen_path, sim->cfg.screen) != 0) {
        fprintf(stderr, "vx47sim: %s is not a 128 x 64 screen image\n", opts.screen_path);
        return 1;
    }
    for (size_t i = 0; i < opts.load_count; i++) {
        if (calcmem_load_path(&sim->mem, opts.loads[i], stderr) < 0)
            return 1;
    }
    if (opts.log_path) {
        sim->log = fopen(opts.log_path, "w");
        if (!sim->log) {
            fprintf(stderr, "vx47sim: cannot write %s: %s\n", opts.log_path, strerror(errno));
            return 1;
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = simmain_on_signal;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
    signal(SIGPIPE, SIG_IGN);
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGINT);
    sigaddset(&blocked, SIGTERM);
    sigaddset(&blocked, SIGHUP);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);

    SimLine line;
    int opened = opts.link_path ? simline_open_pty(&line, opts.link_path, err, sizeof err)
                                : simline_open_device(&line, opts.device_path, err, sizeof err);
    if (opened != 0) {
        fprintf(stderr, "vx47sim: %s\n", err);
        return 1;
    }
    SimControl control;
    if (opts.control_path && simmain_open_control(&control, opts.control_path) != 0) {
        fprintf(stderr, "vx47sim: cannot use %s as control pipe: %s\n", opts.control_path,
                strerror(errno));
        simline_close(&line);
        return 1;
    }
    sim_start(sim, simmain_ms(simline_now_ns()));
    sim_keep_press_set(sim);
    sim_note(sim, sim->start_ms, "line %s (%s), %zu variables%s in memory", line.slave_name,
             opts.link_path ? opts.link_path : "device", calcmem_count(&sim->mem),
             sim->mem.backup_len ? " and a backup" : "");
    printf("READY %s\n", opts.link_path ? opts.link_path : opts.device_path);
    fflush(stdout);

    int rc = simmain_loop(sim, &line, opts.control_path ? &control : nullptr, &opts);
    sim_note(sim, simmain_ms(simline_now_ns()), "simulator ends");
    simline_close(&line);
    if (opts.control_path) {
        close(control.fd);
        close(control.keep_fd);
        if (control.made)
            unlink(opts.control_path);
    }
    if (sim->log)
        fclose(sim->log);
    delete sim;
    return rc;
}
