// serial_fault.h: why a serial device could not be opened for the link, in
// words a person can act on.
//
// Principles of operation: opening a line (serial_port_open_tty) fills a
// SerialFault with what stood in the way: no such device, no permission
// (with the group that may use the device, when joining it would help),
// not a terminal line, in use by another program (with its PID when it can
// be found), a lock file's name that holds something else (its path and
// kind), settings refused, or another system error. The texts come in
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

enum SerialFaultKind {
    SERIAL_FAULT_NONE,
    SERIAL_FAULT_NO_DEVICE,    // nothing there, or a device node without hardware behind it
    SERIAL_FAULT_PERMISSION,   // group: the group whose members may use it, when that would help
    SERIAL_FAULT_NOT_TTY,      // a file, a directory, a pipe: not a terminal line
    SERIAL_FAULT_IN_USE,       // pid: the program holding it, 0 when unknown
    SERIAL_FAULT_SETTINGS,     // the line refuses 9600 baud, 8 data bits, no parity, 1 stop bit
    SERIAL_FAULT_LOCK_FILE,    // lock_path, lock_type: the lock file's name holds no lock file
    SERIAL_FAULT_OTHER,        // err: the system's error number
};

struct SerialFault {
    SerialFaultKind kind;
    int err;          // errno of the failing call (0 when none)
    pid_t pid;        // SERIAL_FAULT_IN_USE: the holder, 0 when unknown
    char group[64];   // SERIAL_FAULT_PERMISSION: the owning group to join, "" when joining would not help
    char lock_path[512];     // SERIAL_FAULT_LOCK_FILE: the lock file's path
    const char* lock_type;   // SERIAL_FAULT_LOCK_FILE: what stands there ("a FIFO", ...)
};

// Fills f from the errno of a failed open of path.
void serial_fault_from_open(SerialFault* f, const char* path, int err);
// Sets f to "in use" by pid (0 when unknown).
void serial_fault_in_use(SerialFault* f, pid_t pid);
// Sets f to "the lock file's name holds no lock file": its path and what it is.
void serial_fault_lock_file(SerialFault* f, const char* lock_path, const char* type);

// The reason without the path: the full form for standard error, or the
// brief form for a message box line. Gives out.
const char* serial_fault_text(const SerialFault* f, bool brief, char* out, size_t size);
// "path: brief reason", at most width characters (the path shortened at
// its start with "..." when the whole does not fit). Gives out.
const char* serial_fault_line(const char* path, const SerialFault* f, int width, char* out, size_t size);

// Opens path as the link would, closes it again at once, and gives its
// fault (SERIAL_FAULT_NONE when it would open).
SerialFault serial_fault_of_path(const char* path);
