// link_calls.h: the serial-port calls the shell makes.
//
// The serial driver (link/serial.cpp) defines them; until it exists the
// weak defaults in shell/screens_pending.cpp stand in, so the program links.
#pragma once

int serial_open(int port);          // 0 when COMport (1..4) is open, -1 when unavailable
void serial_close();                // restores the line as it was found
void serial_flush();                // empties the receive buffer
void port_unavailable_box(int port);   // "COM PORT #%d is unavailable."
