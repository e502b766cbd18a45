// port_boxes.cpp: the unavailable-port and missing-cable boxes.
//
// Texts are placed at window coordinates (frame included), as the error
// window of every notice box.
#include "screens/port_boxes.h"

#include <cstdio>

#include "core/serial.h"
#include "ui/msgbox.h"
#include "screens/state.h"
#include "ui/screen.h"
#include "ui/window.h"

void port_unavailable_box(int port) {
    char text[40];
    std::snprintf(text, sizeof text, "COM PORT #%d is unavailable.", port);
    const MsgboxLine lines[] = {{5, 2, text}, {7, 4, "Press any key to continue."}};
    msgbox_show(g_win_error, lines, 2);
}

void cable_box() {
    static const MsgboxLine lines[] = {
        {4, 1, "Interface cable is not properly"}, {4, 2, "connected."}, {4, 4, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

int port_check_with_boxes() {
    if (!g_port_ready) {
        port_unavailable_box(g_com_port);
        return -1;
    }
    if (serial_cable_ok() != 0) {
        cable_box();
        return -1;
    }
    return 0;
}
