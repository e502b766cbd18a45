// serial_fault.h: why a serial device could not be opened for the link, in
// words a person can act on.
//
// Principles of operation: opening a line (serial_port_open) fills a
// SerialFault with what stood in the way: no such device, no permission
// (with the group that may use the device, when joining it would help),
// not a terminal line, in use by another program (with its PID and program
// name when they can be found, and the lock file that named it, with
// whether that program has the device open), a lock file's name that holds something else (its path and
// kind), settings refused, or another system error; for a port on
// another machine (platform/net_port.h) a malformed address, an unknown
// host, a refused connection, no route, no answer in time, a server that
// will not speak the COM-PORT-OPTION or closes at once (another client has
// the port), an opening the user stopped. A line that went away under an
// open port has a reason too: a
// network connection closed or lost. The texts come in
// two forms: a full one for standard error and the command line ("permission
// denied: /dev/ttyUSB0 belongs to the group dialout; ...") and a brief one
// that fits one line of a 40-column message box ("not in group dialout").
//
// serial_fault_line gives "DEVICE: brief reason" cut to a width, the path
// shortened at its start when it must be; serial_fault_of_path tries a path
// as the link would open it and gives its fault, so any front end can say
// why a device is no good before it starts a job.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

enum SerialFaultKind {
    SERIAL_FAULT_NONE,
    SERIAL_FAULT_NO_DEVICE,    // nothing there, or a device node without hardware behind it
    SERIAL_FAULT_PERMISSION,   // group: the group whose members may use it, when that would help
    SERIAL_FAULT_NOT_TTY,      // a file, a directory, a pipe: not a terminal line
    SERIAL_FAULT_IN_USE,       // pid: the program holding it, 0 when unknown
    SERIAL_FAULT_SETTINGS,     // the line refuses 9600 baud, 8 data bits, no parity, 1 stop bit
    SERIAL_FAULT_LOCK_FILE,    // lock_path, lock_type: the lock file's name holds no lock file
    SERIAL_FAULT_OTHER,        // err: the system's error number
    SERIAL_FAULT_NET_ADDRESS,        // what: what is wrong with the network address
    SERIAL_FAULT_NET_UNKNOWN_HOST,   // the host name does not resolve
    SERIAL_FAULT_NET_LOOKUP,         // err: the name lookup failed otherwise (an EAI_ code)
    SERIAL_FAULT_NET_REFUSED,        // nothing listens on that port
    SERIAL_FAULT_NET_NO_ROUTE,       // err: ENETUNREACH or EHOSTUNREACH
    SERIAL_FAULT_NET_TIMEOUT,        // no answer to the connection within its time limit
    SERIAL_FAULT_NET_NO_COM_PORT,    // the server refuses the COM-PORT-OPTION, or never answers it
    SERIAL_FAULT_NET_IN_USE,         // the server closed the connection at once
    SERIAL_FAULT_NET_DROPPED,        // err: the connection went away (0: closed by the server)
    SERIAL_FAULT_NET_UNSUPPORTED,    // this program was built without network ports
    SERIAL_FAULT_NET_STOPPED,        // the user stopped the opening (Escape, Ctrl-C)
};

struct SerialFault {
    SerialFaultKind kind;
    int err;          // errno of the failing call (0 when none)
    pid_t pid;        // SERIAL_FAULT_IN_USE: the holder, 0 when unknown
    char group[64];   // SERIAL_FAULT_PERMISSION: the owning group to join, "" when joining would not help
    char lock_path[512];     // SERIAL_FAULT_LOCK_FILE: the lock file's path; SERIAL_FAULT_IN_USE: the lock
                             // file the PID was read from ("" for an flock's owner or none)
    const char* lock_type;   // SERIAL_FAULT_LOCK_FILE: what stands there ("a FIFO", ...)
    const char* what;        // SERIAL_FAULT_NET_ADDRESS: a static text
    char program[16];        // SERIAL_FAULT_IN_USE: the holder's program (/proc/PID/comm, printable ASCII), "" unknown
    int8_t holds_device;     // SERIAL_FAULT_IN_USE by a lock file: 1 its PID has the device open, 0 it has
                             // not, -1 that cannot be seen (another user's process)
};

struct SerialLockHolder;   // platform/serial_lock.h

// Fills f from the errno of a failed open of path.
void serial_fault_from_open(SerialFault* f, const char* path, int err);
// Sets f to "in use" by the holder of the device at path (pid 0 when
// unknown): its program's name and, for a PID read from a lock file, that
// file and whether the PID has the device open.
void serial_fault_in_use(SerialFault* f, const char* path, const SerialLockHolder& holder);
// Sets f to "the lock file's name holds no lock file": its path and what it is.
void serial_fault_lock_file(SerialFault* f, const char* lock_path, const char* type);

// The reason without the path: the full form for standard error, or the
// brief form for a message box line. Gives out.
const char* serial_fault_text(const SerialFault* f, bool brief, char* out, size_t size);
// "path: brief reason", at most width characters (the path shortened at
// its start with "..." when the whole does not fit). Gives out.
const char* serial_fault_line(const char* path, const SerialFault* f, int width, char* out, size_t size);
// The second line of an "in use" (beside serial_fault_line's "path: in use
// by PID n"), at most width characters: the holder's program and, when a
// lock file gave its PID, that file: "minicom; lock file
// /var/lock/LCK..ttyUSB0", "sleep; stale? remove /var/lock/LCK..ttyUSB0"
// when that PID has not the device open, "program: minicom" for an flock's
// owner; the program is left out when the path does not fit beside it, and
// the path shortened at its start when it does not fit alone; "" when
// nothing is known of the holder, and for any other fault. Gives out.
const char* serial_fault_holder_line(const SerialFault* f, int width, char* out, size_t size);

// Sets f to kind with the error number err.
void serial_fault_set(SerialFault* f, SerialFaultKind kind, int err = 0);

// Opens path as the link would, closes it again at once, and gives its
// fault (SERIAL_FAULT_NONE when it would open). A network port is given
// its first moments, in which a server that serves another client turns
// this one away ("in use").
SerialFault serial_fault_of_path(const char* path);
