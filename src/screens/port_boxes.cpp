// port_boxes.cpp: the unavailable-port and missing-cable boxes.
//
// Texts are placed at window coordinates (frame included), as the error
// window of every notice box.
#include "screens/port_boxes.h"

#include <cstdio>

#include "core/link_line.h"
#include "core/serial.h"
#include "core/textmap.h"
#include "platform/serial_fault.h"
#include "platform/serial_port.h"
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
    // A holder's program, and the lock file that named it, on the box's last
    // line, so a person knows what to remove when that program does not use the line.
    char detail[PORT_DETAIL_WIDTH + 1] = "", holder[PORT_DETAIL_WIDTH + 1] = "";
    const PortOpenFailure* failed = port_open_failure();
    bool has_detail = failed->port == port && failed->path[0];
    if (has_detail) {
        // The device and the lock file by their characters, one cell each.
        char path[LINK_DEVICE_MAX];
        SerialFault fault = failed->fault;
        textmap_shown_path(failed->path, path, sizeof path);
        textmap_shown_path(failed->fault.lock_path, fault.lock_path, sizeof fault.lock_path);
        serial_fault_line(path, &fault, PORT_DETAIL_WIDTH, detail, sizeof detail);
        serial_fault_holder_line(&fault, PORT_DETAIL_WIDTH, holder, sizeof holder);
    }
    const MsgboxLine lines[] = {{5, 2, text},
                                {7, 4, "Press any key to continue."},
                                {PORT_DETAIL_COL, 3, detail},
                                {PORT_DETAIL_COL, PORT_HOLDER_ROW, holder}};
    msgbox_show(g_win_error, lines, !has_detail ? 2 : holder[0] ? 4 : 3);
}

void port_boxes_cable() {
    static const MsgboxLine lines[] = {
        {4, 1, "Interface cable is not properly"}, {4, 2, "connected."}, {4, 4, "  Press any key to continue."}};
    msgbox_show(g_win_error, lines, 3);
}

// The line of the full-screen program, and why its last opening failed.
static Link* g_port_link = nullptr;
static PortOpenFailure g_port_failure;
static char g_port_failure_path[LINK_DEVICE_MAX];

Link& port_link() {
    // Closed until a port opens, as the driver was before the first one.
    if (!g_port_link) g_port_link = link_attach(nullptr);
    return *g_port_link;
}

const PortOpenFailure* port_open_failure() { return &g_port_failure; }

int port_open(int port) {
    g_port_failure = PortOpenFailure{port, "", SerialFault{}};
    const char* path = serial_device_path(screens_context(), port);
    if (!path[0]) {
        g_port_failure.fault.kind = SERIAL_FAULT_NO_DEVICE;
        return -1;
    }
    // The line held is given up only for one that did open; but the same
    // device is closed first, or putting it back as found would undo the
    // settings of the new opening (and its locks would refuse this one).
    if (link_is_device(port_link(), path)) port_close();
    Link* opened = link_open(path, &g_port_failure.fault);
    if (!opened) {
        std::snprintf(g_port_failure_path, sizeof g_port_failure_path, "%s", path);
        g_port_failure.path = g_port_failure_path;
        return -1;
    }
    g_port_failure.port = 0;
    link_close(g_port_link);
    g_port_link = opened;
    return 0;
}

// A port opened again by the check before a job: a far end that turns this
// program away (a network server that serves another client closes a new
// connection at once) has done so before the job starts, and that is the
// port's failure for the box. Gives 0 when the line stays.
static int port_settle(int port) {
    Link& link = port_link();
    serial_settle(link);
    if (serial_is_open(link)) return 0;
    std::snprintf(g_port_failure_path, sizeof g_port_failure_path, "%s", link_device(link));
    g_port_failure = PortOpenFailure{port, g_port_failure_path, serial_gone(link)};
    return -1;
}

void port_close() { serial_close(port_link()); }

void port_attach(SerialPort* port) { serial_attach(port_link(), port); }

int port_check_with_boxes() {
    // A port that failed, or whose line went away since, is tried again:
    // an adapter plugged in (again) works without a trip through System Setup.
    RunSettings& run = state_run();
    if (!run.port_ready || !serial_is_open(port_link())) {
        run.port_ready = 0;
        if (port_open(run.com_port) == 0 && port_settle(run.com_port) == 0) run.port_ready = 1;
    }
    if (!run.port_ready) {
        port_unavailable_box(run.com_port);
        return -1;
    }
    if (serial_cable_ok(port_link()) != 0) {
        port_boxes_cable();
        return -1;
    }
    return 0;
}
