// dosfile.h: DOS-like file services over POSIX files in the current directory.
//
// Principles of operation: the program was written against DOS file calls
// (open, create, read, write, seek, close, find first/next, system date and
// time). These functions give the same services on Linux, relative to the
// current directory, which is the data directory while the program runs.
//
// - Case. DOS folds the case of names; Linux does not. Opening or looking
//   up a name that does not exist as spelled finds a file whose name equals
//   it without regard to case (dosfile_resolve): by looking up each other
//   spelling of its letters' case where that costs less than reading the
//   directory, so that the cost of a name does not grow with the directory,
//   else by reading it; either way the answer is the directory's as it is
//   at that moment, nothing is remembered between calls. Finding files
//   matches the pattern without regard to case and reports the real name on
//   disk.
// - Devices. The DOS device names (CON, PRN, AUX, NUL, COM1 to COM4, LPT1 to
//   LPT3, with any extension) and every existing path that is not a regular
//   file once its links are followed (character or block device, FIFO,
//   socket, directory, a symbolic link to a missing file) are devices:
//   they are never opened nor replaced, and the call fails with
//   DOSFILE_E_DEVICE and no critical error. Nothing can block on a FIFO.
// - Critical errors. Every call clears the critical-error flag first
//   (crit_clear) and raises it (crit_raise, drive C, device word 2) where DOS
//   would have called its critical-error handler. The errno mapping:
//       EROFS, EACCES on an open, create or rename for writing, or a write
//                              -> 0  "Write Protected Disk."
//       ENXIO, ENODEV, ENOMEDIUM -> 2  "Disk Drive not Ready."
//       EIO in a write or commit -> 10 "Disk Write Error."
//       EIO in any other call  -> 11 "Disk Read Error."
//       ENOSPC, EDQUOT in a write -> no critical error: the write is short
//                              (the caller reports a full disk)
//       ENOENT, ENOTDIR, EEXIST, EISDIR, ENAMETOOLONG, ELOOP, EACCES on a
//       read-only open, EMFILE, ENFILE, EINVAL, EBADF, EPERM, ENOSPC/EDQUOT
//       outside writes -> no critical error: the call just fails
//       any other errno        -> 12 "General Disk Failure."
//   The error code of the last failure is dosfile_error().
// - Test seam. dosfile_fail_next(op, errno, after_bytes) makes the next
//   matching call fail as if the system had given that errno: reads and
//   writes first let after_bytes bytes through (counted over all matching
//   calls from the arming on), so a write can fail half-way; a short write
//   (ENOSPC) returns the bytes it got through. Other calls fail at once.
//   DOSFILE_OP_OPEN_WRITE with EACCES is a write-protected file even for
//   root, who may write any file whatever its permissions.
//   dosfile_fail_at_call lets a number of matching calls through whole
//   first, so that a table can fail each write of a writer in turn;
//   dosfile_fail_armed tells whether the failure is still to come (a run
//   that ends with it armed made no more matching calls).
//   dosfile_set_fixed_time gives a fixed system date and time.
#pragma once
#include <cstddef>
#include <cstdint>

// Open modes.
enum : int { DOSFILE_READ = 0, DOSFILE_WRITE = 1, DOSFILE_READ_WRITE = 2 };

// dosfile_error() values of our own beside the errno values.
enum : int { DOSFILE_E_DEVICE = -1000 };

// Operations for the test seam.
enum DosfileOp : int {
    DOSFILE_OP_OPEN = 1,   // dosfile_open
    DOSFILE_OP_CREATE,     // dosfile_create_temp
    DOSFILE_OP_READ,
    DOSFILE_OP_WRITE,
    DOSFILE_OP_SEEK,
    DOSFILE_OP_COMMIT,
    DOSFILE_OP_CLOSE,
    DOSFILE_OP_RENAME,     // dosfile_rename_new, dosfile_replace
    DOSFILE_OP_FIND,       // dosfile_find_first, dosfile_find_next
    DOSFILE_OP_OPEN_WRITE, // dosfile_open for writing only (reads pass)
};

// Room for any real file name (a name within the directory, NUL included).
constexpr size_t DOSFILE_NAME_SIZE = 256;

