// serial.h: the serial port driver of the calculator link.
//
// Principles of operation: the driver works on the SerialDriver of one
// Link (core/link_line.h), so every line a program holds has its own ring,
// flags and line time, and two lines can be used in turn. Received characters
// are moved from the line into a 32768-byte ring whenever the driver looks
// (every operation below looks first), so the ring plays the part of the
// PC's interrupt-filled buffer: head is the next free slot, tail the next
// byte to read, both wrap with the mask 0x7FFF, and at most 32767 bytes
// wait unread. When the ring is full the driver takes no more bytes: the
// rest stays on the line (in the kernel's buffer) until the reader has made
// room, so a burst longer than the ring loses nothing.
//
// Bytes leave at the line's pace: one is handed over only while fewer than
// 16 are still on their way, counted as the larger of the kernel's transmit
// queue and the line time of the bytes handed over (10 bits each at 9600
// baud), since some lines report an empty queue at all times.
//
// A line that goes away under an open port (a hang-up, an unplugged
// adapter, a network connection closed or lost) is closed at once: what is
// under way fails with its result code, serial_is_open gives false, and the
// next serial_open finds the device again when it is back (connects again).
//
// The device of a port is a path or a network address (tcp:HOST:PORT,
// rfc2217:HOST:PORT): platform/serial_port.h opens either behind one
// interface, and nothing here knows which it has.
//
// The line error is sticky: the error bits of a faulty character (overrun,
// parity, framing, break) stay set until serial_flush or serial_open, and
// while they are set every put and get fails at once. The activity flag is
// set on every received character; serial_flush uses it to find a quiet
// line.
//
// Every time limit counts timer ticks (18.2 per second, platform/clock.h):
// 36 ticks for a byte to arrive, 37 for a byte to leave, a 2-tick quiet line
// in serial_flush, 36 ticks in serial_pause, a 2-tick BREAK after every
// failed receive. Waits block in poll() on the line and the keyboard
// (platform/wait.h); the line's abort (Link::abort: the keyboard's Escape
// while a job has armed it, unless the owner connects a flag of its own)
// ends them with RES_ABORT at once. Fixed waits (the BREAK, the pause, the
// quiet line) are not cut short by the abort; an Escape seen during them is
// kept for the next operation. They end at once on a line that has gone away under the
// port: no calculator is left to give up or to fall quiet.
//
// Interface summary (each call takes the Link of the line):
//   serial_device_path(cx, port)            COM1..COM4 -> the device configured for it
//   serial_settle                           a far end that turns this program away has done it
//   serial_put_byte / serial_get_byte       one byte with its time limit
//   serial_send / serial_receive            a run of bytes, first failure ends it
//   serial_wait_data                        until a byte is there (no limit) or Escape
//   serial_cable_ok                         DSR on (or no modem lines)
//   serial_flush / serial_pause             quiet line and empty ring / 36 ticks
//   serial_heard / serial_listen            did the calculator say anything since
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/frontend.h"
#include "platform/serial_fault.h"

struct Link;
struct SerialPort;

constexpr int SERIAL_RING_SIZE = 32768;
constexpr uint16_t SERIAL_RING_MASK = 0x7FFF;

constexpr uint32_t SERIAL_GET_TICKS = 36;     // a byte must arrive within this
constexpr uint32_t SERIAL_PUT_TICKS = 37;     // a byte must leave before this
constexpr uint32_t SERIAL_QUIET_TICKS = 2;    // serial_flush's quiet line
constexpr uint32_t SERIAL_PAUSE_TICKS = 36;   // serial_pause
constexpr uint32_t SERIAL_BREAK_TICKS = 2;    // BREAK after a failed receive
// At most this many bytes wait in the line's transmit queue, as in a UART's
// FIFO; a byte is handed over only when fewer are waiting.
constexpr int SERIAL_TX_QUEUE_MAX = 16;
// A line that never falls quiet ends serial_flush after this many ticks.
constexpr uint32_t SERIAL_FLUSH_LIMIT_TICKS = 182;

