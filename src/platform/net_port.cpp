// net_port.cpp: a network serial port behind the SerialPort interface
// (see net_port.h).
//
// Each open port is one NetLine: the socket, its address, the Telnet state
// (rfc2217: only), a queue of bytes for the socket that it could not take
// yet (data and Telnet answers, in order), the data that came during the
// opening (or while settling) and waits for the first read, when the
// connection was made and whether the link has used it, and why the
// connection went away. At most NET_LINES are open at once, as with
// terminal lines.
#include "platform/net_port.h"

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/net_address.h"
#include "platform/net_telnet.h"
#include "platform/wait.h"

// Keep-alive probes: the first after 10 s of silence, then every 5 s, the
// connection given up after 3 unanswered; data unacknowledged for 20 s
// gives the connection up too.
static constexpr int NET_KEEPIDLE_S = 10;
static constexpr int NET_KEEPINTVL_S = 5;
static constexpr int NET_KEEPCNT = 3;
static constexpr unsigned NET_USER_TIMEOUT_MS = 20000;

static constexpr size_t NET_KEPT_MAX = 4096;

struct NetLine {
    bool in_use;
    int fd;
    NetAddress addr;
    bool telnet;
    NetTelnet tn;
    NetTelnetOut out;   // for the socket, not taken yet
    uint8_t kept[NET_KEPT_MAX];   // data from the opening, not read yet
    size_t kept_len, kept_at;
    uint64_t opened_ms; // when the connection was made
    bool used;          // the link has put a byte or a break on the line
    bool ended;         // the connection went away: every read and write gives -1
    SerialFault gone;   // and why
    SerialPort port;
};

static constexpr int NET_LINES = 4;
static NetLine g_net_lines[NET_LINES];

static NetLine* net_of(SerialPort* port) { return static_cast<NetLine*>(port->ctx); }

// True when a connection that ends now was turned away by its server: it
// ends within NET_SETTLE_MS of its making, before the link put anything on
// it. A server that serves another client already closes a new one at once
// (ser2net says so first), whatever it sent; one that served this client
// and then went away is a connection dropped.
static bool net_port_turned_away(const NetLine* line) {
    return !line->used && clock_now_ms() - line->opened_ms <= NET_SETTLE_MS;
}

// The connection went away with err (0: the server closed it).
static int net_port_end(NetLine* line, int err) {
    if (!line->ended) {
        if (net_port_turned_away(line)) serial_fault_set(&line->gone, SERIAL_FAULT_NET_IN_USE);
        else serial_fault_set(&line->gone, SERIAL_FAULT_NET_DROPPED, err);
    }
    line->ended = true;
    return -1;
}

// Hands the socket what it takes of the queue: 0, or -1 when the connection is gone.
static int net_port_flush(NetLine* line) {
    NetTelnetOut& out = line->out;
    size_t sent = 0;
    while (sent < out.len) {
        ssize_t n = ::send(line->fd, out.bytes + sent, out.len - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return net_port_end(line, n < 0 ? errno : EPIPE);
    }
    std::memmove(out.bytes, out.bytes + sent, out.len - sent);
    out.len -= sent;
    return 0;
}

// Reads what the socket holds, at most max bytes of it, decoding Telnet:
// the number of data bytes put in buf, 0 when nothing came, -1 when the
// connection is gone.
static int net_port_receive(NetLine* line, uint8_t* buf, size_t max, uint8_t* errors) {
    uint8_t raw[512];
    size_t want = max < sizeof raw ? max : sizeof raw;
    ssize_t n = ::recv(line->fd, raw, want, MSG_DONTWAIT);
    if (n == 0) return net_port_end(line, 0);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) ? 0 : net_port_end(line, errno);
    if (!line->telnet) {
        std::memcpy(buf, raw, static_cast<size_t>(n));
        return static_cast<int>(n);
    }
    size_t count = net_telnet_input(&line->tn, raw, static_cast<size_t>(n), buf, &line->out);
    *errors |= line->tn.line_errors;
    line->tn.line_errors = 0;
    if (line->out.len && net_port_flush(line) < 0) return -1;
    return static_cast<int>(count);
}

