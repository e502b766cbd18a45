// link_line.cpp: the Link factory (see link_line.h).
#include "core/link_line.h"

#include <cstdio>
#include <new>

#include "platform/keyboard.h"
#include "platform/serial_port.h"

// Makes and frees Links: link_open opens the port and hands it to link_attach, which takes it over
// at once and closes it even when the Link cannot be allocated.
Link* link_attach(SerialPort* port, const char* device) {
    Link* link = new (std::nothrow) Link{};
    if (!link) {
        if (port && port->close) port->close(port);
        return nullptr;
    }
    // Text beyond LINK_DEVICE_MAX - 1 (4095) characters is cut off, always leaving a terminator.
    std::snprintf(link->device, sizeof link->device, "%s", device ? device : "");
    link->abort = kbd_abort_source();
    serial_attach(*link, port);
    return link;
}

Link* link_open(const char* device, SerialFault* fault) {
    SerialPort* port = serial_port_open(device, fault);
    if (!port) return nullptr;
    return link_attach(port, device);
}

void link_close(Link* link) {
    if (!link) return;
    // Must come before the delete, because the serial driver's state lives inside the Link.
    serial_close(*link);
    delete link;
}

const char* link_device(const Link& link) { return link.device; }

bool link_is_device(const Link& link, const char* path) { return serial_port_is_device(link.serial.port, path); }

// A null stop reads as no request.
bool link_stop_requested(const Link& link) { return link.stop && *link.stop; }
