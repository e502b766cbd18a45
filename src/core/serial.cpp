// serial.cpp: the link's serial driver over a SerialPort.
//
// The driver keeps the PC's model (ring, sticky line error, activity flag,
// tick-bounded byte operations) and asks the SerialPort underneath only for
// non-blocking reads and writes, the modem lines and the break signal.
// serial_pump stands in for the receive interrupt: it runs at the start of
// every operation and after every wait, and moves whatever the line holds
// into the ring.
#include "core/serial.h"

#include "core/link_line.h"
#include "core/result.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "platform/wait.h"


// While CTS holds the line, it is looked at again after this many ms.
static constexpr uint64_t SERIAL_CTS_POLL_MS = 5;
// The line time of one byte at 9600 baud (10 bits), in microseconds.
static constexpr uint64_t SERIAL_BYTE_US = 1042;

static uint16_t serial_free_slots(const SerialDriver& d) {
    return static_cast<uint16_t>((d.tail - d.head - 1) & SERIAL_RING_MASK);
}

static void serial_ring_reset(SerialDriver& d) {
    d.head = 0;
    d.tail = 0;
    d.line_error = 0;
    d.activity = 0;
}

// The line went away under an open port (a hang-up, an unplugged adapter:
// EIO, ENXIO): the port is closed at once, so the device and its locks are
// free for the next serial_open; what the ring holds can still be read.
static void serial_line_gone(SerialDriver& d) {
    SerialPort* port = d.port;
    d.port = nullptr;
    d.hung_up = true;
    d.gone = SerialFault{};
    if (port && port->why_gone) port->why_gone(port, &d.gone);
    if (port && port->close) port->close(port);
}

// Moves what the line holds into the ring. With discard, a full ring is
// emptied to make room (serial_flush throws the bytes away anyway);
// otherwise a full ring takes nothing more: the rest waits on the line (in
// the kernel's buffer), where no byte is lost, until the reader makes room.
static void serial_pump(SerialDriver& d, bool discard) {
    SerialPort* port = d.port;
    if (!port) return;
    for (;;) {
        uint16_t room = serial_free_slots(d);
        if (room == 0) {
            if (!discard) return;
            d.head = d.tail = 0;
            continue;
        }
        uint8_t chunk[512];
        int want = room < sizeof chunk ? room : static_cast<int>(sizeof chunk);
        uint8_t errors = 0;
        int n = port->read(port, chunk, want, &errors);
        if (n < 0) {
            serial_line_gone(d);
            return;
        }
        if (errors) {
            d.line_error = errors;
            d.activity = 0xFF;
            d.heard = true;
        }
        for (int i = 0; i < n; ++i) {
            d.ring[d.head] = chunk[i];
            d.head = static_cast<uint16_t>((d.head + 1) & SERIAL_RING_MASK);
        }
        if (n > 0) {
            d.activity = 0xFF;
            d.heard = true;
        }
        if (n < want) return;
    }
}

// The wait source for reception, or none when the line cannot give more.
static const WaitSource* serial_rx_source(const SerialDriver& d) {
    if (!d.port || serial_free_slots(d) == 0) return nullptr;
    return &d.port->rx;
}

// True once the line's own abort is raised (Link::abort).
static bool serial_aborted(const Link& link) { return wait_abort_raised(link.abort); }

// Waits a fixed number of ticks while the line keeps being read. No abort
// ends it: an Escape during the wait does not shorten it, and the abort it
// raised stays raised for the next operation. A line that has gone away
// under the port ends it: nobody is left to wait for.
static void serial_sleep_ticks(SerialDriver& d, uint32_t ticks, bool discard) {
    tick_reset();
    uint64_t deadline = tick_deadline_ms(ticks);
    for (;;) {
        serial_pump(d, discard);
        if (tick_count() >= ticks || d.hung_up) break;
        wait_until(serial_rx_source(d), deadline, 0, WaitAbort{});
    }
}

void serial_attach(Link& link, SerialPort* port) {
    serial_close(link);
    link.serial.port = port;
}