static int net_read(SerialPort* port, uint8_t* buf, int max, uint8_t* errors) {
    NetLine* line = net_of(port);
    if (max <= 0) return 0;
    size_t room = static_cast<size_t>(max);
    size_t count = 0;
    while (line->kept_at < line->kept_len && count < room) buf[count++] = line->kept[line->kept_at++];
    if (count == room) return static_cast<int>(count);
    if (line->ended) return count ? static_cast<int>(count) : -1;
    int n = net_port_receive(line, buf + count, room - count, errors);
    if (n < 0) return count ? static_cast<int>(count) : -1;
    return static_cast<int>(count) + n;
}

static int net_write(SerialPort* port, uint8_t byte) {
    NetLine* line = net_of(port);
    if (line->ended || net_port_flush(line) < 0) return -1;
    uint8_t wire[2] = {byte, 0};
    size_t n = line->telnet ? net_telnet_escape(byte, wire) : 1;
    if (line->out.len + n > NET_TELNET_OUT_MAX) return 0;   // the socket takes nothing now
    std::memcpy(line->out.bytes + line->out.len, wire, n);
    line->out.len += n;
    line->used = true;
    return net_port_flush(line) < 0 ? -1 : 1;
}

static int net_pending_out(SerialPort* port) { return static_cast<int>(net_of(port)->out.len); }

static uint8_t net_modem(SerialPort* port) {
    NetLine* line = net_of(port);
    if (!line->telnet) return MODEM_DSR;
    const NetTelnet& tn = line->tn;
    uint8_t bits = 0;
    if ((tn.modem & MODEM_CTS) || tn.suspended) bits |= MODEM_CTS;
    if (!tn.dsr_seen || (tn.modem & MODEM_DSR)) bits |= MODEM_DSR;
    return bits;
}

static void net_set_break(SerialPort* port, bool on) {
    NetLine* line = net_of(port);
    if (!line->telnet || line->ended) return;   // a raw stream has no break
    uint8_t value = on ? COM_PORT_BREAK_ON : COM_PORT_BREAK_OFF;
    line->used = true;
    net_telnet_com_port_command(&line->out, COM_PORT_SET_CONTROL, &value, 1);
    (void)net_port_flush(line);
}

static void net_why_gone(SerialPort* port, SerialFault* fault) { *fault = net_of(port)->gone; }

static void net_close(SerialPort* port) {
    NetLine* line = net_of(port);
    if (!line->in_use) return;
    ::close(line->fd);
    line->in_use = false;
}

bool net_port_is_device(const SerialPort* port, const char* device) {
    if (!port || port->close != net_close) return false;
    const NetLine* line = static_cast<const NetLine*>(port->ctx);
    NetAddress a;
    if (!line->in_use || net_address_parse(device, &a) < 0) return false;
    return a.kind == line->addr.kind && a.port == line->addr.port && strcasecmp(a.host, line->addr.host) == 0;
}

// The fault of a connection that failed with err.
static void net_port_connect_fault(SerialFault* f, int err) {
    switch (err) {
    case ECONNREFUSED: serial_fault_set(f, SERIAL_FAULT_NET_REFUSED, err); break;
    case ENETUNREACH:
    case EHOSTUNREACH: serial_fault_set(f, SERIAL_FAULT_NET_NO_ROUTE, err); break;
    case ETIMEDOUT: serial_fault_set(f, SERIAL_FAULT_NET_TIMEOUT, err); break;
    case ECANCELED: serial_fault_set(f, SERIAL_FAULT_NET_STOPPED); break;
    default: serial_fault_set(f, SERIAL_FAULT_OTHER, err); break;
    }
}

// The opening's and the settling's waits end on the user abort (Escape;
// Ctrl-C on the command line) as the link's waits do: armed for them while
// one of these lives, unless the owner of the line had armed it already.
struct NetAbortArmed {
    bool here = !g_abort_armed;
    NetAbortArmed() {
        if (here) kbd_abort_arm();
    }
    ~NetAbortArmed() {
        if (here) kbd_abort_disarm();
    }
    NetAbortArmed(const NetAbortArmed&) = delete;
    NetAbortArmed& operator=(const NetAbortArmed&) = delete;
};

