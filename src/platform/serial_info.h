// serial_info.h: what the system says of a serial device, learnt without
// opening it.
//
// Principles of operation: opening a serial line changes it (the kernel
// raises DTR and RTS, which resets many USB-serial boards; the link then
// sets its own speed and flushes the waiting input), so a listing of the
// devices must never open one. serial_info_of reads what the kernel tells
// anyway: the device node (stat), its entry under /sys/dev/char (the tty
// class, the driver, whether an 8250 port has hardware behind it, and the
// USB vendor, product, maker and serial number of the device it hangs
// off), the driver names of /proc/devices for nodes sysfs does not know
// (pseudo-terminals), and the names of /dev/serial/by-id that lead to it.
// serial_info_fault says what would stand in the way of the link, as far as
// that can be told without opening: no such device, not a terminal line,
// no permission (and the group to join), a lock file or flock that names
// its holder, or a lock file's name that holds no lock file.
#pragma once
#include <cstddef>

#include "platform/serial_fault.h"

struct SerialInfo {
    bool exists;             // something is at the path
    bool is_tty;             // a terminal line (a character device of the tty class)
    bool pseudo;             // a pseudo-terminal's slave
    bool no_hardware;        // a serial port driver that found no port hardware (most ttyS)
    char driver[64];         // the driver's name, "" when unknown
    char usb_id[16];         // "0403:6001", "" when not a USB device
    char manufacturer[128];  // the USB device's own texts, "" when none
    char product[128];
    char serial[128];
    char by_id[256];         // the name under /dev/serial/by-id that leads to it, "" when none
};

// Fills *out for the device at path; opens nothing but the system's own
// description files.
void serial_info_of(const char* path, SerialInfo* out);
// What would keep the link off the device, as far as can be told without
// opening it (SERIAL_FAULT_NONE when nothing is seen).
SerialFault serial_info_fault(const char* path, const SerialInfo& info);
