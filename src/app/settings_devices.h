// settings_devices.h: the device paths of COM1 to COM4, kept in the
// settings file just before the settings record.
//
// Principles of operation: the 77-byte record stays the file's last 77
// bytes, exactly as it always was. In front of it lies a block of text that
// a person can read:
//
//   COM1=/dev/ttyUSB0\n COM2=/dev/ttyS1\n COM3=/dev/ttyS2\n COM4=/dev/ttyS3\n
//   ZEVO47-DEVICES nnnnn\n
//
// four lines in order, then a 21-byte trailer with the length of the lines
// in five digits, so the block is found from the end of the file. A file
// without a well-formed block gives the defaults (/dev/ttyS0 to /dev/ttyS3).
// A block is written only when one was there or a device differs from the
// defaults, so a file that never named a device keeps its old shape.
// Everything here uses fixed buffers and async-signal-safe calls (the
// signal shutdown writes the settings too).
#pragma once
#include <sys/types.h>

#include <cstddef>

struct RunSettings;   // screens/state.h

// The trailer's length and the largest block.
constexpr size_t SETTINGS_DEVICES_TRAILER = 21;
constexpr size_t SETTINGS_DEVICES_MAX = 4 * (5 + 4096 + 1) + SETTINGS_DEVICES_TRAILER;

// Reads the block that ends at offset end of fd; the stored devices become
// its paths (or the defaults). Gives the block's size, 0 when there is none.
size_t settings_devices_read(int fd, off_t end);
// The stored devices become the defaults (no block was read).
void settings_devices_clear();
// Gives true when a live device of run differs from the stored one.
bool settings_devices_changed(const RunSettings& run);
// Formats the block for the live devices of run into out; gives its size, or 0
// when no block is needed (none was read and the devices are the defaults)
// or a path cannot be stored (too long, or a line break in it).
size_t settings_devices_format(const RunSettings& run, char* out, size_t room);
// The stored device of COMport (1..4), as read.
const char* settings_stored_device(int port);