// One line's driver state (a member of its Link).
struct SerialDriver {
    SerialPort* port;     // nullptr while closed
    bool hung_up;         // the line went away and the port was closed for it
    SerialFault gone;     // why, when the line can tell (a network port); kind NONE for a hang-up
    uint64_t line_busy_until_us;   // when the bytes handed over will have left, at 9600 baud
    uint16_t head;        // next free slot
    uint16_t tail;        // next byte to read
    uint8_t line_error;   // LINE_* bits of the last faulty character, sticky
    uint8_t activity;     // 0xFF after any received character
    bool heard;           // a character came since serial_listen
    uint32_t flushes;     // serial_flush calls so far
    uint64_t silence_limit_ms;   // the longest serial_wait_data waits (0: no limit)
    bool silence_ended;   // the last serial_wait_data ended at that limit
    uint8_t ring[SERIAL_RING_SIZE];
};

// The device behind COMport (1..4): the one the configuration maps to it, else /dev/ttyS<port-1>.
const char* serial_device_path(const CoreContext& cx, int port);
// The device of COMn when none is set: /dev/ttyS0 .. /dev/ttyS3 ("" outside 1..4).
const char* serial_default_device(int port);

// Puts port (may be nullptr) under the driver of link, an empty ring and no
// error; the port the link had is closed.
void serial_attach(Link& link, SerialPort* port);
// Gives true while the line is open (after looking whether it went away).
bool serial_is_open(Link& link);
// Waits, on a line just opened, until its far end can no longer turn this
// program away (a network server that serves another client closes a new
// connection at once), so that serial_is_open tells; a local line gives
// back at once. Opening does not wait for it: an owner that must know
// before it goes on (a dialog's port check) asks.
void serial_settle(Link& link);
// Puts the line back as it was found and closes it; the link stays, closed.
void serial_close(Link& link);

// Hands one byte to the line: RES_OK, RES_SEND_FAIL (time-out, line error,
// line gone) or RES_ABORT.
int16_t serial_put_byte(Link& link, uint8_t byte);
// Takes one byte from the ring into *byte: RES_OK, RES_RECEIVE_FAIL
// (time-out, line error) or RES_ABORT.
int16_t serial_get_byte(Link& link, uint8_t* byte);
// Sends count bytes: RES_OK, or the first failing serial_put_byte result.
int16_t serial_send(Link& link, const uint8_t* buf, size_t count);
// Receives count bytes: RES_OK, or the first failing status (bytes received so far stay).
int16_t serial_receive(Link& link, uint8_t* buf, size_t count);
// Waits until the ring holds a byte, without a time limit unless the
// owner set one (serial_set_silence_limit): RES_OK, RES_ABORT, RES_RECEIVE_FAIL when the
// line is gone or the silence lasted the whole limit (serial_silence_ended
// tells which; no BREAK is sent for it: nothing was under way).
int16_t serial_wait_data(Link& link);
// Gives 0 when the cable is present (DSR on, or a line without modem lines), else -1.
int16_t serial_cable_ok(Link& link);
// Waits for a 2-tick quiet line, then empties the ring and clears the line error.
void serial_flush(Link& link);
// Waits 36 ticks.
void serial_pause(Link& link);
// Holds the transmit line in the break state for 2 ticks.
void serial_break(Link& link);
// Gives the number of bytes waiting in the ring (after looking at the line).
uint16_t serial_waiting(Link& link);
// Forgets what the line has said so far (serial_heard turns false).
void serial_listen(Link& link);
// True when a character (or a faulty one) came since serial_listen, even
// when a flush has thrown it away since.
bool serial_heard(Link& link);
// True when the line went away under the open port (hang-up, unplugged,
// a network connection closed or lost).
bool serial_hung_up(const Link& link);
// Why, when the line could tell (a network port's connection closed by the
// server or lost); kind SERIAL_FAULT_NONE for a local line's hang-up.
const SerialFault& serial_gone(const Link& link);
// Limits every later serial_wait_data to ms of silence (0: no limit).
void serial_set_silence_limit(Link& link, uint64_t ms);
// True when the last serial_wait_data ended because the silence lasted its limit.
bool serial_silence_ended(const Link& link);
