// link_line.h: one calculator line, the Link, and its factory.
//
// Principles of operation: everything that belongs to one serial line
// lives in one Link: the serial driver (ring, activity flag, sticky line
// error, line time, the port underneath), the receiver, the progress
// observer of long payloads, the transfer's data buffer (the file being
// sent, the variables received, the screen image) and its abort state: the
// abort its waits end on and the owner's request to stop. Every
// serial_*, link_* and receive_* call takes the Link it works on, so a
// program may hold several lines and use them in turn (one thread: a call
// runs to its end on its own line).
//
// The abort: a wait of the line (a byte to come or to leave, the first
// byte of a transmission, the time between screen copies) ends with
// RES_ABORT as soon as the Link's abort is raised, and only its own. A new
// Link takes the keyboard's user abort (platform/keyboard.h: Escape while
// a job has armed the watcher, the command line's Ctrl-C), which is what
// both front ends want for their one line; an owner that holds several
// lines and must stop one alone points Link::abort at a flag of its own
// (WaitAbort{&flag, nullptr}), and raising it ends that line's transfer
// while the others go on.
//
// A Link is made by link_open from a device string, which goes as it is
// to the platform's one opening of a line (serial_port_open): a terminal
// device path, or a network address (tcp:HOST:PORT, rfc2217://HOST:PORT)
// that the platform connects; nothing here knows which it has. The owner
// closes it with link_close, which puts the line back as it was found.
// link_attach puts an already opened SerialPort (a test's scripted
// calculator) under a new Link the same way.
//
// The line may go away under an open Link (a hang-up, an unplugged
// adapter, a network connection closed or lost): the driver closes the
// port at once and the Link stays, closed (serial_is_open false,
// serial_hung_up true, serial_gone the reason a network port gives), until
// its owner closes it and opens the device again.
//
// Interface summary:
//   link_open(device, fault) / link_attach(port)   a new Link, or nullptr
//   link_close(link)                               the line back as found, the Link gone
//   link_device(link)                              the device string it was opened with
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/link.h"
#include "core/receive_next.h"
#include "core/serial.h"
#include "core/varfile.h"
#include "platform/serial_fault.h"
#include "platform/wait.h"

constexpr size_t LINK_DEVICE_MAX = 4096;

struct Link {
    SerialDriver serial;
    Receiver receiver;
    LinkProgress progress;   // nullptr: nobody listens (link_set_progress)
    void* progress_ctx;
    // What ends the line's waits with RES_ABORT (see above): the keyboard's
    // user abort unless the owner connects another.
    WaitAbort abort;
    // The owner's request to stop (the command line's Ctrl-C), or nullptr:
    // while it reads non-zero, serial_flush and serial_pause do not wait
    // for the calculator.
    const volatile uint8_t* stop;
    char device[LINK_DEVICE_MAX];   // as given to link_open ("" for link_attach)
    DataBuffer data;                 // what the transfer in progress moves
};

// Opens the line the device string names for the link: a new Link, or
// nullptr with *fault (when given) saying why (no such device, no
// permission, not a terminal line, in use, settings refused; refused,
// unknown host, timed out and the others of a network port).
Link* link_open(const char* device, SerialFault* fault = nullptr);
// Puts an already opened port under a new Link (device: for messages).
Link* link_attach(SerialPort* port, const char* device = "");
// Puts the line back as it was found, closes it and frees the Link (nullptr: nothing).
void link_close(Link* link);
// The device string the Link was opened with.
const char* link_device(const Link& link);
// True when the link's line is open on the device path names (under any of its names).
bool link_is_device(const Link& link, const char* path);
// True once the owner asked the line to stop (Link::stop reads non-zero):
// no job starts anything more on it then.
bool link_stop_requested(const Link& link);
