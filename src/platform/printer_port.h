// printer_port.h: the first parallel port (LPT1) as the PC's BIOS printer
// service showed it: one call that sends a byte, one that reads the status.
//
// Principles of operation: the port is a target named by its caller
// (printer_port_set_target; the application's --lpt1=TARGET):
//   - a printer device (/dev/usb/lp0, /dev/lp0): bytes are written to it and
//     its status comes from the LPGETSTATUS ioctl, mapped to the BIOS bits;
//     a character device or FIFO without that ioctl counts as selected;
//   - a regular file (or a name that does not exist yet): each job appends to
//     it; it is always ready; a job whose writing fails leaves it as it was
//     before the job (cut back, or removed when the job made it);
//   - "|command": each job starts the command through /bin/sh with the job's
//     bytes on its standard input (its output goes where
//     printer_port_set_messages says, else to /dev/null); it is ready
//     while the command runs, and a command that ends before the job does is
//     an I/O error, as is one that ends with a failing status, by a signal,
//     or leaving part of the job unread in its pipe;
//   - empty: no printer; the status says not selected.
// The target is opened by the first status read or byte of a job and closed
// by printer_port_close() at the job's end; one that cannot be opened is
// tried again at every status read.
//
// The status byte keeps the BIOS meaning of bits 01h (time-out), 08h (I/O
// error), 10h (selected) and 20h (out of paper). A byte that the target
// cannot take at once is waited for in platform/wait.h with the printer
// time-out as limit, so the wait blocks in poll(), the screen stays drawn
// and Escape ends it when the user abort is armed; a wait that ends without
// the byte taken reports the time-out bit, as the BIOS did.
//
// Tests replace the target by a backend of their own (printer_port_set_backend).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wait.h"

enum : uint8_t {
    PRN_TIMEOUT = 0x01,
    PRN_IO_ERROR = 0x08,
    PRN_SELECTED = 0x10,
    PRN_OUT_OF_PAPER = 0x20,
};

// How long a byte may wait before the port reports a time-out.
constexpr uint64_t PRINTER_TIMEOUT_MS = 20000;

// A printer target. status() gives the BIOS bits (08h, 10h, 20h); write()
// gives 1 when the byte was taken, 0 when it cannot be taken now (the port
// then waits on source), -1 when it is refused (status() tells why);
// close() ends the job and gives 0, or -1 when the job's output was lost.
struct PrinterBackend {
    uint8_t (*status)(void* ctx);
    int (*write)(void* ctx, uint8_t byte);
    int (*close)(void* ctx);
    WaitSource source;
    void* ctx;
};

// Names the target of the next job (a copy is kept; nullptr or "": no
// printer). A job already open goes on to its own target.
void printer_port_set_target(const char* target);

// Where a spooler command's own output goes (its standard output and
// error: lp's request id, its complaints): a descriptor of the caller's,
// which the command gets as both, or -1 for /dev/null (the default, for a
// full screen that such text would spoil).
void printer_port_set_messages(int fd);

// Installs a backend in place of the target (nullptr: the target again).
void printer_port_set_backend(const PrinterBackend* backend);

// Reads the printer status (BIOS function 02h); gives the status byte.
uint8_t printer_port_status();

// Sends one byte (BIOS function 00h); gives the status after the attempt,
// with PRN_TIMEOUT set when the byte was not taken within the time limit.
uint8_t printer_port_write(uint8_t byte);

// Ends the job: closes the target, waits a little for a spooler command to
// finish; gives 0, or -1 when the spooler failed or the output was lost. A
// file whose job could not be written whole (a full disk) is cut back to
// its length before the job, so it never keeps part of a job.
int printer_port_close();
// After a job whose output was lost: true when part of it may stay on the
// target (a device or spooler took some of it, or a file could not be cut
// back).
bool printer_port_left_partial();

// What the port knows of the current or last job's failure at its own
// target: the system's error number of the write the target refused (0
// when none was: ENOSPC for a full disk, EPIPE for a spooler gone), whether
// that target is a plain file, and whether the file, which the job made,
// was removed again at the job's end. All false while a test backend is in
// place.
// A spooler that ended before its input did, or with a failure, is told by
// spooler_ended and spooler_status (its wait status: an exit status or a
// signal).
struct PrinterPortFailure {
    int write_errno;
    bool plain_file;
    bool removed;
    bool spooler_ended = false;
    int spooler_status = 0;
};
PrinterPortFailure printer_port_failure();

// The reason of a failure in words into out: the system's reason of the
// refused write ("No space left on device"), or what a spooler did ("the
// spooler ended with status 1", "the spooler was ended by signal 15
// (Terminated)", "the spooler ended before it had taken the whole job");
// "" when the port knows none. Gives out.
const char* printer_port_failure_text(const PrinterPortFailure& failure, char* out, size_t size);
// After a job whose output was lost: what may be left of it, in words ("part
// of the job may have been printed" for a device or spooler; "none of it is
// kept", "part of it stays in the file" for a plain file).
const char* printer_port_lost_left();

// Why the port's own target is not there, for the not-ready box: -1 when
// no target is set, the system's error number when the target could not be
// opened at the last look, 0 otherwise (and while a test backend is in
// place).
int printer_port_trouble();
// The target as named (printer_port_set_target).
const char* printer_port_target();
