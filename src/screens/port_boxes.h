// port_boxes.h: the two message boxes of a port that cannot be used.
//
// Both use the 40 x 7 error window, cleared in WHITE on RED and shown at
// screen column 20, row 14: the beep, the text, then any key closes it.
// Send, Receive, CopyDisplay and System Setup show them.
//
// The full-screen program's line is one Link held here: opened from the
// device of the COM port in use at start-up, by System Setup and by the
// port check after a failure or a line gone away, closed at shutdown.
#pragma once
#include "platform/serial_fault.h"

struct Link;
struct SerialPort;

// The detail lines of the unavailable-port box: window column and width,
// and the row of the holder's line.
constexpr int PORT_DETAIL_COL = 2;
constexpr int PORT_DETAIL_WIDTH = 36;
constexpr int PORT_HOLDER_ROW = 5;

// "COM PORT #n is unavailable." for COM port n; when the last failed
// port_open was for port n, a line below it gives the device and the
// system's reason ("/dev/ttyUSB0: not in group dialout"), and for a port
// in use the box's last line names the holder's program and the lock file
// that named it ("minicom; lock file /var/lock/LCK..ttyUSB0", "sleep;
// stale? remove ..." when that program does not have the device open).
void port_unavailable_box(int port);
// "Interface cable is not properly connected." when serial_cable_ok fails.
void port_boxes_cable();

// The checks every link screen makes before it starts, and Send and
// CopyDisplay again before each job they start: the port must be
// open (a port that is not, or whose line went away, is opened again, and
// a network server is given its first moments to turn the program away;
// if that fails, port_unavailable_box with the live port number) and the
// cable present (else port_boxes_cable). Gives 0 when both hold, -1 after a box.
int port_check_with_boxes();

// The screens' line (closed while no port is open).
Link& port_link();
// Opens COMport (1..4) on the device the settings map to it, in place of
// the line held: 0, or -1 with the line held as it was and the reason
// kept for the unavailable-port box (port_open_failure).
int port_open(int port);
// Puts the line back as it was found and closes it.
void port_close();
// Puts an already opened port under the screens as their line (tests).
void port_attach(SerialPort* port);

// Why the last port_open failed: port 0 after one that succeeded; path is
// the device it tried.
struct PortOpenFailure {
    int port;
    const char* path;
    SerialFault fault;
};
const PortOpenFailure* port_open_failure();
