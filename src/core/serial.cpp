// serial.cpp: the link's serial driver over a SerialPort.
//
// The driver keeps the PC's model (ring, sticky line error, activity flag,
// tick-bounded byte operations) and asks the SerialPort underneath only for
// non-blocking reads and writes, the modem lines and the break signal.
// serial_pump stands in for the receive interrupt: it runs at the start of
// every operation and after every wait, and moves whatever the line holds
// into the ring.
#include "core/serial.h"

#include <cstdio>

#include "core/result.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/serial_port.h"
#include "platform/wait.h"


SerialDriver g_serial;

// While CTS holds the line, it is looked at again after this many ms.
static constexpr uint64_t SERIAL_CTS_POLL_MS = 5;
// The line time of one byte at 9600 baud (10 bits), in microseconds.
static constexpr uint64_t SERIAL_BYTE_US = 1042;

static uint16_t serial_free_slots() {
    return static_cast<uint16_t>((g_serial.tail - g_serial.head - 1) & SERIAL_RING_MASK);
}

static void serial_ring_reset() {
    g_serial.head = 0;
    g_serial.tail = 0;
    g_serial.line_error = 0;
    g_serial.activity = 0;
}

// The line went away under an open port (a hang-up, an unplugged adapter:
// EIO, ENXIO): the port is closed at once, so the device and its locks are
// free for the next serial_open; what the ring holds can still be read.
static void serial_line_gone() {
    SerialPort* port = g_serial.port;
    g_serial.port = nullptr;
    g_serial.hung_up = true;
    g_serial.gone = SerialFault{};
    if (port && port->why_gone) port->why_gone(port, &g_serial.gone);
    if (port && port->close) port->close(port);
}

// Moves what the line holds into the ring. With discard, a full ring is
// emptied to make room (serial_flush throws the bytes away anyway);
// otherwise a full ring takes nothing more: the rest waits on the line (in
// the kernel's buffer), where no byte is lost, until the reader makes room.
static void serial_pump(bool discard) {
    SerialPort* port = g_serial.port;
    if (!port) return;
    for (;;) {
        uint16_t room = serial_free_slots();
        if (room == 0) {
            if (!discard) return;
            g_serial.head = g_serial.tail = 0;
            continue;
        }
        uint8_t chunk[512];
        int want = room < sizeof chunk ? room : static_cast<int>(sizeof chunk);
        uint8_t errors = 0;
        int n = port->read(port, chunk, want, &errors);
        if (n < 0) {
            serial_line_gone();
            return;
        }
        if (errors) {
            g_serial.line_error = errors;
            g_serial.activity = 0xFF;
        }
        for (int i = 0; i < n; ++i) {
            g_serial.ring[g_serial.head] = chunk[i];
            g_serial.head = static_cast<uint16_t>((g_serial.head + 1) & SERIAL_RING_MASK);
        }
        if (n > 0) g_serial.activity = 0xFF;
        if (n < want) return;
    }
}

// The wait source for reception, or none when the line cannot give more.
static const WaitSource* serial_rx_source() {
    if (!g_serial.port || serial_free_slots() == 0) return nullptr;
    return &g_serial.port->rx;
}

static bool serial_aborted() { return g_abort_armed && g_user_abort; }

// Waits a fixed number of ticks while the line keeps being read. An Escape
// during the wait does not shorten it; the abort stays raised afterwards.
static void serial_sleep_ticks(uint32_t ticks, bool discard) {
    uint8_t raised = g_user_abort;
    g_user_abort = 0;
    tick_reset();
    uint64_t deadline = tick_deadline_ms(ticks);
    for (;;) {
        serial_pump(discard);
        if (tick_count() >= ticks) break;
        if (wait_until(serial_rx_source(), deadline, 0) == WAIT_ABORT) {
            raised = 1;
            g_user_abort = 0;
        }
    }
    g_user_abort = static_cast<uint8_t>(raised | g_user_abort);
}

