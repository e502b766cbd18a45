// simline.cpp: pseudo-terminal, device, break and framing error.
#include "simline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// Raw 9600 8N1 on a terminal handle; 0 or -1.
static int simline_raw(int fd, speed_t speed)
{
    struct termios t;
    if (tcgetattr(fd, &t) != 0)
        return -1;
    cfmakeraw(&t);
    // CLOCAL ignores the modem control lines and CREAD turns the receiver on, so a three-wire
    // cable works; with CRTSCTS left set, output could wait for a CTS that never comes.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~(CSTOPB | PARENB | CRTSCTS);
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, speed);
    cfsetospeed(&t, speed);
    return tcsetattr(fd, TCSANOW, &t);
}

// Puts what failed and why into err; gives -1.
static int simline_fail(char* err, size_t err_size, const char* what, const char* path)
{
    // errno is read here, so callers report before any close or unlink that could change it.
    snprintf(err, err_size, "%s %s: %s", what, path, strerror(errno));
    return -1;
}

// Points link_path at target, replacing an old link in one step.
static int simline_publish(const char* target, const char* link_path, char* err, size_t err_size)
{
    struct stat st;
    // lstat looks at the link itself, not its target, so a dangling link can still be replaced. A
    // path that does not exist passes too.
    if (lstat(link_path, &st) == 0 && !S_ISLNK(st.st_mode)) {
        errno = EEXIST;
        return simline_fail(err, err_size, "will not replace", link_path);
    }
    char temp[SIM_PATH_MAX + 32];
    // The temporary name lies beside the final one, which keeps the rename within one directory:
    // "/tmp/line" in process 4321 becomes "/tmp/line.4321".
    snprintf(temp, sizeof temp, "%s.%ld", link_path, static_cast<long>(getpid()));
    // A leftover of the same name would make symlink fail with EEXIST.
    unlink(temp);
    if (symlink(target, temp) != 0)
        return simline_fail(err, err_size, "cannot make the link", temp);
    if (rename(temp, link_path) != 0) {
        int saved = errno;
        unlink(temp);
        errno = saved;
        return simline_fail(err, err_size, "cannot make the link", link_path);
    }
    return 0;
}

int simline_open_pty(SimLine* w, const char* link_path, char* err, size_t err_size)
{
    // The zeroed link_path keeps simline_close away from the link if a later step fails; slave_fd
    // needs -1 because 0 is a valid descriptor.
    memset(w, 0, sizeof *w);
    w->slave_fd = -1;
    w->is_pty = true;
    w->fd = posix_openpt(O_RDWR | O_NOCTTY);
    if (w->fd < 0)
        return simline_fail(err, err_size, "cannot open", "a pseudo-terminal");
    const char* name = nullptr;
    if (grantpt(w->fd) != 0 || unlockpt(w->fd) != 0 || !(name = ptsname(w->fd))) {
        simline_fail(err, err_size, "cannot prepare", "the pseudo-terminal");
        close(w->fd);
        return -1;
    }
    snprintf(w->slave_name, sizeof w->slave_name, "%s", name);
    w->slave_fd = open(w->slave_name, O_RDWR | O_NOCTTY);
    // Without raw mode on the slave, the terminal layer would echo and translate bytes written to
    // the master. Only the master is made non-blocking.
    if (w->slave_fd < 0 || simline_raw(w->slave_fd, B9600) != 0 ||
        fcntl(w->fd, F_SETFL, fcntl(w->fd, F_GETFL) | O_NONBLOCK) != 0) {
        simline_fail(err, err_size, "cannot set up", w->slave_name);
        simline_close(w);
        return -1;
    }
    if (simline_publish(w->slave_name, link_path, err, err_size) != 0) {
        simline_close(w);
        return -1;
    }
    // Recorded only after publishing succeeded, since a non-empty link_path tells simline_close
    // that there is a link to remove.
    snprintf(w->link_path, sizeof w->link_path, "%s", link_path);
    return 0;
}

int simline_open_device(SimLine* w, const char* path, char* err, size_t err_size)
{
    memset(w, 0, sizeof *w);
    w->slave_fd = -1;
    // O_NONBLOCK keeps open from waiting for carrier, as CLOCAL is not set until simline_raw, and
    // it stays in force for later reads and writes.
    w->fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (w->fd < 0)
        return simline_fail(err, err_size, "cannot open", path);
    if (simline_raw(w->fd, B9600) != 0) {
        simline_fail(err, err_size, "cannot set 9600 baud 8N1 on", path);
        close(w->fd);
        return -1;
    }
    snprintf(w->slave_name, sizeof w->slave_name, "%s", path);
    return 0;
}

