// serial_fault.cpp: the reasons a serial device cannot be used, and their
// texts (see serial_fault.h).
#include "platform/serial_fault.h"

#include <errno.h>
#include <grp.h>
#include <netdb.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/serial_port.h"

// Gives true when this process already counts as a member of gid.
static bool serial_fault_in_group(gid_t gid) {
    if (getegid() == gid) return true;
    gid_t groups[256];
    int n = getgroups(256, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] == gid) return true;
    return false;
}

// Names the group that may read and write the device when this process is
// not in it; leaves group empty when joining it would not help.
static void serial_fault_find_group(SerialFault* f, const char* path) {
    f->group[0] = '\0';
    struct stat st;
    if (stat(path, &st) != 0) return;
    const mode_t group_rw = S_IRGRP | S_IWGRP;
    if ((st.st_mode & group_rw) != group_rw || st.st_gid == 0 || serial_fault_in_group(st.st_gid)) return;
    group buf{};
    group* found = nullptr;
    char names[4096];
    if (getgrgid_r(st.st_gid, &buf, names, sizeof names, &found) != 0 || !found) return;
    std::snprintf(f->group, sizeof f->group, "%s", found->gr_name);
}

void serial_fault_from_open(SerialFault* f, const char* path, int err) {
    *f = SerialFault{};
    f->err = err;
    switch (err) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:   // a device node with no hardware behind it (ttyS3 on most machines)
        f->kind = SERIAL_FAULT_NO_DEVICE;
        break;
    case EACCES:
    case EPERM:
    case EROFS:
        f->kind = SERIAL_FAULT_PERMISSION;
        serial_fault_find_group(f, path);
        break;
    case EISDIR:
    case ENOTTY:
        f->kind = SERIAL_FAULT_NOT_TTY;
        break;
    case EBUSY:
        f->kind = SERIAL_FAULT_IN_USE;
        break;
    default:
        f->kind = SERIAL_FAULT_OTHER;
        break;
    }
}

void serial_fault_set(SerialFault* f, SerialFaultKind kind, int err) {
    *f = SerialFault{};
    f->kind = kind;
    f->err = err;
}

void serial_fault_in_use(SerialFault* f, pid_t pid) {
    *f = SerialFault{};
    f->kind = SERIAL_FAULT_IN_USE;
    f->err = EBUSY;
    f->pid = pid;
}

void serial_fault_lock_file(SerialFault* f, const char* lock_path, const char* type) {
    *f = SerialFault{};
    f->kind = SERIAL_FAULT_LOCK_FILE;
    f->err = EEXIST;
    std::snprintf(f->lock_path, sizeof f->lock_path, "%s", lock_path);
    f->lock_type = type;
}

// The system's text for err, with a small first letter as in the other reasons.
static const char* serial_fault_system_text(int err, char* out, size_t size) {
    std::snprintf(out, size, "%s", std::strerror(err));
    if (out[0]) out[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[0])));
    return out;
}

// The reasons of a port on another machine.
static void serial_fault_net_text(const SerialFault* f, bool brief, char* out, size_t size) {
    char system[120];
    switch (f->kind) {
    case SERIAL_FAULT_NET_ADDRESS:
        std::snprintf(out, size, brief ? "bad address" : "not a network address: %s", f->what ? f->what : "malformed");
        break;
    case SERIAL_FAULT_NET_UNKNOWN_HOST:
        std::snprintf(out, size, brief ? "unknown host" : "unknown host (the name does not resolve)");
        break;
    case SERIAL_FAULT_NET_LOOKUP:
        std::snprintf(out, size, brief ? "lookup failed" : "name lookup failed: %s", gai_strerror(f->err));
        break;
    case SERIAL_FAULT_NET_REFUSED:
        std::snprintf(out, size, brief ? "refused" : "connection refused (nothing listens on that port)");
        break;
    case SERIAL_FAULT_NET_NO_ROUTE:
        std::snprintf(out, size, brief ? "no route" : "no route to the host (%s)",
                      serial_fault_system_text(f->err, system, sizeof system));
        break;
    case SERIAL_FAULT_NET_TIMEOUT:
        std::snprintf(out, size, brief ? "timed out" : "connection timed out (no answer from the host)");
        break;
    case SERIAL_FAULT_NET_NO_COM_PORT:
        std::snprintf(out, size, brief ? "no RFC 2217"
                                       : "the server does not take the COM-PORT-OPTION of RFC 2217 "
                                         "(for a raw TCP port use tcp:HOST:PORT)");
        break;
    case SERIAL_FAULT_NET_IN_USE:
        std::snprintf(out, size, brief ? "in use"
                                       : "the server closed the connection at once: the port is probably in use "
                                         "by another client");
        break;
    case SERIAL_FAULT_NET_DROPPED:
        if (f->err == 0) {
            std::snprintf(out, size, brief ? "connection closed" : "the server closed the connection");
        } else {
            std::snprintf(out, size, brief ? "connection lost" : "the connection was lost (%s)",
                          serial_fault_system_text(f->err, system, sizeof system));
        }
        break;
    case SERIAL_FAULT_NET_UNSUPPORTED:
        std::snprintf(out, size, brief ? "not built in" : "this program was built without network ports");
        break;
    case SERIAL_FAULT_NET_STOPPED:
        std::snprintf(out, size, brief ? "stopped" : "stopped while connecting (Escape or Ctrl-C)");
        break;
    default: std::snprintf(out, size, "unknown fault"); break;
    }
}

