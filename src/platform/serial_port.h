// serial_port.h: one serial line as the link driver sees it.
//
// Principles of operation: the link driver (core/serial.cpp) keeps the PC's
// model of a UART: a receive ring filled "by the interrupt", a sticky line
// error, a transmit register it writes one byte at a time, and the modem
// status lines. A SerialPort is the small set of operations that model
// needs from whatever is underneath: a non-blocking read that also reports
// the line errors seen among the received characters, a non-blocking write
// of one byte, the modem status bits, the break signal, and two wait
// sources (data to read, room to write) for the waits of platform/wait.h.
//
// serial_port_open_tty puts a terminal device (a real UART, a USB adapter, a
// pseudo-terminal) behind that interface with termios: 9600 baud, 8 data
// bits, no parity, 1 stop bit, raw, no flow control. Its settings live in
// one record with three copies (as found, as wanted, as now in force); the
// found copy and the modem lines are put back on close, at exit and by
// serial_port_reset_all, which is safe to call from a signal handler.
//
// The kernel keeps a transmit queue of its own (4096 bytes in a UART
// driver: over 4 s at 9600 baud); pending_out tells how much of it is still
// waiting, so that the driver can hand over bytes at the pace of the line
// as the PC did, and its time limits count from the moment bytes left.
//
// Line errors come from the kernel's error counters when the driver keeps
// them, and from error marking in the byte stream (a faulty character
// arrives as 0xFF 0x00 c, a real 0xFF as 0xFF 0xFF) in every case; marked
// characters are dropped like the UART's faulty ones. A line without modem
// control (a pseudo-terminal, an adapter without the lines) reports DSR on
// and CTS off: cable present and clear to send.
//
// While a line is open it is ours alone: see serial_port_open_tty below and
// platform/serial_lock.h; platform/serial_fault.h words why a device would
// not open.
//
// serial_port_open is the one way in from a device string: a path is a
// terminal device, a network address (platform/net_address.h) a port on
// another machine (platform/net_port.h), which the layers above use alike.
//
// Tests put a scripted calculator behind the same interface
// (tests/support/scripted_peer.h).
#pragma once
#include <cstdint>

#include "platform/serial_fault.h"
#include "platform/wait.h"

// Line-error bits, as the UART's line status register gives them.
enum : uint8_t {
    LINE_OVERRUN = 0x02,
    LINE_PARITY = 0x04,
    LINE_FRAMING = 0x08,
    LINE_BREAK = 0x10,
    LINE_ERROR_MASK = 0x1E,
};

// Modem status bits, as the UART's modem status register gives them.
enum : uint8_t {
    MODEM_CTS = 0x10,
    MODEM_DSR = 0x20,
};

struct SerialPort {
    // Moves up to max received characters into buf without blocking and
    // gives their count; error bits of dropped faulty characters are ORed
    // into *errors. Gives -1 once the line has gone away (hang-up).
    int (*read)(SerialPort* port, uint8_t* buf, int max, uint8_t* errors);
    // Hands one byte to the line without blocking: 1 taken, 0 not now, -1 failed.
    int (*write)(SerialPort* port, uint8_t byte);
    // Bytes handed over but not yet sent on the line (0 when the line
    // cannot tell, or nullptr).
    int (*pending_out)(SerialPort* port);
    // The modem status bits (MODEM_CTS, MODEM_DSR).
    uint8_t (*modem)(SerialPort* port);
    // Starts (on) or ends the break state of the transmit line.
    void (*set_break)(SerialPort* port, bool on);
    void (*close)(SerialPort* port);
    // Why the line went away, once read or write gave -1 (nullptr: a hang-up
    // of a local line, which needs no more words).
    void (*why_gone)(SerialPort* port, SerialFault* fault);
    // Waits, on a line whose far end may still turn this program away (a
    // network server in the first moments of a connection), until it has
    // done so or no longer can: the next read then gives -1 if it did.
    // What comes meanwhile is kept for read. nullptr: no such far end.
    void (*settle)(SerialPort* port);
    WaitSource rx;   // ready when read has something to give
    WaitSource tx;   // ready when write can take a byte
    void* ctx;
};

// Opens the line that device names, a terminal device or a network port:
// the port, or nullptr with *fault (when given) saying why.
SerialPort* serial_port_open(const char* device, SerialFault* fault = nullptr);

// Opens a terminal device for the link and takes it for this program alone
// (flock, UUCP lock file, TIOCEXCL): the port, or nullptr when the path does
// not exist, may not be opened, is not a terminal line, is in use by another
// program or refuses the settings; *fault (when given) says which.
SerialPort* serial_port_open_tty(const char* path, SerialFault* fault = nullptr);

// Decodes the error marks of the byte stream: n raw bytes become at most n
// characters in out; faulty ones are dropped and their bits ORed into
// *errors. *state carries a mark split between two reads (0 at open).
// Gives the number of characters.
int serial_port_unmark(uint8_t* state, const uint8_t* raw, int n, uint8_t* out, uint8_t* errors);

// Gives true when port is the line that path names: a terminal line opened
// on the same device under any name, or a network port on the same address.
bool serial_port_is_device(const SerialPort* port, const char* path);

// Restores every open terminal line to its settings as found; async-signal-safe.
void serial_port_reset_all();
