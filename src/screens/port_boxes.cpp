// port_boxes.cpp: the unavailable-port and missing-cable boxes.
//
// Texts are placed at window coordinates (frame included), as the error
// window of every notice box.
#include "screens/port_boxes.h"

#include <cstdio>

#include "core/serial.h"
#include "platform/serial_fault.h"
#include "screens/screen_frontend.h"
#include "platform/keyboard.h"
#include "ui/bell.h"

#include "app/state.h"
#include "ui/screen.h"
#include "ui/window.h"

// Shows the error window with the given lines until a key is pressed.
static void port_box_run(const char* const* lines, const int* cols, const int* rows, int count) {
    bell(0);
    win_clear(g_win_error, nullptr, WHITE, RED, ' ');
    for (int i = 0; i < count; ++i) win_print(g_win_error, cols[i], rows[i], WHITE, RED, lines[i]);
    win_show(g_win_error, 20, 14, 1);
    flush_keys();
    read_key_code();
    win_hide(g_win_error);
}

void port_unavailable_box(int port) {
    char text[40];
    std::snprintf(text, sizeof text, "COM PORT #%d is unavailable.", port);
    // Below the headline: the device and the system's reason, when the
    // last attempt to open this port left them.
    char detail[PORT_DETAIL_WIDTH + 1];
    const SerialOpenFailure* failed = serial_open_failure();
    bool has_detail = failed->port == port && failed->path[0];
    if (has_detail) serial_fault_line(failed->path, &failed->fault, PORT_DETAIL_WIDTH, detail, sizeof detail);
    const char* const lines[] = {text, "Press any key to continue.", detail};
    static const int cols[] = {5, 7, PORT_DETAIL_COL};
    static const int rows[] = {2, 4, 3};
    port_box_run(lines, cols, rows, has_detail ? 3 : 2);
}

void cable_box() {
    static const char* const lines[] = {"Interface cable is not properly", "connected.", "  Press any key to continue."};
    static const int cols[] = {4, 4, 4};
    static const int rows[] = {1, 2, 4};
    port_box_run(lines, cols, rows, 3);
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
