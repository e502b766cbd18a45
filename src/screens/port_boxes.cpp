// port_boxes.cpp: the unavailable-port and missing-cable boxes.
//
// Texts are placed at window coordinates (frame included), as the error
// window of every notice box.
#include "screens/port_boxes.h"

#include <cstdio>

#include "core/serial.h"
#include "platform/serial_fault.h"
#include "screens/screen_frontend.h"
#include "screens/state.h"
#include "ui/msgbox.h"
#include "ui/screen.h"
#include "ui/window.h"

void port_unavailable_box(int port) {
    char text[40];
    std::snprintf(text, sizeof text, "COM PORT #%d is unavailable.", port);
    // Below the headline: the device and the system's reason, when the
    // last attempt to open this port left them.
    char detail[PORT_DETAIL_WIDTH + 1] = "";
    const SerialOpenFailure* failed = serial_open_failure();
    bool has_detail = failed->port == port && failed->path[0];
    if (has_detail) serial_fault_line(failed->path, &failed->fault, PORT_DETAIL_WIDTH, detail, sizeof detail);
    const MsgboxLine lines[] = {{5, 2, text}, {7, 4, "Press any key to continue."}, {PORT_DETAIL_COL, 3, detail}};
    msgbox_show(g_win_error, lines, has_detail ? 3 : 2);
}

void cable_box() {
    static const MsgboxLine lines[] = {
        {4, 1, "Interface cable is not properly"}, {4, 2, "connected."}, {4, 4, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

int port_check_with_boxes() {
    // A port that failed, or whose line went away since, is tried again:
    // an adapter plugged in (again) works without a trip through System Setup.
    if (!g_port_ready || !serial_is_open()) {
        g_port_ready = 0;
        if (serial_open(screens_context(), g_com_port) == 0) g_port_ready = 1;
    }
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