enum NetWait { NET_WAIT_READY, NET_WAIT_TIMEOUT, NET_WAIT_STOPPED };

// Waits until fd is ready for events, the deadline or the user abort.
static NetWait net_port_wait(int fd, short events, uint64_t deadline_ms) {
    WaitSource source{fd, events, nullptr, nullptr, nullptr};
    int w = wait_until(&source, deadline_ms, 0);
    if (w == WAIT_READY) return NET_WAIT_READY;
    return w == WAIT_ABORT ? NET_WAIT_STOPPED : NET_WAIT_TIMEOUT;
}

// Connects one address before the deadline: the socket, or -1 with *err
// (ECANCELED: the user stopped it).
static int net_port_connect_one(const addrinfo* ai, uint64_t deadline_ms, int* err) {
    int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) return fd;
    *err = errno;
    if (*err == EINPROGRESS) {
        NetWait w = net_port_wait(fd, POLLOUT, deadline_ms);
        *err = w == NET_WAIT_STOPPED ? ECANCELED : ETIMEDOUT;
        if (w == NET_WAIT_READY) {
            socklen_t len = sizeof *err;
            if (getsockopt(fd, SOL_SOCKET, SO_ERROR, err, &len) != 0) *err = errno;
            if (*err == 0) return fd;
        }
    }
    ::close(fd);
    return -1;
}

// Resolves the address and connects to the first of its hosts that takes
// the connection, all within NET_CONNECT_MS: the socket, or -1 with *f.
static int net_port_connect(const NetAddress* a, SerialFault* f) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    char service[8];
    std::snprintf(service, sizeof service, "%u", a->port);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(a->host, service, &hints, &found);
    if (rc != 0) {
        if (rc == EAI_NONAME || rc == EAI_NODATA || rc == EAI_ADDRFAMILY) {
            serial_fault_set(f, SERIAL_FAULT_NET_UNKNOWN_HOST, rc);
        } else if (rc == EAI_SYSTEM) {
            serial_fault_set(f, SERIAL_FAULT_OTHER, errno);
        } else {
            serial_fault_set(f, SERIAL_FAULT_NET_LOOKUP, rc);
        }
        return -1;
    }
    uint64_t deadline = clock_now_ms() + NET_CONNECT_MS;
    int fd = -1, err = ETIMEDOUT;
    for (const addrinfo* ai = found; ai && fd < 0 && err != ECANCELED && clock_now_ms() < deadline; ai = ai->ai_next)
        fd = net_port_connect_one(ai, deadline, &err);
    freeaddrinfo(found);
    if (fd < 0) net_port_connect_fault(f, err);
    return fd;
}

// Every byte leaves at once; a silent server is noticed.
static void net_port_socket_options(int fd) {
    int on = 1;
    (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    (void)setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    int idle = NET_KEEPIDLE_S, interval = NET_KEEPINTVL_S, count = NET_KEEPCNT;
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    (void)setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    unsigned user_timeout = NET_USER_TIMEOUT_MS;
    (void)setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &user_timeout, sizeof user_timeout);
}

// Reads during the opening or the settling: data is kept for the first
// read, never more than there is room for. Gives 0, 1 once something came,
// -1 when the server closed the connection or reset it.
static int net_port_take(NetLine* line) {
    if (line->kept_at == line->kept_len) line->kept_at = line->kept_len = 0;
    size_t room = NET_KEPT_MAX - line->kept_len;
    if (room == 0) return 0;
    uint8_t errors = 0;
    int n = net_port_receive(line, line->kept + line->kept_len, room, &errors);
    if (n < 0) return -1;
    line->kept_len += static_cast<size_t>(n);
    return n > 0 ? 1 : 0;
}