// Opens a regular file by its DOS or real name; gives a handle (>= 0) or -1.
int dosfile_open(const char* name, int mode);
// Creates a new, empty, uniquely named hidden file in the current directory
// for writing, readable by its owner alone until it takes its name, and
// puts its name into out; gives a handle or -1. The first temporary file
// made in a directory clears the stale ones there first
// (dosfile_remove_stale_temps).
int dosfile_create_temp(char* out, size_t out_size);
// Whether a new file can be made in the current directory (a read-only
// file system, no permission): makes a temporary file there and removes
// it. Gives 0, or -1 with the reason in dosfile_error(); raises no
// critical error.
int dosfile_can_create();
// Removes the temporary file that is still being written, if any, so that a
// program told to end leaves no part of a file behind; safe in a signal
// handler.
void dosfile_remove_temp_from_signal();
// Removes the temporary files of the current directory that a program
// killed while writing left behind: regular files named exactly
// ".zevo47-PID-N.tmp" whose PID is no running process (this program's own
// are kept). Gives the number removed.
int dosfile_remove_stale_temps();
// The same in the directory at path.
int dosfile_remove_stale_temps_in(const char* path);
// Reads up to n bytes; gives the count read (0 at the end) or -1.
long dosfile_read(int handle, void* buffer, size_t n);
// Writes n bytes; gives the count written (less than n when the disk is
// full) or -1 on an error.
long dosfile_write(int handle, const void* buffer, size_t n);
// Writes n bytes at a byte offset from the start, leaving the file position
// where it was; as dosfile_write otherwise. Safe in a signal handler.
long dosfile_write_at(int handle, const void* buffer, size_t n, long offset);
// Moves to a byte offset from the start; gives 0 or -1.
int dosfile_seek(int handle, long offset);
// The file's length in bytes, or -1.
long dosfile_length(int handle);
// Puts the file's data on the disk (DOS commit); gives 0 or -1.
int dosfile_commit(int handle);
// Closes the handle; gives 0 or -1.
int dosfile_close(int handle);

// Gives the new name to a written file when no file of that name (in any
// case) exists yet, with the mode a new file gets under the umask; 0, or
// -1 (dosfile_error() EEXIST when the name exists).
int dosfile_rename_new(const char* from, const char* to);
// Gives the new name to a written file, replacing the file of that name (in
// whatever case it is spelled on disk) in one step; gives 0 or -1. Only a
// regular file (or a link to one) is replaced: anything else at the name
// is left as it is (DOSFILE_E_DEVICE). The new file keeps the mode of the
// regular file it replaces and, where the process may (root; a group it is
// in), its owner and group; set-ID bits only when both are kept.
int dosfile_replace(const char* from, const char* to);
// Removes a file; gives 0 or -1. No critical error is raised.
int dosfile_remove(const char* name);

// Finds the file whose name equals name as spelled or without regard to
// case; gives 1 and its real name, 0 when there is none, -1 on an error.
int dosfile_resolve(const char* name, char* real, size_t real_size);
// True when name is a DOS device name (CON, PRN, AUX, NUL, COM1-4, LPT1-3,
// with any extension, in any case) or names an existing path that is not a
// regular file once its links are followed (a link to a missing file too).
bool dosfile_is_device_name(const char* name);
// Why a call on name failed with dosfile_error() err, in words for a
// message: for DOSFILE_E_DEVICE what stands at the name as it is spelled on
// disk ("a directory", "a FIFO", "a symbolic link to a missing file") or
// "the name of a DOS device"; else the system's text of err. Gives out.
const char* dosfile_error_text(const char* name, int err, char* out, size_t size);

// Directory search: regular files whose names match a DOS pattern ("*" any
// run of characters, "?" one character), without regard to case, in
// directory order.
struct DosFind {
    void* dir;                    // the open directory, owned by the search
    char pattern[16];
    char name[DOSFILE_NAME_SIZE]; // the real name of the file found
};
// 0 and the first match; 1 when there is none; -1 on an error.
int dosfile_find_first(const char* pattern, DosFind* find);
// 0 and the next match; 1 at the end; -1 on an error.
int dosfile_find_next(DosFind* find);
void dosfile_find_close(DosFind* find);

// The errno (or DOSFILE_E_DEVICE) of the last failed call.
int dosfile_error();

// The system date and time.
struct DosDateTime {
    int16_t year, month, day, hour, minute, second;
};
void dosfile_now(DosDateTime* out);
void dosfile_set_fixed_time(const DosDateTime* fixed);   // nullptr: the real clock

// The test seam (see above). op 0 clears it.
void dosfile_fail_next(int op, int errno_value, long after_bytes);
void dosfile_fail_at_call(int op, int errno_value, long calls, long after_bytes);
bool dosfile_fail_armed();
void dosfile_fail_clear();
