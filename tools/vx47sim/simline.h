// simline.h: the simulator's end of the line, a pseudo-terminal or a device.
//
// Principles of operation: the simulator opens a new pseudo-terminal,
// publishes its slave under a path of the caller's choosing (a symbolic
// link, replaced atomically, never over a file that is not a link) and
// keeps its own handle on the slave so that the line stays up while the
// program on the other end closes and reopens it. Or it opens a real serial
// device at 9600 baud, 8 data bits, no parity, 1 stop bit.
//
// A pseudo-terminal carries bytes only: it has no break and no framing
// errors. There a break or a framing error goes out as a 0x00 byte in place
// of the byte, which is what a receiver that does not mark line errors
// reads for both. On a real device a break is a real break and a framing
// error a 0x00 sent at half the speed, whose missing stop bit the receiver
// sees as a framing error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

#include "sim.h"

struct SimLine {
    int fd;                          // the master, or the device
    int slave_fd;                    // pseudo-terminal only; -1 otherwise
    bool is_pty;
    char slave_name[256];
    char link_path[SIM_PATH_MAX];    // the published link; "" = none
};

int simline_open_pty(SimLine* w, const char* link_path, char* err, size_t err_size);  // 0 or -1
int simline_open_device(SimLine* w, const char* path, char* err, size_t err_size);    // 0 or -1
void simline_close(SimLine* w);            // also removes the link if it still names this line

ssize_t simline_read(SimLine* w, uint8_t* buf, size_t n);   // as read(2), non-blocking
// Puts one event on the line: 0 done, 1 the line is full (try again when
// writable), -1 failure.
int simline_put(SimLine* w, const SimByte* event);

// Bytes put on a pseudo-terminal that the program at the other end has not
// read yet (what waits on the slave side); 0 on a device, which cannot tell.
size_t simline_unread(SimLine* w);

// The line's settings as the program at the other end left them (the
// slave's termios on a pseudo-terminal): "9600 8N1 flow none". 0 or -1.
int simline_settings(SimLine* w, char* out, size_t size);

uint64_t simline_now_ns();              // monotonic clock
