// port_boxes.h: the two message boxes of a port that cannot be used.
//
// Both use the 40 x 7 error window, cleared in WHITE on RED and shown at
// screen column 20, row 14: the beep, the text, then any key closes it.
// Send, Receive, CopyDisplay and System Setup show them.
#pragma once

// "COM PORT #n is unavailable." for COM port n.
void port_unavailable_box(int port);
// "Interface cable is not properly connected." when serial_cable_ok fails.
void cable_box();

// The checks every link screen makes before it starts: the port must be
// open (else port_unavailable_box with the live port number) and the
// cable present (else cable_box). Gives 0 when both hold, -1 after a box.
int port_check_with_boxes();
