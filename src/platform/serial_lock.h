// serial_lock.h: the locks that keep two programs off one serial line.
//
// Principles of operation: Linux serial programs agree on two locks, and a
// line is ours only when both are taken:
// - an exclusive flock on the open device (released by the kernel when the
//   descriptor closes, so it can never go stale);
// - a UUCP lock file LCK..NAME in the lock directory (/var/lock), holding
//   the owner's PID as ten ASCII digits and a newline, where NAME is the
//   device's name below /dev with '/' as '_' (LCK..ttyUSB0, LCK..pts_3),
//   taken for the real device behind any symbolic link. It is written
//   under a temporary name that no other program can guess, made new
//   (never an existing file, never through a link), and linked into place,
//   so a reader never sees a half-written one. A lock file whose PID is no
//   running process is stale and is taken over; where the directory is
//   missing or not writable the file is skipped, as other programs do.
//   Lock files are read without waiting and without following links; what
//   stands at a lock's name and is no regular file (a FIFO, a directory, a
//   symbolic link, a device) is never taken over: it is reported with its
//   path and kind, since the lock directory is writable by every user.
// The holder of a refused lock is named by its PID: the flock owner's from
// /proc/locks, or the lock file's, with the lock file's path (so that a
// person can tell a lock file whose program no longer uses the line, and
// knows which file to remove). A lock file whose PID is a running process
// is honoured even when that process does not have the device open, as
// other serial programs honour it: a program may take the lock before it
// opens the line, or close and open it again under the lock, and another
// user's open files cannot be seen.
#pragma once
#include <sys/types.h>

#include <cstddef>

constexpr size_t SERIAL_LOCK_PATH_MAX = 4096;

struct SerialLock {
    char file[SERIAL_LOCK_PATH_MAX];   // the lock file we made, "" when none
};

// Where lock files go ("/var/lock" unless set; tests set their own).
void serial_lock_set_dir(const char* dir);

// The lock file's name for the device path: "LCK..ttyUSB0". Gives 0, or -1
// when it does not fit.
int serial_lock_name(const char* path, char* out, size_t size);

// What stands at a lock file's name when it is no lock file.
struct SerialLockBad {
    char path[512];     // the lock file's path
    const char* type;   // what it is: "a FIFO", "a directory", ... (platform/file_type.h)
};

// Who holds a device's locks.
struct SerialLockHolder {
    pid_t pid;                   // 0 when unknown
    char lock_file[512];         // the lock file the PID was read from; "" for an flock's owner
};

// Takes both locks for the device open on fd under the name path. Gives 0,
// -1 when another program holds one, with its PID in *holder (0 when
// unknown), or -2 when the lock file's name holds no lock file (*bad says
// what).
int serial_lock_take(int fd, const char* path, SerialLock* lock, SerialLockHolder* holder, SerialLockBad* bad);
// Removes the lock file we made (the flock goes with the descriptor);
// async-signal-safe.
void serial_lock_release(SerialLock* lock);

// The PID of the process that holds an flock on the file at path, 0 when
// none is seen.
pid_t serial_lock_flock_holder(const char* path);
// The holder of the device's locks as far as seen without taking them:
// the flock's owner, else the PID of its lock file when that process is
// running (with the file's path); pid 0 when none is seen.
SerialLockHolder serial_lock_holder(const char* path);
// Gives 1 and fills *bad when the device's lock file's name holds
// something that is no regular file, else 0. Opens nothing.
int serial_lock_file_bad(const char* path, SerialLockBad* bad);