void simline_close(SimLine* w)
{
    if (w->link_path[0] != '\0') {
        char target[sizeof w->slave_name];
        // readlink adds no terminator, hence the spare byte. If another process has since pointed
        // the link elsewhere, the names differ and the link stays.
        ssize_t n = readlink(w->link_path, target, sizeof target - 1);
        if (n >= 0) {
            target[n] = '\0';
            if (strcmp(target, w->slave_name) == 0)
                unlink(w->link_path);
        }
        w->link_path[0] = '\0';
    }
    if (w->slave_fd >= 0)
        close(w->slave_fd);
    if (w->fd >= 0)
        close(w->fd);
    // With both handles at -1 and link_path empty, a second call does nothing.
    w->slave_fd = -1;
    w->fd = -1;
}

ssize_t simline_read(SimLine* w, uint8_t* buf, size_t n)
{
    return read(w->fd, buf, n);
}

// Writes one byte; 0, 1 when the line is full, -1.
static int simline_byte(SimLine* w, uint8_t byte)
{
    ssize_t n = write(w->fd, &byte, 1);
    if (n == 1)
        return 0;
    // An interrupted write counts as a full line, because in both cases nothing was sent and the
    // caller can offer the same byte again.
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 1 : -1;
}

// A framing error on a real line: a zero byte at half the speed.
static int simline_frame_error(SimLine* w)
{
    struct termios saved;
    // Bytes already queued must leave at the old speed before it changes.
    if (tcdrain(w->fd) != 0 || tcgetattr(w->fd, &saved) != 0)
        return -1;
    struct termios slow = saved;
    // At 4800 baud the start bit and eight zero bits hold the line low for 9/4800 s, about 1.9 ms.
    // A 9600 baud receiver expects its stop bit within 1.04 ms and finds the line still low.
    cfsetospeed(&slow, B4800);
    if (tcsetattr(w->fd, TCSADRAIN, &slow) != 0)
        return -1;
    // The byte must be fully out before the speed goes back. A full line gives -1 here, not 1, and
    // the old settings are restored even after a failure.
    int result = simline_byte(w, 0x00) == 0 && tcdrain(w->fd) == 0 ? 0 : -1;
    if (tcsetattr(w->fd, TCSADRAIN, &saved) != 0)
        return -1;
    return result;
}

int simline_put(SimLine* w, const SimByte* event)
{
    if (event->kind == OUT_BYTE || w->is_pty)
        return simline_byte(w, event->kind == OUT_BYTE ? event->byte : 0x00);
    // Draining first keeps the break behind the bytes queued before it; this waits, and never
    // returns 1.
    if (event->kind == OUT_BREAK)
        return tcdrain(w->fd) == 0 && tcsendbreak(w->fd, 0) == 0 ? 0 : -1;
    return simline_frame_error(w);
}

// The speed of a termios setting in baud, 0 when it is none of the usual ones.
static unsigned simline_baud(speed_t speed)
{
    // A speed_t code need not equal the baud rate, so it is looked up.
    static const struct {
        speed_t code;
        unsigned baud;
    } speeds[] = {{B300, 300},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},    {B9600, 9600},
                  {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}};
    for (const auto& s : speeds)
        if (s.code == speed)
            return s.baud;
    return 0;
}

int simline_settings(SimLine* w, char* out, size_t size)
{
    struct termios t;
    int fd = w->is_pty ? w->slave_fd : w->fd;
    if (fd < 0 || tcgetattr(fd, &t) != 0)
        return -1;
    static const char bits[] = {'5', '6', '7', '8'};
    char data = bits[(t.c_cflag & CSIZE) == CS5 ? 0 : (t.c_cflag & CSIZE) == CS6 ? 1 : (t.c_cflag & CSIZE) == CS7 ? 2 : 3];
    char parity = !(t.c_cflag & PARENB) ? 'N' : (t.c_cflag & PARODD) ? 'O' : 'E';
    const char* flow = (t.c_cflag & CRTSCTS) ? "rts/cts" : (t.c_iflag & (IXON | IXOFF)) ? "xon/xoff" : "none";
    // For example, B19200 with CS7, PARENB without PARODD, and CSTOPB gives "19200 7E2 flow none";
    // an unlisted speed prints as 0.
    snprintf(out, size, "%u %c%c%c flow %s", simline_baud(cfgetospeed(&t)), data, parity,
             (t.c_cflag & CSTOPB) ? '2' : '1', flow);
    return 0;
}

size_t simline_unread(SimLine* w)
{
    int n = 0;
    // A failed query also gives 0, so the result cannot be told from an empty queue.
    if (!w->is_pty || w->slave_fd < 0 || ioctl(w->slave_fd, FIONREAD, &n) != 0 || n < 0)
        return 0;
    return static_cast<size_t>(n);
}

uint64_t simline_now_ns()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds are widened before multiplying to avoid overflow: 5 s and 250 ns give 5000000250.
    // The clock's starting point is arbitrary, so only differences mean anything.
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