int serial_attach(SerialPort* port) {
    if (g_serial.port) serial_close();
    g_serial.port = port;
    g_serial.hung_up = false;
    g_serial.gone = SerialFault{};
    g_serial.line_busy_until_us = 0;
    serial_ring_reset();
    return port ? 0 : -1;
}

// What the last failed serial_open found.
static SerialOpenFailure g_open_failure;
static char g_open_failure_path[SERIAL_OPEN_PATH_MAX];

const SerialOpenFailure* serial_open_failure() { return &g_open_failure; }

const char* serial_default_device(int port) {
    static const char* const devices[5] = {"", "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
    return port >= 1 && port <= 4 ? devices[port] : "";
}

const char* serial_device_path(const CoreContext& cx, int port) {
    if (port < 1 || port > 4) return "";
    const char* path = core_com_device(cx, port);
    return path[0] ? path : serial_default_device(port);
}

int serial_open(const CoreContext& cx, int port) {
    g_open_failure = SerialOpenFailure{port, "", SerialFault{}};
    if (port < 1 || port > 4) {
        g_open_failure.fault.kind = SERIAL_FAULT_NO_DEVICE;
        return -1;
    }
    const char* path = serial_device_path(cx, port);
    // The port in use is given up only for one that did open; but the same
    // device is closed first, or putting it back as found would undo the
    // settings of the new opening (and its locks would refuse this one).
    if (serial_port_is_device(g_serial.port, path)) serial_close();
    SerialPort* opened = serial_port_open(path, &g_open_failure.fault);
    if (!opened) {
        std::snprintf(g_open_failure_path, sizeof g_open_failure_path, "%s", path);
        g_open_failure.path = g_open_failure_path;
        return -1;
    }
    g_open_failure.port = 0;
    return serial_attach(opened);
}

bool serial_is_open() {
    serial_pump(false);
    return g_serial.port != nullptr;
}

void serial_close() {
    SerialPort* port = g_serial.port;
    g_serial.port = nullptr;
    g_serial.hung_up = false;
    serial_ring_reset();
    if (port && port->close) port->close(port);
}

void serial_break() {
    SerialPort* port = g_serial.port;
    if (!port) return;
    port->set_break(port, true);
    serial_sleep_ticks(SERIAL_BREAK_TICKS, false);
    port->set_break(port, false);
}

// Bytes handed to the line that, at the line's own rate, cannot have left
// yet: the larger of the kernel's transmit queue and the driver's count of
// line time, so a line whose queue always reads empty (a pseudo-terminal,
// some USB adapters) is paced all the same.
static int serial_queued(SerialPort* port) {
    int kernel = port->pending_out ? port->pending_out(port) : 0;
    uint64_t now_us = clock_now_ms() * 1000;
    uint64_t own = 0;
    if (g_serial.line_busy_until_us > now_us)
        own = (g_serial.line_busy_until_us - now_us + SERIAL_BYTE_US - 1) / SERIAL_BYTE_US;
    return kernel > static_cast<int>(own) ? kernel : static_cast<int>(own);
}

// Counts one more byte of line time after the bytes already on their way.
static void serial_count_line_time() {
    uint64_t now_us = clock_now_ms() * 1000;
    uint64_t from = g_serial.line_busy_until_us > now_us ? g_serial.line_busy_until_us : now_us;
    g_serial.line_busy_until_us = from + SERIAL_BYTE_US;
}

int16_t serial_put_byte(uint8_t byte) {
    tick_reset();
    uint64_t limit = tick_deadline_ms(SERIAL_PUT_TICKS);
    for (;;) {
        serial_pump(false);
        SerialPort* port = g_serial.port;
        if (serial_aborted()) return RES_ABORT;
        if (g_serial.line_error) return RES_SEND_FAIL;
        if (tick_count() >= SERIAL_PUT_TICKS) return RES_SEND_FAIL;
        if (!port) return RES_SEND_FAIL;
        // The cable holds CTS on while the calculator cannot take a byte.
        if (port->modem(port) & MODEM_CTS) {
            uint64_t now = clock_now_ms();
            uint64_t next = now + SERIAL_CTS_POLL_MS < limit ? now + SERIAL_CTS_POLL_MS : limit;
            wait_until(serial_rx_source(), next, 0);
            continue;
        }
        // Bytes are handed over at the pace of the line, so that the
        // limits of what follows count from when they really left.
        int queued = serial_queued(port);
        if (queued >= SERIAL_TX_QUEUE_MAX) {
            uint64_t drain_ms = ((queued - SERIAL_TX_QUEUE_MAX / 2) * SERIAL_BYTE_US + 999) / 1000;
            uint64_t next = clock_now_ms() + drain_ms;
            wait_until(serial_rx_source(), next < limit ? next : limit, 0);
            continue;
        }
        int taken = port->write(port, byte);
        if (taken == 1) {
            serial_count_line_time();
            return RES_OK;
        }
        if (taken < 0) {
            serial_line_gone();
            return RES_SEND_FAIL;
        }
        wait_until(&port->tx, limit, 0);
    }
}

int16_t serial_get_byte(uint8_t* byte) {
    tick_reset();
    uint64_t limit = tick_deadline_ms(SERIAL_GET_TICKS);
    int16_t status = RES_RECEIVE_FAIL;
    for (;;) {
        serial_pump(false);
        if (serial_aborted()) {
            status = RES_ABORT;
            break;
        }
        if (g_serial.line_error) break;
        if (g_serial.head != g_serial.tail) {
            *byte = g_serial.ring[g_serial.tail];
            g_serial.tail = static_cast<uint16_t>((g_serial.tail + 1) & SERIAL_RING_MASK);
            return RES_OK;
        }
        if (tick_count() >= SERIAL_GET_TICKS) break;
        if (!g_serial.port) break;   // the line is gone: nothing more can come
        wait_until(serial_rx_source(), limit, 0);
    }
    // Every failed receive, abort included, puts a BREAK on the line.
    serial_break();
    return status;
}

int16_t serial_send(const uint8_t* buf, size_t count) {
    // The PC paused about 75 us here for its UART; a kernel driver needs none.
    for (size_t i = 0; i < count; ++i) {
        int16_t r = serial_put_byte(buf[i]);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

int16_t serial_receive(uint8_t* buf, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        int16_t r = serial_get_byte(&buf[i]);
        if (r != RES_OK) return r;
    }
    return RES_OK;
}

int16_t serial_wait_data() {
    for (;;) {
        serial_pump(false);
        if (serial_aborted()) return RES_ABORT;
        if (g_serial.head != g_serial.tail) return RES_OK;
        if (!g_serial.port) return RES_RECEIVE_FAIL;   // the line is gone
        // Nothing can arrive any more (a test ran out of script): unwind as Escape.
        if (wait_until(serial_rx_source(), WAIT_FOREVER, 0) == WAIT_STARVED) return RES_ABORT;
    }
}

int16_t serial_cable_ok() {
    serial_pump(false);
    SerialPort* port = g_serial.port;
    if (!port) return -1;
    return (port->modem(port) & MODEM_DSR) ? 0 : -1;
}

void serial_flush() {
    // A line that never falls quiet would hold the program here for good;
    // after SERIAL_FLUSH_LIMIT_TICKS the ring is emptied all the same.
    uint64_t give_up = clock_now_ms() + clock_ticks_to_ms(SERIAL_FLUSH_LIMIT_TICKS);
    // A front end told to stop (g_abort_requested) does not wait for the calculator.
    while (!g_abort_requested) {
        g_serial.activity = 0;
        serial_sleep_ticks(SERIAL_QUIET_TICKS, true);
        if (!g_serial.activity || clock_now_ms() >= give_up) break;
    }
    serial_ring_reset();
}

void serial_pause() {
    if (!g_abort_requested) serial_sleep_ticks(SERIAL_PAUSE_TICKS, false);
}

uint16_t serial_waiting() {
    serial_pump(false);
    return static_cast<uint16_t>((g_serial.head - g_serial.tail) & SERIAL_RING_MASK);
}
