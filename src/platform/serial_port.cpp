// serial_port.cpp: a terminal device as the link's serial line (termios).
//
// Each open line is one TtyLine record: the descriptor, the termios
// settings as found, as wanted and as now in force, the modem lines as
// found, the last error counters and the state of the error-mark decoder.
// A few lines may be open at once (a program may hold several links). Everything is put back by tty_close, and by
// serial_port_reset_all at exit or from a signal handler.
//
// A line is ours alone while it is open: an exclusive flock and a UUCP lock
// file (platform/serial_lock.h), and TIOCEXCL so that no other program can
// open it at all; all three are given up on close.
#include "platform/serial_port.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/net_address.h"
#include "platform/net_port.h"
#include "platform/serial_lock.h"

enum : uint8_t { MARK_NONE, MARK_FF, MARK_FF00 };

struct TtyLine {
    bool in_use;
    int fd;
    termios found, wanted, current;
    bool modem_control;   // TIOCMGET works on this line
    int modem_found;
    bool have_counts;     // TIOCGICOUNT works on this line
    serial_icounter_struct counts;
    uint8_t mark;   // serial_port_unmark's state
    SerialLock lock;
    SerialPort port;
};

static constexpr int TTY_LINES = 8;
static TtyLine g_lines[TTY_LINES];
static bool g_atexit_done = false;

static TtyLine* tty_of(SerialPort* port) { return static_cast<TtyLine*>(port->ctx); }

// Compares the kernel's error counters with the last ones seen and gives
// the line-error bits of whatever grew.
static uint8_t tty_count_errors(TtyLine* line) {
    if (!line->have_counts) return 0;
    serial_icounter_struct now{};
    if (ioctl(line->fd, TIOCGICOUNT, &now) != 0) return 0;
    uint8_t bits = 0;
    if (now.frame != line->counts.frame) bits |= LINE_FRAMING;
    if (now.parity != line->counts.parity) bits |= LINE_PARITY;
    if (now.overrun != line->counts.overrun || now.buf_overrun != line->counts.buf_overrun) bits |= LINE_OVERRUN;
    if (now.brk != line->counts.brk) bits |= LINE_BREAK;
    line->counts = now;
    return bits;
}

// Gives true when the device reports a hang-up (the far end went away);
// asked only after a read found nothing, since a hung-up line reads as empty.
static bool tty_hung_up(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

int serial_port_unmark(uint8_t* state, const uint8_t* raw, int n, uint8_t* out, uint8_t* errors) {
    int count = 0;
    for (int i = 0; i < n; ++i) {
        uint8_t c = raw[i];
        switch (*state) {
        case MARK_FF:
            *state = MARK_NONE;
            if (c == 0x00) {
                *state = MARK_FF00;
                break;
            }
            out[count++] = c;   // 0xFF 0xFF: one data byte 0xFF
            break;
        case MARK_FF00:
            *state = MARK_NONE;
            *errors |= (c == 0) ? LINE_BREAK : LINE_FRAMING;
            break;
        default:
            if (c == 0xFF) {
                *state = MARK_FF;
                break;
            }
            out[count++] = c;
            break;
        }
    }
    return count;
}

// Reads what the device holds: 0xFF 0xFF is a data byte 0xFF, 0xFF 0x00 c
// a faulty character c (0 with a break).
static int tty_read(SerialPort* port, uint8_t* buf, int max, uint8_t* errors) {
    TtyLine* line = tty_of(port);
    uint8_t raw[512];
    int want = max < static_cast<int>(sizeof raw) ? max : static_cast<int>(sizeof raw);
    if (want <= 0) return 0;
    ssize_t n = ::read(line->fd, raw, static_cast<size_t>(want));
    *errors |= tty_count_errors(line);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) return 0;
        return -1;
    }
    if (n == 0) return tty_hung_up(line->fd) ? -1 : 0;
    return serial_port_unmark(&line->mark, raw, static_cast<int>(n), buf, errors);
}

static int tty_write(SerialPort* port, uint8_t byte) {
    ssize_t n = ::write(tty_of(port)->fd, &byte, 1);
    if (n == 1) return 1;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return 0;
    return -1;
}