const char* serial_default_device(int port) {
    static const char* const devices[5] = {"", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    return port >= 1 && port <= 4 ? devices[port] : "";
}

const char* serial_device_path(const CoreContext& cx, int port) {
    if (port < 1 || port > 4) return "";
    const char* path = core_com_device(cx, port);
    return path[0] ? path : serial_default_device(port);
}

bool serial_is_open(Link& link) {
    serial_pump(link.serial, false);
    return link.serial.port != nullptr;
}

void serial_settle(Link& link) {
    SerialPort* port = link.serial.port;
    if (port && port->settle) port->settle(port);
    serial_pump(link.serial, false);
}

void serial_close(Link& link) {
    SerialDriver& d = link.serial;
    SerialPort* port = d.port;
    d.port = nullptr;
    d.hung_up = false;
    d.gone = SerialFault{};
    d.line_busy_until_us = 0;
    serial_ring_reset(d);
    if (port && port->close) port->close(port);
}

bool serial_hung_up(const Link& link) { return link.serial.hung_up; }

const SerialFault& serial_gone(const Link& link) { return link.serial.gone; }

void serial_listen(Link& link) { link.serial.heard = false; }

bool serial_heard(Link& link) {
    serial_pump(link.serial, false);
    return link.serial.heard;
}

void serial_break(Link& link) {
    SerialDriver& d = link.serial;
    SerialPort* port = d.port;
    if (!port) return;
    port->set_break(port, true);
    serial_sleep_ticks(d, SERIAL_BREAK_TICKS, false);
    port->set_break(port, false);
}

// Bytes handed to the line that, at the line's own rate, cannot have left
// yet: the larger of the kernel's transmit queue and the driver's count of
// line time, so a line whose queue always reads empty (a pseudo-terminal,
// some USB adapters) is paced all the same.
static int serial_queued(const SerialDriver& d, SerialPort* port) {
    int kernel = port->pending_out ? port->pending_out(port) : 0;
    uint64_t now_us = clock_now_ms() * 1000;
    uint64_t own = 0;
    if (d.line_busy_until_us > now_us) own = (d.line_busy_until_us - now_us + SERIAL_BYTE_US - 1) / SERIAL_BYTE_US;
    return kernel > static_cast<int>(own) ? kernel : static_cast<int>(own);
}

// Counts one more byte of line time after the bytes already on their way.
static void serial_count_line_time(SerialDriver& d) {
    uint64_t now_us = clock_now_ms() * 1000;
    uint64_t from = d.line_busy_until_us > now_us ? d.line_busy_until_us : now_us;
    d.line_busy_until_us = from + SERIAL_BYTE_US;
}

int16_t serial_put_byte(Link& link, uint8_t byte) {
    SerialDriver& d = link.serial;
    tick_reset();
    uint64_t limit = tick_deadline_ms(SERIAL_PUT_TICKS);
    for (;;) {
        serial_pump(d, false);
        SerialPort* port = d.port;
        if (serial_aborted(link)) return RES_ABORT;
        if (d.line_error) return RES_SEND_FAIL;
        if (tick_count() >= SERIAL_PUT_TICKS) return RES_SEND_FAIL;
        if (!port) return RES_SEND_FAIL;
        // The cable holds CTS on while the calculator cannot take a byte.
        if (port->modem(port) & MODEM_CTS) {
            uint64_t now = clock_now_ms();
            uint64_t next = now + SERIAL_CTS_POLL_MS < limit ? now + SERIAL_CTS_POLL_MS : limit;
            wait_until(serial_rx_source(d), next, 0, link.abort);
            continue;
        }
        // Bytes are handed over at the pace of the line, so that the
        // limits of what follows count from when they really left.
        int queued = serial_queued(d, port);
        if (queued >= SERIAL_TX_QUEUE_MAX) {
            uint64_t drain_ms = ((queued - SERIAL_TX_QUEUE_MAX / 2) * SERIAL_BYTE_US + 999) / 1000;
            uint64_t next = clock_now_ms() + drain_ms;
            wait_until(serial_rx_source(d), next < limit ? next : limit, 0, link.abort);
            continue;
        }
        int taken = port->write(port, byte);
        if (taken == 1) {
            serial_count_line_time(d);
            return RES_OK;
        }
        if (taken < 0) {
            serial_line_gone(d);
            return RES_SEND_FAIL;
        }
        wait_until(&port->tx, limit, 0, link.abort);
    }
}

int16_t serial_get_byte(Link& link, uint8_t* byte) {
    SerialDriver& d = link.serial;
    tick_reset();
    uint64_t limit = tick_deadline_ms(SERIAL_GET_TICKS);
    int16_t status = RES_RECEIVE_FAIL;
    for (;;) {
        serial_pump(d, false);
        if (serial_aborted(link)) {
            status = RES_ABORT;
            break;
        }
        if (d.line_error) break;
        if (d.head != d.tail) {
            *byte = d.ring[d.tail];
            d.tail = static_cast<uint16_t>((d.tail + 1) & SERIAL_RING_MASK);
            return RES_OK;
        }
        if (tick_count() >= SERIAL_GET_TICKS) break;
        if (!d.port) break;   // the line is gone: nothing more can come
        wait_until(serial_rx_source(d), limit, 0, link.abort);
    }
    // Every failed receive, abort included, puts a BREAK on the line.
    serial_break(link);
    return status;
}

int16_t serial_send(Link& link, const uint8_t* buf, size_t count) {
    // The PC paused about 75 us here for its UART; a kernel driver needs none.
    for (size_t i = 0; i < count; ++i) {
        int16_t r = serial_put_byte(link, buf[i]);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

int16_t serial_receive(Link& link, uint8_t* buf, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int16_t r = serial_get_byte(link, &buf[i]);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

int16_t serial_wait_data(Link& link) {
    SerialDriver& d = link.serial;
    d.silence_ended = false;
    uint64_t deadline = d.silence_limit_ms ? clock_now_ms() + d.silence_limit_ms : WAIT_FOREVER;
    for (;;) {
        serial_pump(d, false);
        if (serial_aborted(link)) return RES_ABORT;
        if (d.head != d.tail) return RES_OK;
        if (!d.port) return RES_RECEIVE_FAIL;   // the line is gone
        int w = wait_until(serial_rx_source(d), deadline, 0, link.abort);
        // Nothing can arrive any more (a test ran out of script): unwind as Escape.
        if (w == WAIT_STARVED) return RES_ABORT;
        if (w == WAIT_TIMEOUT && clock_now_ms() >= deadline) {
            serial_pump(d, false);
            if (d.head != d.tail) return RES_OK;
            d.silence_ended = true;
            return RES_RECEIVE_FAIL;
        }
    }
}

int16_t serial_cable_ok(Link& link) {
    SerialDriver& d = link.serial;
    serial_pump(d, false);
    SerialPort* port = d.port;
    if (!port) return -1;
    return (port->modem(port) & MODEM_DSR) ? 0 : -1;
}

void serial_flush(Link& link) {
    SerialDriver& d = link.serial;
    ++d.flushes;
    // A line that never falls quiet would hold the program here for good;
    // after SERIAL_FLUSH_LIMIT_TICKS the ring is emptied all the same.
    uint64_t give_up = clock_now_ms() + clock_ticks_to_ms(SERIAL_FLUSH_LIMIT_TICKS);
    while (!link_stop_requested(link)) {
        d.activity = 0;
        serial_sleep_ticks(d, SERIAL_QUIET_TICKS, true);
        if (!d.activity || clock_now_ms() >= give_up) break;
    }
    serial_ring_reset(d);
}

void serial_pause(Link& link) {
    if (!link_stop_requested(link)) serial_sleep_ticks(link.serial, SERIAL_PAUSE_TICKS, false);
}

uint16_t serial_waiting(Link& link) {
    SerialDriver& d = link.serial;
    serial_pump(d, false);
    return static_cast<uint16_t>((d.head - d.tail) & SERIAL_RING_MASK);
}

void serial_set_silence_limit(Link& link, uint64_t ms) { link.serial.silence_limit_ms = ms; }

bool serial_silence_ended(const Link& link) { return link.serial.silence_ended; }