// A raw port: watches the connection until NET_SETTLE_MS after its making,
// in which a server that serves another client already closes it; what
// comes meanwhile is kept for the first read. A Telnet port has shown in
// its negotiation that the server takes this client.
static void net_settle(SerialPort* port) {
    NetLine* line = net_of(port);
    if (line->telnet) return;
    uint64_t deadline = line->opened_ms + NET_SETTLE_MS;
    NetAbortArmed armed;
    // Data that fills the keeping flows from the far line: the line is ours.
    while (!line->ended && !line->used && line->kept_len < NET_KEPT_MAX &&
           net_port_wait(line->fd, POLLIN, deadline) == NET_WAIT_READY)
        (void)net_port_take(line);
}

// A Telnet port: agrees on the COM-PORT-OPTION and sets the line, within
// NET_NEGOTIATE_MS. Gives 0, or -1 with *f.
static int net_port_negotiate(NetLine* line, SerialFault* f) {
    net_telnet_start(&line->tn, &line->out);
    bool settings_sent = false;
    uint64_t deadline = clock_now_ms() + NET_NEGOTIATE_MS;
    for (;;) {
        if (net_port_flush(line) < 0) {
            serial_fault_set(f, SERIAL_FAULT_NET_IN_USE);
            return -1;
        }
        NetTelnetComPort com = net_telnet_com_port(&line->tn);
        if (com == TELNET_COM_PORT_REFUSED) {
            serial_fault_set(f, SERIAL_FAULT_NET_NO_COM_PORT);
            return -1;
        }
        if (com == TELNET_COM_PORT_AGREED && !settings_sent) {
            net_telnet_settings(&line->out);
            settings_sent = true;
            continue;
        }
        NetTelnetSettings settings = net_telnet_settings_state(&line->tn);
        if (settings_sent && settings == TELNET_SETTINGS_HOLD) return 0;
        if (settings_sent && settings == TELNET_SETTINGS_REFUSED) {
            serial_fault_set(f, SERIAL_FAULT_SETTINGS);
            return -1;
        }
        NetWait w = net_port_wait(line->fd, POLLIN, deadline);
        if (w == NET_WAIT_STOPPED) {
            serial_fault_set(f, SERIAL_FAULT_NET_STOPPED);
            return -1;
        }
        if (w == NET_WAIT_TIMEOUT) {
            serial_fault_set(f, SERIAL_FAULT_NET_NO_COM_PORT, ETIMEDOUT);
            return -1;
        }
        if (net_port_take(line) < 0) {
            serial_fault_set(f, SERIAL_FAULT_NET_IN_USE);
            return -1;
        }
    }
}

SerialPort* net_port_open(const char* device, SerialFault* fault) {
    SerialFault f{};
    NetAddress addr;
    const char* why = nullptr;
    if (net_address_parse(device, &addr, &why) < 0) {
        serial_fault_set(&f, SERIAL_FAULT_NET_ADDRESS);
        f.what = why;
        *fault = f;
        return nullptr;
    }
    NetLine* line = nullptr;
    for (NetLine& l : g_net_lines)
        if (!l.in_use) line = &l;
    if (!line) {
        serial_fault_set(fault, SERIAL_FAULT_OTHER, EMFILE);
        return nullptr;
    }
    NetAbortArmed armed;
    int fd = net_port_connect(&addr, &f);
    if (fd < 0) {
        *fault = f;
        return nullptr;
    }
    net_port_socket_options(fd);
    *line = NetLine{};
    line->fd = fd;
    line->addr = addr;
    line->opened_ms = clock_now_ms();
    line->telnet = addr.kind == NET_RFC2217;
    int opened = line->telnet ? net_port_negotiate(line, &f) : 0;
    *fault = f;
    if (opened < 0) {
        ::close(fd);
        return nullptr;
    }
    line->in_use = true;
    SerialPort& p = line->port;
    p.read = net_read;
    p.write = net_write;
    p.pending_out = net_pending_out;
    p.modem = net_modem;
    p.set_break = net_set_break;
    p.close = net_close;
    p.why_gone = net_why_gone;
    p.settle = net_settle;
    p.rx = WaitSource{fd, POLLIN, nullptr, nullptr, nullptr};
    p.tx = WaitSource{fd, POLLOUT, nullptr, nullptr, nullptr};
    p.ctx = line;
    return &p;
}
