// link_calls.h: the serial-port calls the shell makes.
//
// The serial driver (core/serial.cpp, screens/port_boxes.cpp) defines them and
// includes this header, so the two sides cannot disagree on a signature.
#pragma once

int serial_open(int port);          // 0 when COMport (1..4) is open, -1 when unavailable
void serial_close();                // restores the line as it was found
void serial_flush();                // empties the receive buffer
void port_unavailable_box(int port);   // "COM PORT #%d is unavailable."