static int tty_pending_out(SerialPort* port) {
    int queued = 0;
    if (ioctl(tty_of(port)->fd, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
    return queued;
}

static uint8_t tty_modem(SerialPort* port) {
    TtyLine* line = tty_of(port);
    int bits = 0;
    if (!line->modem_control || ioctl(line->fd, TIOCMGET, &bits) != 0) return MODEM_DSR;
    uint8_t out = 0;
    if (bits & TIOCM_CTS) out |= MODEM_CTS;
    if (bits & TIOCM_DSR) out |= MODEM_DSR;
    return out;
}

static void tty_set_break(SerialPort* port, bool on) {
    // A line without a break control (a pseudo-terminal) ignores this.
    (void)ioctl(tty_of(port)->fd, on ? TIOCSBRK : TIOCCBRK);
}

// Puts a line back as found; async-signal-safe.
static void tty_restore(TtyLine* line) {
    (void)ioctl(line->fd, TIOCCBRK);
    (void)ioctl(line->fd, TIOCNXCL);
    (void)tcsetattr(line->fd, TCSANOW, &line->found);
    if (line->modem_control) (void)ioctl(line->fd, TIOCMSET, &line->modem_found);
}

static void tty_close(SerialPort* port) {
    TtyLine* line = tty_of(port);
    if (!line->in_use) return;
    tty_restore(line);
    ::close(line->fd);
    serial_lock_release(&line->lock);
    line->in_use = false;
}

bool serial_port_is_device(const SerialPort* port, const char* path) {
    if (net_address_kind(path) != NET_NONE) return net_port_is_device(port, path);
    if (!port || port->close != tty_close || !path) return false;
    const TtyLine* line = static_cast<const TtyLine*>(port->ctx);
    struct stat open_one {}, named {};
    if (!line->in_use || fstat(line->fd, &open_one) != 0 || stat(path, &named) != 0) return false;
    if (S_ISCHR(named.st_mode)) return S_ISCHR(open_one.st_mode) && open_one.st_rdev == named.st_rdev;
    return open_one.st_dev == named.st_dev && open_one.st_ino == named.st_ino;
}

void serial_port_reset_all() {
    for (TtyLine& line : g_lines) {
        if (!line.in_use) continue;
        tty_restore(&line);
        serial_lock_release(&line.lock);   // the program is ending
    }
}

static void tty_reset_at_exit() { serial_port_reset_all(); }

// Fills the wanted copy: raw 9600 8N1, receiver on, modem lines ignored for
// open and hang-up, no flow control, faulty characters marked in the stream.
static void tty_make_wanted(TtyLine* line) {
    termios& t = line->wanted;
    t = line->found;
    cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CREAD | CLOCAL;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | IGNPAR | IGNBRK | BRKINT | ISTRIP);
    t.c_iflag |= INPCK | PARMRK;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
}

// Gives true when the settings now in force are the ones the link needs.
static bool tty_settings_hold(const termios& t) {
    return (t.c_cflag & CSIZE) == CS8 && !(t.c_cflag & (PARENB | CSTOPB | CRTSCTS)) && cfgetospeed(&t) == B9600 &&
           cfgetispeed(&t) == B9600 && !(t.c_lflag & ICANON);
}

// Gives up a line that did not open: settings back, descriptor and locks released.
static void tty_give_up(TtyLine* line, bool restore) {
    if (restore) tty_restore(line);
    ::close(line->fd);
    serial_lock_release(&line->lock);
}

// Opens path into line and takes it for this program alone: a terminal
// line, both locks, TIOCEXCL, the link's settings in force. Gives true, or
// false with *f saying why (nothing left open or locked).
static bool tty_take(TtyLine* line, const char* path, SerialFault* f) {
    int fd = ::open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        int err = errno;
        serial_fault_from_open(f, path, err);
        // Another program opened it for itself alone (TIOCEXCL): name it if its locks tell.
        if (err == EBUSY) serial_fault_in_use(f, path, serial_lock_holder(path));
        return false;
    }
    *line = TtyLine{};
    line->fd = fd;
    if (!isatty(fd) || tcgetattr(fd, &line->found) != 0) {
        serial_fault_from_open(f, path, ENOTTY);
        tty_give_up(line, false);
        return false;
    }
    SerialLockHolder holder{};
    SerialLockBad bad{};
    int locked = serial_lock_take(fd, path, &line->lock, &holder, &bad);
    if (locked < 0) {
        if (locked == -2) serial_fault_lock_file(f, bad.path, bad.type);
        else serial_fault_in_use(f, path, holder);
        tty_give_up(line, false);
        return false;
    }
    (void)ioctl(fd, TIOCEXCL);
    tty_make_wanted(line);
    if (tcsetattr(fd, TCSANOW, &line->wanted) != 0 || tcgetattr(fd, &line->current) != 0 ||
        !tty_settings_hold(line->current)) {
        *f = SerialFault{};
        f->kind = SERIAL_FAULT_SETTINGS;
        f->err = errno;
        tty_give_up(line, true);
        return false;
    }
    return true;
}

SerialPort* serial_port_open(const char* device, SerialFault* fault) {
    if (net_address_kind(device) != NET_NONE) {
        SerialFault f{};
        SerialPort* port = net_port_open(device, &f);
        if (fault) *fault = f;
        return port;
    }
    return serial_port_open_tty(device, fault);
}

SerialPort* serial_port_open_tty(const char* path, SerialFault* fault) {
    SerialFault f{};
    TtyLine* line = nullptr;
    for (TtyLine& l : g_lines)
        if (!l.in_use) line = &l;
    if (!path || !*path || !line) {
        serial_fault_from_open(&f, path ? path : "", line ? ENOENT : EMFILE);
        if (fault) *fault = f;
        return nullptr;
    }
    bool taken = tty_take(line, path, &f);
    if (fault) *fault = f;
    if (!taken) return nullptr;
    int fd = line->fd;
    line->in_use = true;
    if (!g_atexit_done) {
        std::atexit(tty_reset_at_exit);
        g_atexit_done = true;
    }
    // DTR and RTS on: the cable may draw its power from them.
    line->modem_control = ioctl(fd, TIOCMGET, &line->modem_found) == 0;
    if (line->modem_control) {
        int on = TIOCM_DTR | TIOCM_RTS;
        (void)ioctl(fd, TIOCMBIS, &on);
    }
    line->have_counts = ioctl(fd, TIOCGICOUNT, &line->counts) == 0;
    tcflush(fd, TCIFLUSH);

    SerialPort& p = line->port;
    p.read = tty_read;
    p.write = tty_write;
    p.pending_out = tty_pending_out;
    p.modem = tty_modem;
    p.set_break = tty_set_break;
    p.close = tty_close;
    p.rx = WaitSource{fd, POLLIN, nullptr, nullptr, nullptr};
    p.tx = WaitSource{fd, POLLOUT, nullptr, nullptr, nullptr};
    p.ctx = line;
    return &p;
}