const char* serial_fault_text(const SerialFault* f, bool brief, char* out, size_t size) {
    switch (f->kind) {
    case SERIAL_FAULT_NONE: std::snprintf(out, size, "opens"); break;
    case SERIAL_FAULT_NO_DEVICE: std::snprintf(out, size, "no such device"); break;
    case SERIAL_FAULT_PERMISSION:
        if (!f->group[0]) {
            std::snprintf(out, size, "permission denied");
        } else if (brief) {
            std::snprintf(out, size, "not in group %s", f->group);
        } else {
            std::snprintf(out, size,
                          "permission denied; the device belongs to the group %s: join it "
                          "(sudo usermod -aG %s $USER) and log in again",
                          f->group, f->group);
        }
        break;
    case SERIAL_FAULT_NOT_TTY: std::snprintf(out, size, "not a terminal line"); break;
    case SERIAL_FAULT_IN_USE:
        if (f->pid > 0) {
            std::snprintf(out, size, "in use by PID %ld", static_cast<long>(f->pid));
        } else {
            std::snprintf(out, size, brief ? "in use" : "in use by another program");
        }
        break;
    case SERIAL_FAULT_SETTINGS:
        std::snprintf(out, size, brief ? "refuses 9600 baud 8N1"
                                       : "does not take 9600 baud, 8 data bits, no parity, 1 stop bit");
        break;
    case SERIAL_FAULT_LOCK_FILE: {
        const char* type = f->lock_type ? f->lock_type : "not a lock file";
        if (brief) {
            std::snprintf(out, size, "lock file is %s", type);
        } else {
            std::snprintf(out, size, "the lock file %s is %s, not a lock file; remove it to use the device", f->lock_path,
                          type);
        }
        break;
    }
    case SERIAL_FAULT_OTHER: serial_fault_system_text(f->err, out, size); break;
    default: serial_fault_net_text(f, brief, out, size); break;
    }
    return out;
}

const char* serial_fault_line(const char* path, const SerialFault* f, int width, char* out, size_t size) {
    char reason[160];
    serial_fault_text(f, true, reason, sizeof reason);
    int reason_len = static_cast<int>(std::strlen(reason));
    int path_len = static_cast<int>(std::strlen(path));
    int room = width - reason_len - 2;   // ": " between them
    if (path_len <= room) {
        std::snprintf(out, size, "%s: %s", path, reason);
    } else if (room > 3) {
        std::snprintf(out, size, "...%s: %s", path + path_len - (room - 3), reason);
    } else {
        std::snprintf(out, size, "%s", reason);
    }
    if (static_cast<int>(std::strlen(out)) > width && width >= 0 && static_cast<size_t>(width) < size)
        out[width] = '\0';
    return out;
}

SerialFault serial_fault_of_path(const char* path) {
    SerialFault f{};
    SerialPort* port = serial_port_open(path, &f);
    if (!port) return f;
    // A network server that serves another client turns this one away at
    // once: what it said first is read past to its close.
    if (port->settle) {
        port->settle(port);
        uint8_t said[512], errors = 0;
        int n;
        while ((n = port->read(port, said, sizeof said, &errors)) > 0) {
        }
        if (n < 0 && port->why_gone) port->why_gone(port, &f);
    }
    port->close(port);
    return f;
}
